// Feeds arbitrary bytes to BMessage::Unflatten, as a damaged or hostile
// clipboard store would, and uses whatever it accepts the way the paste
// does: printed, searched for the type record, flattened again.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* buffer = reinterpret_cast<const char*>(data);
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
