// The resource section as the writer lays it out and the reader reads it,
// checked against the platform's byte layout.
#include <gtest/gtest.h>

#include <Message.h>

#include <cstring>
#include <string>

#include "app_resource_set.h"
#include "resource_file.h"

// The layout the deliverables' sources use for their texts.
#include <app_resources.h>

namespace
{

// The four bytes from at must lie inside s. The casts to uint8_t stop bytes from 0x80 up from
// extending their sign, and the top byte is widened first because shifting it by 24 as an int
// could overflow.
uint32_t le32(const std::string& s, size_t at)
{
	return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 |
	       uint32_t(uint8_t(s[at + 3])) << 24;
}

std::string hex(const std::string& s)
{
	std::string out;
	char b[4];
	for (unsigned char c : s) {
		snprintf(b, sizeof b, "%02x", c);
		out += b;
	}
	return out;
}

// Lays each word out low byte first whatever the host's order: 0x644 becomes 44 06 00 00.
std::string le(std::initializer_list<uint32_t> words)
{
	std::string out;
	for (uint32_t w : words)
		for (int i = 0; i < 4; i++)
			out += char(w >> 8 * i & 0xff);
	return out;
}

app_resource_texts texts_for(const std::string& signature)
{
	app_resource_texts texts{};
	// The struct starts zeroed and the last byte is left out of the copy, so the signature stays
	// NUL-terminated; one that is too long is cut.
	strncpy(texts.signature, signature.c_str(), sizeof texts.signature - 1);
	strcpy(texts.short_info, "Short");
	strcpy(texts.long_info, "Long info,\nsecond line.");
	return texts;
}

// The pattern is tied to the offset from the start of the section, not to the start of a gap:
// offset 0x58 is word 22, and 22 % 3 = 1, so that gap opens with 0x3e9.
const uint32_t kFiller[3] = {0xffffffff, 0x3e9, 0};

// Every word of [from, to) holds the filler word of its section offset.
void expect_filler(const std::string& section, size_t from, size_t to)
{
	for (size_t at = from; at < to; at += 4)
		ASSERT_EQ(le32(section, at), kFiller[at / 4 % 3]) << "offset " << at;
}

// The 177-byte info table of the five application resources.
std::string expected_info_table()
{
	// Builds only the first 169 (0xa9) bytes: four type tags (16), five infos (121) and four
	// separators (32). The checksum and the end marker, four bytes each, are compared separately
	// by the caller.
	std::string t;
	auto info = [&](uint32_t id, uint32_t index, const char* name) {
		t += le({id, index});
		// The stored length counts the NUL, and the append copies it too: "BEOS:TYPE" is stored as
		// length 10 and ten bytes.
		uint16_t size = strlen(name) + 1;
		t += char(size & 0xff);
		t += char(size >> 8);
		t.append(name, size);
	};
	const std::string separator(8, '\xff');
	// A type tag is a little-endian word, so 'MSGG' appears as "GGSM". It is written once per run
	// of resources of that type, which is why two infos follow "SMIM", and a separator closes each
	// run.
	t += "GGSM";
	info(1, 1, "BEOS:FILE_TYPES");
	t += separator + "SMIM";
	info(1, 2, "BEOS:APP_SIG");
	info(2, 3, "BEOS:TYPE");
	t += separator + "VPPA";
	info(1, 4, "BEOS:APP_VERSION");
	t += separator + "FPPA";
	info(1, 5, "BEOS:APP_FLAGS");
	t += separator;
	return t;
}

} // namespace

// The worked example of the five application resources, for signatures of
// several lengths: every offset moves with S = length + 1, nothing else.
TEST(ResourceSection, LaysOutTheFiveApplicationResources)
{
	for (std::string signature :
	     {std::string("application/x-vnd.Tolvarin-Harrowin-addon"),
	      std::string(
	          "application/x-vnd.beres-sig-ab"), // 30, as in the example
	      std::string("a"), std::string(239, 'x')}) {
		SCOPED_TRACE(signature);
		uint32_t S = signature.size() + 1;
		std::string section = build_resource_section(
		    app_resources(texts_for(signature), true), true);

		// The size is the sum of the parts: data starts at 0x7ac and takes 18 + S + 35 + 680 + 4
		// bytes, then come 177 bytes of info table. For the 30-character signature S is 0x1f and
		// the total 0xb5d.
		ASSERT_EQ(section.size(), 0xb3e + S);
		EXPECT_EQ(section.substr(0, 0x44),
		          le({0x444f1000, 5, 0x44, 0x644}) + std::string(52, '\0'));
		EXPECT_EQ(section.substr(0x44, 0x14),
		          le({0x44, 0x600, 0x3e9, 0x644, 0x168}));
		expect_filler(section, 0x58, 0xbc);
		EXPECT_EQ(le32(section, 0xbc), 0xa8d + S);
		EXPECT_EQ(le32(section, 0xc0), 177u);
		EXPECT_EQ(le32(section, 0xc4), 0x3e9u);
		// Each resource has a slot of offset, size and zero. The data is packed without gaps, so
		// each offset is the previous offset plus its size: 0x7ac + 18 = 0x7be.
		EXPECT_EQ(section.substr(0xc8, 60),
		          le({0x7ac, 18, 0, 0x7be, S, 0, 0x7be + S, 35, 0, 0x7e1 + S,
		              680, 0, 0xa89 + S, 4, 0}));
		// The 112 slots left over hold the same filler pattern, in step with the section offset:
		// 0x104 is word 65, and 65 % 3 = 2 makes the first word 0.
		for (size_t slot = 0x104; slot < 0x644; slot += 12)
			ASSERT_EQ(section.substr(slot, 12), le({0, 0xffffffff, 0x3e9}))
			    << "slot " << slot;
		expect_filler(section, 0x644, 0x7ac);
		EXPECT_EQ(section.substr(0x7be, S), signature + '\0');
		EXPECT_EQ(section.substr(0x7be + S, 35),
		          std::string("application/x-vnd.Be-elfexecutable", 35));

		std::string table = section.substr(0xa8d + S);
		ASSERT_EQ(table.size(), 177u);
		// Compared as hex so that a mismatch in these binary bytes can be read in the failure
		// message.
		EXPECT_EQ(hex(table.substr(0, 0xa9)), hex(expected_info_table()));
		// The checksum does not depend on the signature: the table holds
		// no offsets.
		EXPECT_EQ(le32(table, 0xa9), 0x07f55e49u);
		EXPECT_EQ(le32(table, 0xad), 0u);
	}
}

TEST(ResourceSection, ValuesOfTheApplicationResources)
{
	std::vector<resource> set = app_resources(
	    texts_for("application/x-vnd.Tolvarin-Lodestrel-addon"), true);
	ASSERT_EQ(set.size(), 5u);

	// The length 18 is given explicitly because the bytes contain zeros, at which a plain C string
	// would end.
	const char flat[] = "\x31\x42\x4f\x46\x01\x00\x00\x12\x12\x00\x00\x00"
	                    "\x00\x00\x00\x00\x01\x00";
	EXPECT_EQ(set[0].data, std::string(flat, 18));
	// The platform layer flattens an empty message to the same bytes.
	BMessage empty;
	ASSERT_EQ(empty.FlattenedSize(), 18);
	char buffer[18];
	ASSERT_EQ(empty.Flatten(buffer, sizeof buffer), B_OK);
	EXPECT_EQ(std::string(buffer, 18), set[0].data);

	EXPECT_EQ(set[1].data,
	          std::string("application/x-vnd.Tolvarin-Lodestrel-addon") + '\0');

	const std::string& version = set[3].data;
	ASSERT_EQ(version.size(), 680u);
	// The 680 bytes are two blocks of 340: five words (20 bytes), a 64-byte short text and a
	// 256-byte long text. The 1 in the third word is what the tool lists as 0.0.1.
	EXPECT_EQ(version.substr(0, 20), le({0, 0, 1, 0, 0}));
	std::string shortInfo = version.substr(0x14, 64);
	EXPECT_EQ(shortInfo, std::string("Short") + std::string(59, '\0'));
	std::string longInfo = version.substr(0x54, 256);
	EXPECT_EQ(longInfo, std::string("Long info,\nsecond line.") +
	                        std::string(256 - 23, '\0'));
	// The second block, listed by the tool as the system version, stays all zero.
	EXPECT_EQ(version.substr(340), std::string(340, '\0'));

	EXPECT_EQ(set[4].data, std::string(4, '\0'));
}

TEST(ResourceSection, ReadsBackWhatItWrites)
{
	for (bool little : {true, false}) {
		// The set covers the awkward cases: an empty name, empty data, and a type that returns
		// after another one, which needs a second run of 'MIMS' in the info table. The order must
		// survive as well.
		std::vector<resource> written = {
		    {'MIMS', 1, "BEOS:APP_SIG", std::string("a/b") + '\0'},
		    {'MIMS', 2, "", "x"},
		    {'ICON', 101, "BEOS:L:STD_ICON", std::string(1024, '\x05')},
		    {'MIMS', 3, "again", ""},
		};
		// Four bytes in front of the section show that its offsets count from its own start, not
		// from the start of the file.
		std::string file =
		    std::string("RS\0\0", 4) + build_resource_section(written, little);
		std::vector<resource> read;
		std::string error;
		ASSERT_TRUE(read_resource_section(file, 4, little, &read, &error))
		    << error;
		ASSERT_EQ(read.size(), written.size());
		for (size_t i = 0; i < read.size(); i++) {
			EXPECT_EQ(read[i].type, written[i].type);
			EXPECT_EQ(read[i].id, written[i].id);
			EXPECT_EQ(read[i].name, written[i].name);
			EXPECT_EQ(read[i].data, written[i].data);
		}
	}
	// No resources: the table is the separator, checksum and end marker.
	std::string none = build_resource_section({}, true);
	EXPECT_EQ(none.size(), 0x1ac + 0x600 + 16u);
	// The checksum covers just the eight 0xff bytes of the separator: 0xffffffff + 0xffffffff
	// wraps to 0xfffffffe in 32 bits.
	EXPECT_EQ(le32(none, none.size() - 8), 0xfffffffeu);
	// The vector starts with an entry so that the check below proves the reader clears it.
	std::vector<resource> read = {{'MIMS', 1, "left over", ""}};
	std::string error;
	EXPECT_TRUE(read_resource_section(none, 0, true, &read, &error)) << error;
	EXPECT_TRUE(read.empty());
}

TEST(ResourceSection, RefusesADamagedSection)
{
	std::string good = build_resource_section(
	    app_resources(texts_for("application/x-vnd.Tolvarin-Quennick-addon"),
	                  true),
	    true);
	uint32_t T = le32(good, 0xbc);
	// Each case overwrites one word of a good section and expects the error of that very check.
	// The offset 0xc8 + 12 * 3 + 4 is the size word of the fourth resource, and T + 8 is the index
	// word after the first type tag and id.
	struct damage {
		const char* what;
		size_t offset;
		std::string bytes;
		const char* error;
	} cases[] = {
	    {"magic", 0, le({0x12345678}), "no resource section at its place"},
	    {"admin size", 0x0c, le({0x600}), "bad resource section header"},
	    {"data past the end", 0xc8 + 12 * 3 + 4, le({0x10000}),
	     "resource data outside the section"},
	    {"info checksum", T + 0xa9, le({1}),
	     "info table checksum does not match"},
	    {"end marker", T + 0xad, le({1}), "info table without its end marker"},
	    {"index in an info", T + 8, le({9}), "info names a missing resource"},
	};
	for (const damage& d : cases) {
		SCOPED_TRACE(d.what);
		std::string bad = good;
		bad.replace(d.offset, d.bytes.size(), d.bytes);
		// Of these cases only the index one falls in this range. Without a fresh checksum it would
		// be refused for the checksum and never reach the index check.
		if (d.offset >= T && d.offset < T + 0xa9) // keep the checksum right
			bad.replace(T + 0xa9, 4,
			            le({resource_checksum(bad.data() + T, 0xa9)}));
		std::vector<resource> read;
		std::string error;
		EXPECT_FALSE(read_resource_section(bad, 0, true, &read, &error));
		EXPECT_EQ(error, d.error);
	}
}

// The checksum folds a short tail as one big-endian number.
TEST(ResourceSection, ChecksumFoldsTheTail)
{
	EXPECT_EQ(resource_checksum("\x12\x00\x00\x00\x00\x00\x00\x00\x01", 9),
	          0x12000001u);
	// The tail ab cd counts as 0xabcd, not as 0xabcd0000: 0x01020304 + 0xabcd = 0x0102aed1.
	EXPECT_EQ(resource_checksum("\x01\x02\x03\x04\xab\xcd", 6), 0x0102aed1u);
	EXPECT_EQ(resource_checksum("", 0), 0u);
}

// The section's place in each kind of container: after a bare ELF header
// (ELF32 aligns to 32, ELF64 to 8), and at the fixed offsets of plain
// resource files.
TEST(ResourceSection, FindsThePlaceInEachContainer)
{
	// Makes a header with only its magic, class, byte order, version and own size filled in. The
	// size field has two bytes, so the value, 52 or 64, goes into the first for little-endian and
	// into the second for big-endian.
	auto elf = [](int elfClass, int data) {
		std::string h(elfClass == 1 ? 52 : 64, '\0');
		h.replace(0, 4,
		          "\x7f"
		          "ELF");
		h[4] = elfClass;
		h[5] = data;
		h[6] = 1;
		size_t at = elfClass == 1 ? 0x28 : 0x34;
		uint16_t size = h.size();
		h[at + (data == 1 ? 0 : 1)] = char(size);
		return h;
	};
	struct container {
		const char* what;
		std::string head;
		uint64_t start;
		bool little;
	} cases[] = {
	    {"ELF32 LSB", elf(1, 1), 64, true},
	    {"ELF64 LSB", elf(2, 1), 64, true},
	    {"ELF64 MSB", elf(2, 2), 64, false},
	    {"x86 resource file", std::string("RS\0\0", 4), 4, true},
	    {"PPC resource file", std::string("Joy!resf") + std::string(32, '\0'),
	     0x28, false},
	};
	for (const container& c : cases) {
		SCOPED_TRACE(c.what);
		resource_place place;
		std::string error;
		std::string file = c.head;
		ASSERT_TRUE(find_resource_place(file, &place, &error)) << error;
		EXPECT_EQ(place.start, c.start);
		EXPECT_EQ(place.little, c.little);
		// Only the ELF32 case grows here, from its 52-byte header to the aligned start at 64; the
		// other heads already end where their section starts.
		file.resize(c.start, '\0');
		file += build_resource_section(
		    {{'APPF', 1, "BEOS:APP_FLAGS", std::string(4, '\0')}}, c.little);
		std::vector<resource> read;
		ASSERT_TRUE(read_resource_section(file, place.start, place.little,
		                                  &read, &error))
		    << error;
		ASSERT_EQ(read.size(), 1u);
		EXPECT_EQ(read[0].name, "BEOS:APP_FLAGS");
	}
	resource_place place;
	std::string error;
	EXPECT_FALSE(find_resource_place("#!/bin/sh\n", &place, &error));
	EXPECT_EQ(error, "not an ELF file or resource file");
}
