/*
 * Puts one entry's type on the clipboard: the reference is resolved into file_entry and file_node,
 * read_type() fills type from file_node, and the clipboard is then locked, cleared, filled and
 * committed. The steps hand results on through the globals status, file_node and type, so their
 * order matters. Every return after a granted lock unlocks first.
 */
#include "capture_type.h"

#include <stdio.h>

#include <Clipboard.h>

#include "capture_state.h"
#include "error_check.h"
#include "read_type.h"
#include "run_report.h"
#include "shared_state.h"
#include "type_names.h"

void capture_type(entry_ref directory, BMessage* msg,
                  const capture_variant& variant)
{
	fputs(variant.banner, stdout);
	report_start(variant.after_commit != NULL ? RUN_CUT : RUN_COPY);

	// The folder stands in when the selection has no entry.
	entry_ref ref = directory;
	status = msg->FindRef("refs", &ref);
	error_check("msg->FindRef()", status);
	status = file_entry.SetTo(&ref, false);
	error_check("file_entry.SetTo()", status);
	status = file_node.SetTo(&ref);
	error_check("file_node.SetTo()", status);
	report_source(ref, status);

	// A failed read returns before the lock, so the clipboard keeps what it held.
	status = read_type();
	if (status != 0) {
		error_check("read_type() failed: ", status);
		return;
	}
	fputs(variant.read_done, stdout);

	if (!be_clipboard->Lock()) {
		fputs("Could not lock clipboard.\n", stdout);
		fputs("\n", stdout);
		report_clipboard_failed(RUN_LOCK_REFUSED, B_ERROR);
		return;
	}
	status = be_clipboard->Clear();
	if (status != B_OK)
		error_check("be_clipboard->Clear(): ", status);
	BMessage* clipper = be_clipboard->Data();
	if (clipper == NULL) {
		fputs("be_clipboard->Data(): ", stdout);
		report_clipboard_failed(RUN_NO_CLIPBOARD_DATA, B_ERROR);
		be_clipboard->Unlock();
		return;
	}
	status = clipper->AddString(type_record_field, type.String());
	if (status != B_OK) {
		error_check("clipper->AddString(): ", status);
		report_clipboard_failed(RUN_RECORD_NOT_ADDED, status);
		be_clipboard->Unlock();
		return;
	}
	status = be_clipboard->Commit();
	// Kept in a local because the callback below runs after the unlock and must depend on the
	// commit alone.
	bool committed = status == B_OK;
	if (committed)
		report_type(type);
	else {
		error_check("be_clipboard->Commit(): ", status);
		report_clipboard_failed(RUN_COMMIT_FAILED, status);
	}
	be_clipboard->Unlock();
	fputs("\n", stdout);

	if (committed && variant.after_commit != NULL)
		variant.after_commit(msg);
}
