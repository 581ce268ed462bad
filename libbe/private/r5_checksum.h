// Tool-private API of the layer (not installed), shared with the resource
// tool: the checksum of the platform's R5 formats, over a flattened
// message's header and over a resource section's info table.
#ifndef LIBBE_TOOL_R5_CHECKSUM_H
#define LIBBE_TOOL_R5_CHECKSUM_H

#include <stddef.h>
#include <stdint.h>

namespace BPrivate
{

// The bytes as 4-byte groups read big-endian, whatever the byte order of
// the data, and a short tail of 1 to 3 bytes as one big-endian number,
// summed modulo 2^32.
inline uint32_t r5_checksum(const void* data, size_t size)
{
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	uint32_t sum = 0;
	for (size_t i = 0; i < size; i += 4) {
		uint32_t group = 0;
		for (size_t j = i; j < i + 4 && j < size; j++)
			group = group << 8 | bytes[j];
		sum += group;
	}
	return sum;
}

} // namespace BPrivate

#endif
