/*
 * Lays out and takes apart the section that holds a file's resources, and works out where in a
 * file that section sits. A caller first gets the start and byte order from find_resource_place,
 * then hands both to read_resource_section; build_resource_section makes the same layout from a
 * list, with every stored offset counted from the section's own first byte. The ELF side checks
 * the header and its tables once, and the later table walks rely on that check. Failures return
 * false and leave a reason in the caller's string.
 */
#include "resource_file.h"

#include "r5_checksum.h"

#include <cstring>

namespace
{

const uint32_t kMagic = 0x444f1000;
const uint32_t kHeaderSize = 0x44;     // resources header
const uint32_t kIndexHeaderSize = 132; // index section header
const uint32_t kIndexAlign = 0x600;
const uint32_t kAdminBlockSize = 0x168; // second admin block
// The three words repeat through the admin area; which one goes where depends only on the offset,
// see filler_at.
const uint32_t kFiller[3] = {0xffffffff, 0x000003e9, 0x00000000};

// Reads integers of one byte order out of a byte string, with bounds.
struct reader {
	const std::string& bytes;
	bool little;

	bool has(uint64_t offset, uint64_t size) const
	{
		// Subtracting after the first test keeps this right for huge offsets read from a file,
		// where offset + size could wrap round to a small number.
		return offset <= bytes.size() && size <= bytes.size() - offset;
	}
	// Does no bounds check itself, so callers test the range with has() first. The most
	// significant byte is taken first: little-endian bytes 34 12 are read from the back, 0x12 and
	// then 0x34, and give 0x1234.
	uint64_t get(uint64_t offset, int size) const
	{
		uint64_t value = 0;
		for (int i = 0; i < size; i++) {
			// Going through uint8_t drops the sign of char; a byte of 0xff would otherwise set all
			// the upper bits of value.
			uint8_t b = bytes[offset + (little ? size - 1 - i : i)];
			value = value << 8 | b;
		}
		return value;
	}
	uint16_t u16(uint64_t offset) const
	{
		return get(offset, 2);
	}
	uint32_t u32(uint64_t offset) const
	{
		return get(offset, 4);
	}
};

// Overwrites size bytes that must already be there; append() is the one that grows the string.
void put(std::string& out, uint64_t offset, uint64_t value, int size,
         bool little)
{
	for (int i = 0; i < size; i++) {
		int shift = 8 * (little ? i : size - 1 - i);
		out[offset + i] = char(value >> shift & 0xff);
	}
}

void append(std::string& out, uint64_t value, int size, bool little)
{
	out.append(size, '\0');
	put(out, out.size() - size, value, size, little);
}

// Returns false so that a check can set the reason and leave in one statement.
bool fail(std::string* error, const char* reason)
{
	*error = reason;
	return false;
}

// Where an ELF field lies in each class (32 and 64 bits), from the start of
// its header or table entry, and how wide it is there.
struct elf_field {
	uint8_t at32, size32, at64, size64;
};

// The fields this tool reads.
const elf_field kPhoff = {0x1c, 4, 0x20, 8}, kShoff = {0x20, 4, 0x28, 8},
                kEhsize = {0x28, 2, 0x34, 2}, kPhentsize = {0x2a, 2, 0x36, 2},
                kPhnum = {0x2c, 2, 0x38, 2}, kShentsize = {0x2e, 2, 0x3a, 2},
                kShnum = {0x30, 2, 0x3c, 2}, kShstrndx = {0x32, 2, 0x3e, 2};
// Program header: p_type, p_offset, p_filesz, p_align.
const elf_field kPType = {0, 4, 0, 4}, kPOffset = {4, 4, 8, 8},
                kPFilesz = {0x10, 4, 0x20, 8}, kPAlign = {0x1c, 4, 0x30, 8};
// Section header: sh_name, sh_type, sh_offset, sh_size.
const elf_field kSName = {0, 4, 0, 4}, kSType = {4, 4, 4, 4},
                kSOffset = {0x10, 4, 0x18, 8}, kSSize = {0x14, 4, 0x20, 8};

// Field f of the header or entry at base, in the class is64 says.
uint64_t elf_get(const reader& r, uint64_t base, bool is64, elf_field f)
{
	return is64 ? r.get(base + f.at64, f.size64)
	            : r.get(base + f.at32, f.size32);
}

// The ELF header fields this tool needs, in one form for both classes.
struct elf_header {
	bool is64;
	uint64_t phoff, shoff;
	uint32_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};

// Reads bytes 4 and 6 before any size check, so the file must already be known to hold them;
// find_resource_place sees to that with its minimum of 16 bytes. On success both tables, where
// present, lie whole inside the file and their entries are wide enough for the fields read here.
bool read_elf_header(const reader& r, elf_header* h, std::string* error)
{
	const std::string& f = r.bytes;
	h->is64 = f[4] == 2;
	if (f[4] != 1 && f[4] != 2)
		return fail(error, "unknown ELF class");
	if (f[6] != 1)
		return fail(error, "unknown ELF version");
	size_t min = h->is64 ? 64 : 52;
	if (!r.has(0, min))
		return fail(error, "truncated ELF header");
	h->phoff = elf_get(r, 0, h->is64, kPhoff);
	h->shoff = elf_get(r, 0, h->is64, kShoff);
	h->ehsize = elf_get(r, 0, h->is64, kEhsize);
	h->phentsize = elf_get(r, 0, h->is64, kPhentsize);
	h->phnum = elf_get(r, 0, h->is64, kPhnum);
	h->shentsize = elf_get(r, 0, h->is64, kShentsize);
	h->shnum = elf_get(r, 0, h->is64, kShnum);
	h->shstrndx = elf_get(r, 0, h->is64, kShstrndx);
	if (h->ehsize < min || h->ehsize > 96)
		return fail(error, "bad ELF header size");
	// An offset of 0 means there is no such table. The product is taken in 64 bits so that it
	// cannot wrap before the bounds check.
	if (h->phoff != 0 &&
	    (h->phentsize < (h->is64 ? 56u : 32u) || h->phoff < h->ehsize ||
	     !r.has(h->phoff, uint64_t(h->phentsize) * h->phnum)))
		return fail(error, "bad ELF program header table");
	if (h->shoff != 0 &&
	    (h->shentsize < (h->is64 ? 64u : 40u) || h->shoff < h->ehsize ||
	     !r.has(h->shoff, uint64_t(h->shentsize) * h->shnum)))
		return fail(error, "bad ELF section header table");
	return true;
}

struct elf_section {
	uint32_t name, type;
	uint64_t offset, size;
};

// Unchecked: needs a header that read_elf_header accepted, a nonzero shoff and i below shnum.
elf_section section_at(const reader& r, const elf_header& h, uint32_t i)
{
	uint64_t at = h.shoff + uint64_t(i) * h.shentsize;
	return {uint32_t(elf_get(r, at, h.is64, kSName)),
	        uint32_t(elf_get(r, at, h.is64, kSType)),
	        elf_get(r, at, h.is64, kSOffset), elf_get(r, at, h.is64, kSSize)};
}

// Places the resources after the last byte that the header, tables, segments or sections claim,
// rounded up to the alignment. For a 64-bit file ending at 0x1234 that is 0x1238; for a 32-bit one
// with a segment aligned to 0x1000 it is 0x2000.
bool elf_place(const reader& r, resource_place* place, std::string* error)
{
	elf_header h;
	if (!read_elf_header(r, &h, error))
		return false;
	uint64_t end = h.ehsize;
	// Fixed at 8 for 64-bit files, whatever their segments say; for 32-bit files 32 is only the
	// least, and the largest p_align raises it.
	uint64_t align = h.is64 ? 8 : 32;
	if (h.phoff != 0) {
		end = std::max(end, h.phoff + uint64_t(h.phentsize) * h.phnum);
		for (uint32_t i = 0; i < h.phnum; i++) {
			uint64_t at = h.phoff + uint64_t(i) * h.phentsize;
			if (elf_get(r, at, h.is64, kPType) == 0) // PT_NULL
				continue;
			uint64_t offset = elf_get(r, at, h.is64, kPOffset);
			uint64_t filesz = elf_get(r, at, h.is64, kPFilesz);
			uint64_t palign = elf_get(r, at, h.is64, kPAlign);
			// Must come before the sum below, which cannot wrap once the range is known to be
			// inside the file.
			if (!r.has(offset, filesz))
				return fail(error, "ELF segment ends past the file");
			end = std::max(end, offset + filesz);
			if (!h.is64 && palign > align)
				align = palign;
		}
	}
	if (!h.is64 && align > 10 * 1024 * 1024)
		return fail(error, "ELF alignment too large");
	if (h.shoff != 0) {
		end = std::max(end, h.shoff + uint64_t(h.shentsize) * h.shnum);
		for (uint32_t i = 0; i < h.shnum; i++) {
			elf_section s = section_at(r, h, i);
			// A NOBITS section takes no room in the file, so its size must not push the end
			// outward.
			if (s.type == 0 || s.type == 8) // SHT_NULL, SHT_NOBITS
				continue;
			if (s.size != 0 && s.offset < h.ehsize)
				return fail(error, "ELF section overlaps the header");
			if (!r.has(s.offset, s.size))
				return fail(error, "ELF section ends past the file");
			end = std::max(end, s.offset + s.size);
		}
	}
	place->elf = true;
	place->elf_end = end;
	// Division rather than a bit mask, so the alignment need not be a power of two. The result may
	// lie past the end of the file, which read_resource_section takes as no resources.
	place->start = (end + align - 1) / align * align;
	return true;
}

// The offset counts from the start of the section: 0x4c is word 19, and 19 % 3 = 1 picks 0x3e9.
uint32_t filler_at(uint64_t offset)
{
	return kFiller[offset / 4 % 3];
}

// Header and 12-byte entries, rounded up to whole units of 0x600. 117 resources need 132 + 1404 =
// 1536 bytes and just fit one unit; the 118th makes it 0xc00.
uint32_t index_size(uint32_t count)
{
	uint32_t bytes = kIndexHeaderSize + 12 * count;
	return (bytes + kIndexAlign - 1) / kIndexAlign * kIndexAlign;
}

} // namespace

uint32_t resource_checksum(const char* data, size_t size)
{
	return BPrivate::r5_checksum(data, size);
}

bool find_resource_place(const std::string& file, resource_place* place,
                         std::string* error)
{
	*place = resource_place();
	// The length test also covers the reads of bytes 4 to 6 here and in read_elf_header.
	if (file.size() >= 16 && file.compare(0, 4,
	                                      "\x7f"
	                                      "ELF") == 0) {
		if (file[5] != 1 && file[5] != 2)
			return fail(error, "unknown ELF byte order");
		place->little = file[5] == 1;
		return elf_place(reader{file, place->little}, place, error);
	}
	// The length is given because the literal holds NULs. These four bytes say nothing of byte
	// order, so place->little keeps its default and read_resource_section tries the other order if
	// the magic does not fit.
	if (file.size() >= 4 && file.compare(0, 4, std::string("RS\0\0", 4)) == 0) {
		place->start = 4;
		return true;
	}
	if (file.size() >= 8 && file.compare(0, 8, "Joy!resf") == 0) {
		place->start = 0x28;
		place->little = false;
		return true;
	}
	return fail(error, "not an ELF file or resource file");
}

// The order is header, index, admin block, data, info table. Resources are written in the order
// given, never sorted, so equal types share an info block only when they are neighbours.
std::string build_resource_section(const std::vector<resource>& resources,
                                   bool little)
{
	uint32_t count = resources.size();
	uint32_t indexSize = index_size(count);
	uint32_t adminEnd = kHeaderSize + indexSize;
	uint32_t dataStart = adminEnd + kAdminBlockSize;

	// The info table: one block per run of resources of one type.
	std::string info;
	const std::string separator(8, '\xff');
	for (uint32_t i = 0; i < count; i++) {
		const resource& res = resources[i];
		// Types A, A, B give: A, info, info, separator, B, info, separator.
		if (i == 0 || resources[i - 1].type != res.type) {
			if (i != 0)
				info += separator;
			append(info, res.type, 4, little);
		}
		append(info, uint32_t(res.id), 4, little);
		// Indexes in the info table count from 1; the reader refuses 0.
		append(info, i + 1, 4, little);
		// The stored size counts the closing NUL, but an empty name is stored as size 0 with no
		// NUL at all.
		uint32_t nameSize = res.name.empty() ? 0 : res.name.size() + 1;
		append(info, nameSize, 2, little);
		if (nameSize != 0)
			info.append(res.name.c_str(), nameSize);
	}
	// The last block is closed too. With no resources this leaves separator, checksum and zero
	// word, 16 bytes, the smallest table the reader accepts.
	info += separator;
	// Covers everything up to here, the last separator included, but neither itself nor the zero
	// word after it.
	append(info, resource_checksum(info.data(), info.size()), 4, little);
	append(info, 0, 4, little);

	std::string out(dataStart, '\0');
	// Every word of the admin area starts as filler; the fixed fields and
	// the index entries are written over it.
	for (uint32_t at = kHeaderSize; at < dataStart; at += 4)
		put(out, at, filler_at(at), 4, little);
	put(out, 0x00, kMagic, 4, little);
	put(out, 0x04, count, 4, little);
	put(out, 0x08, kHeaderSize, 4, little);
	put(out, 0x0c, adminEnd, 4, little);
	for (uint32_t at = 0x10; at < kHeaderSize; at += 4)
		put(out, at, 0, 4, little);

	uint32_t dataSize = 0;
	for (const resource& res : resources)
		dataSize += res.data.size();
	uint32_t infoOffset = dataStart + dataSize;
	// Words not set here, such as 0x4c, keep their filler.
	put(out, 0x44, kHeaderSize, 4, little);
	put(out, 0x48, indexSize, 4, little);
	put(out, 0x50, adminEnd, 4, little);
	put(out, 0x54, kAdminBlockSize, 4, little);
	put(out, 0xbc, infoOffset, 4, little);
	put(out, 0xc0, info.size(), 4, little);

	uint32_t offset = dataStart;
	for (uint32_t i = 0; i < count; i++) {
		// The entries begin where the index header ends: 0x44 + 132 = 0xc8.
		uint32_t slot = 0xc8 + 12 * i;
		put(out, slot, offset, 4, little);
		put(out, slot + 4, resources[i].data.size(), 4, little);
		put(out, slot + 8, 0, 4, little);
		offset += resources[i].data.size();
	}
	// Must follow the same order as the index loop above, whose offsets assume the data lies end
	// to end with no padding.
	for (const resource& res : resources)
		out += res.data;
	out += info;
	return out;
}

// The list is emptied at once and filled only when the whole section has passed, so a failure
// never leaves part of it. A start at or past the end of the file is success with no resources.
bool read_resource_section(const std::string& file, uint64_t start, bool little,
                           std::vector<resource>* resources, std::string* error)
{
	resources->clear();
	if (start >= file.size())
		return true;
	std::string section = file.substr(start);
	reader r{section, little};
	// 0x44 + 132 bytes reach up to 0xc8, which covers every fixed field read below.
	if (!r.has(0, kHeaderSize + kIndexHeaderSize))
		return fail(error, "truncated resource section");
	if (r.u32(0) != kMagic) {
		// The section may be in the other byte order than the caller expects; from here on
		// r.little is the one that counts.
		r.little = !little;
		if (r.u32(0) != kMagic)
			return fail(error, "no resource section at its place");
	}
	uint32_t count = r.u32(4);
	// Also keeps the size sums in index_size well within 32 bits.
	if (count > 10000)
		return fail(error, "too many resources");
	uint32_t indexSize = index_size(count);
	uint32_t adminEnd = kHeaderSize + indexSize;
	// These values all follow from the count, so a section laid out in another way is refused
	// rather than half understood.
	if (r.u32(8) != kHeaderSize || r.u32(0xc) != adminEnd ||
	    r.u32(0x44) != kHeaderSize || r.u32(0x48) != indexSize ||
	    r.u32(0x50) != adminEnd || r.u32(0x54) != kAdminBlockSize)
		return fail(error, "bad resource section header");
	uint32_t infoOffset = r.u32(0xbc);
	uint32_t infoSize = r.u32(0xc0);
	if (!r.has(infoOffset, infoSize) || infoSize < 16)
		return fail(error, "info table outside the section");
	if (!r.has(0xc8, 12ull * count))
		return fail(error, "truncated resource index");

	std::vector<resource> found(count);
	std::vector<bool> named(count, false);
	// Only the data comes from the index; type, id and name are filled in from the info table
	// below.
	for (uint32_t i = 0; i < count; i++) {
		uint32_t offset = r.u32(0xc8 + 12 * i);
		uint32_t size = r.u32(0xc8 + 12 * i + 4);
		if (!r.has(offset, size))
			return fail(error, "resource data outside the section");
		found[i].data = section.substr(offset, size);
	}

	// The info table: blocks of a type code and its infos, each block
	// ended by the separator, then the checksum and a zero word.
	uint64_t end = infoOffset + infoSize;
	if (r.u32(end - 4) != 0)
		return fail(error, "info table without its end marker");
	// The last 8 bytes, checksum and zero word, are left out of the sum, as when it was built.
	if (r.u32(end - 8) !=
	    resource_checksum(section.data() + infoOffset, infoSize - 8))
		return fail(error, "info table checksum does not match");
	uint64_t at = infoOffset;
	uint64_t tableEnd = end - 8;
	const std::string separator(8, '\xff');
	// A section without resources has a table of the separator alone.
	if (count == 0 && infoSize == 16 &&
	    section.compare(infoOffset, 8, separator) == 0)
		at = tableEnd;
	while (at < tableEnd) {
		if (!r.has(at, 4) || at + 4 > tableEnd)
			return fail(error, "truncated info table");
		uint32_t type = r.u32(at);
		at += 4;
		for (;;) {
			// The fixed part of an info: id 4, index 4, name size 2.
			if (at + 10 > tableEnd)
				return fail(error, "truncated info table");
			int32_t id = int32_t(r.u32(at));
			uint32_t index = r.u32(at + 4);
			uint16_t nameSize = r.u16(at + 8);
			at += 10;
			if (at + nameSize > tableEnd)
				return fail(error, "truncated info table");
			if (index < 1 || index > count)
				return fail(error, "info names a missing resource");
			// With the check after the loop, this makes infos and index entries match one to one.
			if (named[index - 1])
				return fail(error, "two infos for one resource");
			named[index - 1] = true;
			resource& res = found[index - 1];
			res.type = type;
			res.id = id;
			res.name = section.substr(at, nameSize);
			// Drops the one closing NUL that the stored size counts; a name stored without it is
			// taken as it is.
			if (!res.name.empty() && res.name.back() == '\0')
				res.name.pop_back();
			at += nameSize;
			// Eight 0xff bytes cannot be a valid info, since its index would be 0xffffffff, far
			// above the count. A last block without its separator runs on to the size check above
			// and fails there.
			if (at + 8 <= tableEnd && section.compare(at, 8, separator) == 0) {
				at += 8;
				break;
			}
		}
	}
	for (uint32_t i = 0; i < count; i++)
		if (!named[i])
			return fail(error, "resource without an info");
	*resources = std::move(found);
	return true;
}

// Takes the first section with this name. Since it goes through find_resource_place, a file with
// any segment or section out of bounds fails here too, even when the named section is sound.
bool read_elf_section(const std::string& file, const std::string& name,
                      std::string* content, std::string* error)
{
	resource_place place;
	if (!find_resource_place(file, &place, error))
		return false;
	if (!place.elf)
		return fail(error, "not an ELF file");
	reader r{file, place.little};
	elf_header h;
	if (!read_elf_header(r, &h, error))
		return false;
	if (h.shoff == 0 || h.shstrndx >= h.shnum)
		return fail(error, "no ELF section names");
	elf_section names = section_at(r, h, h.shstrndx);
	if (!r.has(names.offset, names.size))
		return fail(error, "ELF section names outside the file");
	for (uint32_t i = 0; i < h.shnum; i++) {
		elf_section s = section_at(r, h, i);
		// A name offset outside the name table only rules out that section, not the file.
		if (s.name >= names.size)
			continue;
		const char* text = file.c_str() + names.offset + s.name;
		size_t room = names.size - s.name;
		// strnlen stops at the end of the name table, so a name without a NUL is not read past it.
		// Comparing lengths first keeps ".text" from matching ".text.hot".
		if (strnlen(text, room) == name.size() &&
		    name.compare(0, name.size(), text, name.size()) == 0) {
			// Type 8 is SHT_NOBITS, which has no bytes in the file. A section of size 0 is no
			// failure: it gives empty content.
			if (s.type == 8 || !r.has(s.offset, s.size))
				return fail(error, "ELF section without content");
			*content = file.substr(s.offset, s.size);
			return true;
		}
	}
	*error = "no ELF section " + name;
	return false;
}
