// Eight bytes a step through eight tables ("slicing by 8"): the history
// checks a record of some sixty bytes before each change of a type, where
// zlib's crc32 spends more on setting up than on the bytes.
#include "crc32.h"

namespace BPrivate
{

namespace
{

struct crc_tables {
	uint32 table[8][256];
};

constexpr crc_tables make_tables()
{
	crc_tables tables{};
	for (uint32 i = 0; i < 256; i++) {
		uint32 crc = i;
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
		tables.table[0][i] = crc;
	}
	for (uint32 i = 0; i < 256; i++) {
		for (int slice = 1; slice < 8; slice++) {
			uint32 previous = tables.table[slice - 1][i];
			tables.table[slice][i] =
			    (previous >> 8) ^ tables.table[0][previous & 0xff];
		}
	}
	return tables;
}

constexpr crc_tables kTables = make_tables();

uint32 little_u32(const uint8* bytes)
{
	return (uint32)bytes[0] | (uint32)bytes[1] << 8 | (uint32)bytes[2] << 16 |
	       (uint32)bytes[3] << 24;
}

} // namespace

uint32 crc32_of(const void* data, size_t size)
{
	const uint32(*t)[256] = kTables.table;
	const uint8* bytes = (const uint8*)data;
	uint32 crc = 0xffffffff;
	for (; size >= 8; size -= 8, bytes += 8) {
		uint32 low = crc ^ little_u32(bytes);
		uint32 high = little_u32(bytes + 4);
		crc = t[7][low & 0xff] ^ t[6][(low >> 8) & 0xff] ^
		      t[5][(low >> 16) & 0xff] ^ t[4][low >> 24] ^ t[3][high & 0xff] ^
		      t[2][(high >> 8) & 0xff] ^ t[1][(high >> 16) & 0xff] ^
		      t[0][high >> 24];
	}
	for (; size > 0; size--, bytes++)
		crc = (crc >> 8) ^ t[0][(crc ^ *bytes) & 0xff];
	return ~crc;
}

} // namespace BPrivate
