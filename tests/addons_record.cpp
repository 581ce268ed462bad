// Another reader and writer of the clipboard type record, for the tests: it
// shows the record exactly as a second process finds it, and puts into it
// what a program other than the copy and the cut might.
//   addons_record read          the record's text on standard output, as
//                               is; exit 1 when there is none
//   addons_record string FILE   the field holds FILE's bytes as a string
//   addons_record mime FILE     the field holds them as B_MIME_TYPE
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include <Clipboard.h>
#include <Message.h>
#include <TypeConstants.h>

namespace
{

const char kField[] = "Tolvarin-Brasswold";

int read_record()
{
	if (!be_clipboard->Lock()) {
		fputs("addons_record: cannot lock the clipboard\n", stderr);
		return 2;
	}
	const char* text = NULL;
	status_t result = be_clipboard->Data()->FindString(kField, &text);
	if (result == B_OK)
		fputs(text, stdout);
	be_clipboard->Unlock();
	return result == B_OK ? 0 : 1;
}

int write_record(const char* as, const char* file)
{
	std::ifstream in(file, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	std::string text = bytes.str();

	if (!be_clipboard->Lock()) {
		fputs("addons_record: cannot lock the clipboard\n", stderr);
		return 2;
	}
	be_clipboard->Clear();
	BMessage* data = be_clipboard->Data();
	status_t result;
	if (strcmp(as, "string") == 0)
		result = data->AddString(kField, text.c_str());
	else
		result = data->AddData(kField, B_MIME_TYPE, text.data(), text.size());
	if (result == B_OK)
		result = be_clipboard->Commit();
	be_clipboard->Unlock();
	if (result != B_OK) {
		fprintf(stderr, "addons_record: %d\n", (int)result);
		return 2;
	}
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && strcmp(argv[1], "read") == 0)
		return read_record();
	if (argc == 3 &&
	    (strcmp(argv[1], "string") == 0 || strcmp(argv[1], "mime") == 0))
		return write_record(argv[1], argv[2]);
	fputs("usage: addons_record read | (string | mime) FILE\n", stderr);
	return 2;
}
