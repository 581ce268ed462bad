/*
 * Reads the type record from the clipboard and puts it on the selected files, tracing each step to
 * stdout. Under the clipboard lock the record's text goes into the global type; after the unlock
 * write_type reads it from there and writes it to the files of msg. A refused lock, absent data or
 * a missing record is reported and ends the paste before that second half.
 */
#include "paste_type.h"

#include <stdio.h>

#include <Clipboard.h>

#include "error_check.h"
#include "paste_state.h"
#include "run_report.h"
#include "shared_state.h"
#include "type_names.h"
#include "write_type.h"

void paste_type(entry_ref directory, BMessage* msg)
{
	report_start(RUN_PASTE);
	file_ref = directory;
	status = file_node.SetTo(&file_ref);
	error_check("file_node.SetTo() ", status);

	if (!be_clipboard->Lock()) {
		fputs("Could not lock clipboard.\n", stdout);
		// type holds nothing from the clipboard: writing it would wipe the
		// types of the whole selection.
		fputs("\n", stdout);
		report_clipboard_failed(RUN_LOCK_REFUSED, B_ERROR);
		return;
	}
	fputs("Trying to get a BMess pointer to clipboard...\n", stdout);
	BMessage* clipper = be_clipboard->Data();
	fputs("Ok, passed that clause.\n", stdout);
	if (clipper == NULL) {
		fputs("BMessage clipper is NULL. :(", stdout);
		report_clipboard_failed(RUN_NO_CLIPBOARD_DATA, B_ERROR);
		// Each return after a successful Lock has to unlock first; the refused lock above has
		// nothing to release.
		be_clipboard->Unlock();
		return;
	}
	clipper->PrintToStream();
	fputs("clipper is not NULL. Good.\n", stdout);

	// The record's text belongs to clipper: copy it before the unlock.
	const char* record = NULL;
	status = clipper->FindString(type_record_field, &record);
	if (status != B_OK) {
		error_check("Could not find filetype in clipboard: ", status);
		report_no_type_in(clipper, status);
		be_clipboard->Unlock();
		return;
	}
	fputs("Ok, got the string from clipper..\n", stdout);
	type = record;
	report_type(type);
	fputs("type: ", stdout);
	fputs(type.String(), stdout);
	fputs("\n", stdout);
	fputs("Passed the FindString clause.\n", stdout);
	be_clipboard->Unlock();
	fputs("Passed the Unlock clause.\n", stdout);

	write_type(msg);
	fputs("\n", stdout);
}
