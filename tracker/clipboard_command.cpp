// tracker clipboard: show, empty or fill the system clipboard.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <Clipboard.h>
#include <Message.h>
#include <TypeConstants.h>

#include "commands.h"
#include "folder_names.h"
#include "status_text.h"
#include "tool_support.h"
#include "visible_text.h"

namespace
{

int cannot_lock()
{
	int error = errno;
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

// One value: text in quotes with its control characters escaped, so that
// a type holding a terminal's escape sequence is shown, not obeyed; other
// data as its size and first bytes.
void print_value(const void* data, ssize_t size, type_code type)
{
	const char* bytes = (const char*)data;
	if (BPrivate::is_text_type(type)) {
		size_t length = strnlen(bytes, size);
		printf("\"%s\"", visible_text(std::string(bytes, length)).c_str());
		if ((size_t)size != length + 1)
			printf(" (%zd bytes)", size);
		return;
	}
	printf("%zd %s", size, size == 1 ? "byte" : "bytes");
	if (size > 0)
		fputc(':', stdout);
	for (ssize_t i = 0; i < size && i < 16; i++)
		printf(" %02x", (unsigned)(unsigned char)bytes[i]);
	if (size > 16)
		fputs(" ...", stdout);
}

// The clipboard's message: each field with its type and values, one a line.
void print_message(const BMessage& message)
{
	printf("BMessage(0x%08x) {\n", (unsigned)message.what);
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0;
	     message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		printf("\t%s (%s, %d %s)\n", visible_text(name).c_str(),
		       BPrivate::type_code_text(type).c_str(), (int)count,
		       count == 1 ? "value" : "values");
		for (int32 index = 0; index < count; index++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, index, &data, &size) != B_OK)
				continue;
			printf("\t\t[%d] ", (int)index);
			print_value(data, size, type);
			fputc('\n', stdout);
		}
	}
	fputs("}\n", stdout);
}

} // namespace

int clipboard_print_command()
{
	errno = 0;
	if (!be_clipboard->Lock())
		return cannot_lock();
	print_message(*be_clipboard->Data());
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
