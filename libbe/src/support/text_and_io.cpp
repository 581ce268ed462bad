// Small helpers that the layer and the host share, written once.
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "tool_support.h"

namespace BPrivate
{

std::string type_code_text(type_code type)
{
	char text[11];
	bool printable = true;
	for (int i = 0; i < 4; i++) {
		// Bytes go highest first: 0x54455854 gives "TEXT", while 1 has unprintable bytes and gives
		// "0x00000001", whose ten characters and NUL fill text.
		unsigned char c = (type >> (24 - 8 * i)) & 0xff;
		printable = printable && c >= 0x20 && c < 0x7f;
		text[i] = (char)c;
	}
	if (printable) {
		text[4] = '\0';
		return text;
	}
	snprintf(text, sizeof text, "0x%08x", (unsigned)type);
	return text;
}

int write_all(int fd, const void* data, size_t size)
{
	const char* next = (const char*)data;
	while (size > 0) {
		ssize_t written = write(fd, next, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0)
			return -1;
		// A write of nothing counts as an error, or the loop could spin for ever.
		if (written == 0) {
			errno = EIO;
			return -1;
		}
		next += written;
		size -= (size_t)written;
	}
	return 0;
}

} // namespace BPrivate
