// tracker clipboard: show, empty or fill the system clipboard.
#include <stdio.h>
#include <string.h>

#include <Clipboard.h>
#include <Message.h>
#include <TypeConstants.h>

#include "commands.h"
#include "status_text.h"

namespace
{

int cannot_lock()
{
	fprintf(stderr, "tracker: clipboard: cannot reach the clipboard store\n");
	return kExitFailed;
}

int fail(status_t status)
{
	fprintf(stderr, "tracker: clipboard: %s\n", status_text(status));
	return kExitFailed;
}

} // namespace

int clipboard_print_command()
{
	if (!be_clipboard->Lock())
		return cannot_lock();
	be_clipboard->Data()->PrintToStream();
	be_clipboard->Unlock();
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr,
		        "tracker: clipboard: cannot write to standard output\n");
		return kExitFailed;
	}
	return kExitOK;
}

int clipboard_clear_command()
{
	if (!be_clipboard->Lock())
		return cannot_lock();
	status_t status = be_clipboard->Clear();
	if (status == B_OK)
		status = be_clipboard->Commit();
	be_clipboard->Unlock();
	return status == B_OK ? kExitOK : fail(status);
}

// Put text on the clipboard the way another application's copy would: a
// "text/plain" field of B_MIME_TYPE holding the bytes without a NUL.
int clipboard_text_command(const char* text)
{
	if (!be_clipboard->Lock())
		return cannot_lock();
	status_t status = be_clipboard->Clear();
	if (status == B_OK) {
		status = be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text,
		                                       strlen(text));
	}
	if (status == B_OK)
		status = be_clipboard->Commit();
	be_clipboard->Unlock();
	return status == B_OK ? kExitOK : fail(status);
}
