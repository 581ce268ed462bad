// The printed form of a message, shared by PrintToStream (the tools'
// trace, byte for byte) and the host's clipboard command (escaped).
#include "message_print.h"

#include <stdio.h>
#include <string.h>

#include <Entry.h>
#include <Path.h>
#include <TypeConstants.h>

#include "tool_support.h"

namespace BPrivate
{

namespace
{

bool is_text_type(type_code type)
{
	return type == B_STRING_TYPE || type == B_MIME_TYPE ||
	       type == B_MIME_STRING_TYPE || type == B_ASCII_TYPE;
}

void put_text(const std::string& text, shown_text shown)
{
	// Without a shown function the text goes out byte for byte, by its length, so a NUL inside
	// does not cut it short.
	if (shown == NULL) {
		fwrite(text.data(), 1, text.size(), stdout);
		return;
	}
	std::string visible = shown(text);
	fwrite(visible.data(), 1, visible.size(), stdout);
}

void print_bytes(const char* data, size_t size)
{
	printf("%zu %s", size, size == 1 ? "byte" : "bytes");
	if (size == 0)
		return;
	fputc(':', stdout);
	const size_t kShown = 16;
	// Going through unsigned char keeps a byte such as 0xff from printing as ffffffff where char
	// is signed. Of 20 bytes, 16 are printed and then the dots.
	for (size_t i = 0; i < size && i < kShown; i++)
		printf(" %02x", (unsigned)(unsigned char)data[i]);
	if (size > kShown)
		fputs(" ...", stdout);
}

void print_ref(const BMessage& message, const char* name, int32 index,
               shown_text shown)
{
	entry_ref ref;
	BPath path;
	if (message.FindRef(name, index, &ref) != B_OK || ref.name == NULL) {
		fputs("(empty ref)", stdout);
	} else if (path.SetTo(&ref) == B_OK) {
		put_text(path.Path(), shown);
	} else {
		// A ref whose path cannot be built still prints its device, directory and name, and only
		// the name needs to pass through shown.
		printf("(ref %lld, %lld, \"", (long long)ref.device,
		       (long long)ref.directory);
		put_text(ref.name, shown);
		fputs("\")", stdout);
	}
}

void print_value(const BMessage& message, const char* name, type_code type,
                 int32 index, shown_text shown)
{
	printf("[%d] ", (int)index);
	if (type == B_REF_TYPE) {
		print_ref(message, name, index, shown);
		fputc('\n', stdout);
		return;
	}
	const void* data = NULL;
	ssize_t size = 0;
	message.FindData(name, type, index, &data, &size);
	const char* value = (const char*)data;
	if (is_text_type(type)) {
		// A value may lack its NUL, so the search for one stops at size.
		size_t length = strnlen(value, size);
		fputc('"', stdout);
		put_text(std::string(value, length), shown);
		fputc('"', stdout);
		// The size is told only when the value is not just its text and one NUL: "abc" with its
		// NUL has size 4 and length 3 and prints bare, without it " (3 bytes)" follows.
		if ((size_t)size != length + 1)
			printf(" (%zd bytes)", size);
	} else {
		print_bytes(value, size);
	}
	fputc('\n', stdout);
}

} // namespace

void print_message(const BMessage& message, shown_text shown)
{
	printf("BMessage(0x%08x) {\n", (unsigned)message.what);
	char* name;
	type_code type;
	int32 count;
	// GetInfo fails for the index past the last field, which ends the loop; B_ANY_TYPE lets i run
	// over fields of every type.
	for (int32 i = 0;
	     message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		fputc('\t', stdout);
		put_text(name, shown);
		printf(" (%s, %d %s)\n", type_code_text(type).c_str(), (int)count,
		       count == 1 ? "value" : "values");
		for (int32 index = 0; index < count; index++) {
			fputs("\t\t", stdout);
			print_value(message, name, type, index, shown);
		}
	}
	fputs("}\n", stdout);
}

} // namespace BPrivate
