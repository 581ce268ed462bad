// Another writer of the clipboard type record, for the paste's tests:
// puts the bytes of a file into the record's field, as a string or as
// another type, the way a program other than the copy and the cut might.
//   addons_record_writer string FILE   the field holds FILE's bytes as a string
//   addons_record_writer mime FILE     the field holds them as B_MIME_TYPE
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include <Clipboard.h>
#include <Message.h>
#include <TypeConstants.h>

int main(int argc, char** argv)
{
	if (argc != 3) {
		fputs("usage: addons_record_writer string|mime FILE\n", stderr);
		return 2;
	}
	std::ifstream in(argv[2], std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	std::string text = bytes.str();

	if (!be_clipboard->Lock()) {
		fputs("addons_record_writer: cannot lock the clipboard\n", stderr);
		return 1;
	}
	be_clipboard->Clear();
	BMessage* data = be_clipboard->Data();
	status_t result;
	if (strcmp(argv[1], "string") == 0)
		result = data->AddString("Tolvarin-Brasswold", text.c_str());
	else
		result = data->AddData("Tolvarin-Brasswold", B_MIME_TYPE, text.data(),
		                       text.size());
	if (result == B_OK)
		result = be_clipboard->Commit();
	be_clipboard->Unlock();
	if (result != B_OK) {
		fprintf(stderr, "addons_record_writer: %d\n", (int)result);
		return 1;
	}
	return 0;
}
