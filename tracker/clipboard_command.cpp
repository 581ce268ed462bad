// tracker clipboard: show, empty or fill the system clipboard.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <Clipboard.h>
#include <Message.h>

#include "clipboard_refusal.h"
#include "commands.h"
#include "folder_names.h"
#include "message_print.h"
#include "status_text.h"
#include "visible_text.h"

namespace
{

int cannot_lock()
{
	int error = errno;
	std::string refusal = clipboard_refusal();
	if (!refusal.empty()) {
		fprintf(stderr, "tracker: %s\n", refusal.c_str());
		return kExitFailed;
	}
	std::string line =
	    "cannot lock the clipboard in " + clipboard_folder_text();
	if (error != 0)
		line += std::string(": ") + errno_text(error);
	fprintf(stderr, "tracker: clipboard: %s\n", line.c_str());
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
	errno = 0;
	if (!be_clipboard->Lock())
		return cannot_lock();
	// Control characters in the names and texts are shown, not obeyed.
	BPrivate::print_message(*be_clipboard->Data(), visible_text);
	be_clipboard->Unlock();
	return kExitOK;
}

int clipboard_clear_command()
{
	errno = 0;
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
	errno = 0;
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
