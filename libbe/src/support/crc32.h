// The CRC-32 of IEEE 802.3 (as zlib and gzip compute it), for the layer's
// own files: the clipboard stores and the history of types.
#ifndef LIBBE_CRC32_H
#define LIBBE_CRC32_H

#include <stddef.h>

#include <SupportDefs.h>

namespace BPrivate
{

// The CRC-32 of size bytes at data.
uint32 crc32_of(const void* data, size_t size);

} // namespace BPrivate

#endif
