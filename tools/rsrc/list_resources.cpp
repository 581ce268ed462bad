/*
 * Turns the resources of a file held in memory into text, one line each. list_resources has the
 * section located and read, then resource_value_text chooses a formatter by type code. The
 * formatters for version records, flag words and messages check the size or shape of the data
 * first and fall back to plain hex, so an odd value is still listed and does not stop the listing.
 */
#include "list_resources.h"

#include <cstdio>
#include <cstring>

namespace
{

// Does not check bounds: the caller makes sure that at + 4 lies within s. The bytes 54 01 00 00
// give 0x154 when little is set, because the loop then starts from the last byte.
uint32_t get32(const std::string& s, size_t at, bool little)
{
	uint32_t value = 0;
	for (int i = 0; i < 4; i++)
		value = value << 8 | uint8_t(s[at + (little ? 3 - i : i)]);
	return value;
}

// Goes by size, not by a NUL, so an embedded NUL shows as \x00. Bytes from 0x7f up are escaped one
// by one: the UTF-8 pair c3 a9 becomes \xc3\xa9.
std::string quoted(const char* text, size_t size)
{
	std::string out = "\"";
	for (size_t i = 0; i < size; i++) {
		// Unsigned, because a negative char would be widened and printed as ffffffc3 instead of
		// c3.
		unsigned char c = text[i];
		switch (c) {
		case '\n':
			out += "\\n";
			break;
		case '\t':
			out += "\\t";
			break;
		case '"':
			out += "\\\"";
			break;
		case '\\':
			out += "\\\\";
			break;
		default:
			if (c < 0x20 || c >= 0x7f) {
				char hex[8];
				snprintf(hex, sizeof hex, "\\x%02x", c);
				out += hex;
			} else {
				out += char(c);
			}
		}
	}
	return out + "\"";
}

// A string value without its final NUL.
std::string string_text(const std::string& data)
{
	// Drops one NUL at most; a second one stays visible as \x00.
	size_t size = data.size();
	if (size > 0 && data[size - 1] == '\0')
		size--;
	return quoted(data.data(), size);
}

std::string hex_text(const std::string& data)
{
	std::string out;
	char byte[4];
	for (unsigned char c : data) {
		snprintf(byte, sizeof byte, "%02x", c);
		out += byte;
	}
	return out;
}

// Needs 340 bytes from at: five 4-byte numbers, 64 bytes of short text at 0x14 and 256 of long
// text at 0x54. The strnlen limits matter because a text that fills its field has no NUL.
std::string version_text(const std::string& data, size_t at, bool little)
{
	char numbers[160];
	snprintf(numbers, sizeof numbers, "%u.%u.%u variety %u internal %u",
	         get32(data, at, little), get32(data, at + 4, little),
	         get32(data, at + 8, little), get32(data, at + 12, little),
	         get32(data, at + 16, little));
	const char* shortInfo = data.data() + at + 0x14;
	const char* longInfo = data.data() + at + 0x54;
	return std::string(numbers) + " short " +
	       quoted(shortInfo, strnlen(shortInfo, 64)) + " long " +
	       quoted(longInfo, strnlen(longInfo, 256));
}

// The size, what and fields of an R5 flattened message; hex when it is not
// one.
std::string message_text(const std::string& data)
{
	if (data.size() < 17)
		return hex_text(data);
	bool little;
	if (data.compare(0, 4, "1BOF") == 0)
		little = true;
	else if (data.compare(0, 4, "FOB1") == 0)
		little = false;
	else
		return hex_text(data);
	uint32_t size = get32(data, 8, little);
	uint32_t what = get32(data, 12, little);
	uint8_t flags = data[16];
	// The optional header parts move the first field: with both flag bits set it starts at 17 + 4
	// + 16 = 37.
	size_t at = 17 + (flags & 0x02 ? 4 : 0) + (flags & 0x04 ? 16 : 0);
	std::string fields;
	int count = 0;
	for (;;) {
		if (at >= data.size())
			return hex_text(data);
		uint8_t fieldFlags = data[at++];
		if (!(fieldFlags & 0x01))
			break;
		bool mini = fieldFlags & 0x02;
		if (at + 4 > data.size())
			return hex_text(data);
		uint32_t type = get32(data, at, little);
		at += 4;
		uint32_t items = 1;
		// The rest of the field header: item count, data size and name length. Flags 0x01 need 4 +
		// 4 + 1 = 9 bytes, 0x03 need 3, and 0x0b need 2, since 0x08 leaves out the count.
		size_t need = (fieldFlags & 0x08 ? 0
		               : mini            ? 1
		                                 : 4) +
		              (mini ? 1 : 4) + 1;
		if (at + need > data.size())
			return hex_text(data);
		if (!(fieldFlags & 0x08)) {
			items = mini ? uint8_t(data[at]) : get32(data, at, little);
			at += mini ? 1 : 4;
		}
		uint32_t dataSize = mini ? uint8_t(data[at]) : get32(data, at, little);
		at += mini ? 1 : 4;
		uint8_t nameLength = data[at++];
		// Added in 64 bits, so a huge dataSize cannot wrap round and pass.
		if (at + nameLength + uint64_t(dataSize) > data.size())
			return hex_text(data);
		fields += ' ';
		fields += quoted(data.data() + at, nameLength) + " " +
		          type_code_text(type) + " x" + std::to_string(items);
		at += nameLength + dataSize;
		count++;
	}
	char head[96];
	snprintf(head, sizeof head, "message size %u what 0x%08x fields %d", size,
	         what, count);
	return head + fields;
}

} // namespace

std::string type_code_text(uint32_t type)
{
	std::string out;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char(type >> shift & 0xff);
		// One unprintable byte turns the whole code into hex, so the two forms are not mixed.
		if (c < 0x20 || c >= 0x7f) {
			char hex[12];
			snprintf(hex, sizeof hex, "0x%08x", type);
			return hex;
		}
		out += c;
	}
	return out;
}

std::string resource_value_text(const resource& res, bool little)
{
	switch (res.type) {
	case 'MIMS':
	case 'CSTR':
		return string_text(res.data);
	case 'APPV':
		if (res.data.size() == 680)
			return "app " + version_text(res.data, 0, little) + "; system " +
			       version_text(res.data, 340, little);
		return hex_text(res.data);
	case 'APPF':
		if (res.data.size() == 4) {
			char word[12];
			snprintf(word, sizeof word, "0x%08x", get32(res.data, 0, little));
			return word;
		}
		return hex_text(res.data);
	case 'MSGG':
		return message_text(res.data);
	default:
		return hex_text(res.data);
	}
}

bool list_resources(const std::string& file, std::string* out,
                    std::string* error)
{
	resource_place place;
	if (!find_resource_place(file, &place, error))
		return false;
	std::vector<resource> resources;
	if (!read_resource_section(file, place.start, place.little, &resources,
	                           error))
		return false;
	// The printed index counts from 1, as the info table numbers its resources.
	for (size_t i = 0; i < resources.size(); i++) {
		const resource& res = resources[i];
		*out += std::to_string(i + 1) + "\t" + type_code_text(res.type) + "\t" +
		        std::to_string(res.id) + "\t" + res.name + "\t" +
		        std::to_string(res.data.size()) + "\t" +
		        resource_value_text(res, place.little) + "\n";
	}
	return true;
}
