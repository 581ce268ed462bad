// Feeds arbitrary bytes to BMessage::Unflatten, as a damaged or hostile
// clipboard store would, and uses whatever it accepts the way the paste
// does: printed, every string and ref read, flattened again. The same
// bytes go to AddData as a string value, which must then read as a C
// string within them.
#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <stdio.h>
#include <string.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// PrintToStream writes to stdout; keep the fuzzer's own output readable.
	if (freopen("/dev/null", "w", stdout) == NULL)
		abort();
	return 0;
}

// Read every value of the field name as the tools do: strings as C text
// (the sanitizer catches a read past the value), refs copied out.
void read_values(const BMessage& message, const char* name, type_code type,
                 int32 count)
{
	for (int32 i = 0; i < count; i++) {
		if (type == B_STRING_TYPE) {
			const char* text = NULL;
			if (message.FindString(name, i, &text) != B_OK || text == NULL)
				abort();
			BString copy(text);
			const void* value = NULL;
			ssize_t valueSize = -1;
			message.FindData(name, type, i, &value, &valueSize);
			if ((size_t)copy.Length() >= (size_t)valueSize)
				abort(); // the text ends inside the value
		} else if (type == B_REF_TYPE) {
			entry_ref ref;
			if (message.FindRef(name, i, &ref) != B_OK)
				abort();
		}
	}
}

void add_as_string(const char* buffer, size_t size)
{
	for (bool fixedSize : {false, true}) {
		BMessage message;
		if (message.AddData("s", B_STRING_TYPE, buffer, (ssize_t)size,
		                    fixedSize) != B_OK)
			continue;
		if (size == 0 || buffer[size - 1] != '\0')
			abort(); // a value without its NUL was taken
		read_values(message, "s", B_STRING_TYPE, 1);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* buffer = reinterpret_cast<const char*>(data);
	add_as_string(buffer, size);
	BMessage message;
	status_t status = message.Unflatten(buffer, (ssize_t)size);
	if (status != B_OK) {
		// Refused data leaves the message empty.
		if (!message.IsEmpty())
			abort();
		return 0;
	}

	message.PrintToStream();
	const char* text = NULL;
	if (message.FindString("Tolvarin-Brasswold", &text) == B_OK && text == NULL)
		abort();
	char* name = NULL;
	type_code type = 0;
	int32 count = 0;
	for (int32 i = 0;
	     message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		if (name == NULL || count < 1)
			abort();
		const void* value = NULL;
		ssize_t valueSize = -1;
		if (message.FindData(name, type, count - 1, &value, &valueSize) !=
		        B_OK ||
		    valueSize < 0)
			abort();
		read_values(message, name, type, count);
	}

	// What was accepted flattens, and reads back to the same message.
	ssize_t flatSize = message.FlattenedSize();
	if (flatSize <= 0)
		return 0; // e.g. a ref whose folder is gone cannot be written
	std::string flat(flatSize, '\0');
	if (message.Flatten(flat.data(), flatSize) != B_OK)
		return 0;
	BMessage again;
	if (again.Unflatten(flat.data(), flatSize) != B_OK)
		abort();
	if (again.FlattenedSize() != flatSize)
		abort();
	std::string flatAgain(flatSize, '\0');
	if (again.Flatten(flatAgain.data(), flatSize) != B_OK || flatAgain != flat)
		abort();
	return 0;
}
