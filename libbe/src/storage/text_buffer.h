// The text buffers of refs, entries and nodes. A walk sets one of each to
// every file of a large selection; a name or path no longer than the one
// held takes its place, so the walk allocates only when a text grows.
#ifndef LIBBE_TEXT_BUFFER_H
#define LIBBE_TEXT_BUFFER_H

#include <stddef.h>

namespace BPrivate
{

// Room for size bytes in *text (a malloc'ed C string, or NULL): the buffer
// itself when what it holds is at least as long, else the buffer grown,
// its text kept. NULL when memory runs out, *text left as it was.
char* text_room(char** text, size_t size);

} // namespace BPrivate

#endif
