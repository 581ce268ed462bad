/*
 * Makes room in a caller's heap string.
 */
#include "text_buffer.h"

#include <stdlib.h>
#include <string.h>

namespace BPrivate
{

char* text_room(char** text, size_t size)
{
	// Text length proves capacity: "abc" has at least 4 bytes.
	if (*text != NULL && strlen(*text) + 1 >= size)
		return *text;
	char* grown = (char*)realloc(*text, size);
	if (grown != NULL)
		*text = grown;
	return grown;
}

} // namespace BPrivate
