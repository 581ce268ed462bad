/*
 * Turns the texts an ELF image carries in its own section into a set of resources, and writes them
 * at the image's end. attach_app_resources reads the whole file, finds the place and byte order,
 * and has app_resources build the list that is then packed into one section. The byte order found
 * there is passed down to everything that writes a number. The file is opened for writing only
 * after all checks have passed and the new section is complete in memory, so a rejected file stays
 * untouched.
 */
#include "app_resource_set.h"

#include "r5_checksum.h"

#include <Message.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

// The layout the deliverables' sources use for their texts.
#include <app_resources.h>

namespace
{

// Overwrites four bytes that must already exist in out. The value 1 becomes 01 00 00 00 when
// little, 00 00 00 01 otherwise.
void put32(std::string& out, size_t offset, uint32_t value, bool little)
{
	for (int i = 0; i < 4; i++)
		out[offset + i] = char(value >> 8 * (little ? i : 3 - i) & 0xff);
}

// A version_info record: major, middle, minor, variety, internal, then the
// short and long info, zero-filled.
std::string version_info(uint32_t major, uint32_t middle, uint32_t minor,
                         uint32_t variety, uint32_t internal,
                         const char* shortInfo, const char* longInfo,
                         bool little)
{
	std::string out(kVersionInfoSize, '\0');
	put32(out, 0x00, major, little);
	put32(out, 0x04, middle, little);
	put32(out, 0x08, minor, little);
	put32(out, 0x0c, variety, little);
	put32(out, 0x10, internal, little);
	// The long text starts 64 bytes after the short one, so stopping at 63 characters leaves a
	// zero to end it; the limit of 255 keeps one for the long text likewise.
	memcpy(&out[0x14], shortInfo, strnlen(shortInfo, 63));
	memcpy(&out[0x54], longInfo, strnlen(longInfo, 255));
	return out;
}

// Reads at most max - 1 characters, so a field without a terminator is cut by one and still ends
// in NUL. max must be at least 1.
std::string with_nul(const char* text, size_t max)
{
	return std::string(text, strnlen(text, max - 1)) + '\0';
}

// Call it straight after the failure, before anything else can change errno. It returns false so
// that a caller can report and return in one statement.
bool fail_errno(std::string* error, const char* what)
{
	*error = std::string(what) + ": " + strerror(errno);
	return false;
}

} // namespace

std::string empty_flat_message(bool little)
{
	// The layer's own flattening, which is little-endian. A big-endian
	// image turns the header's words (magic, size, what) and sums them
	// again, as the checksum is taken over the bytes.
	BMessage empty;
	std::string out(empty.FlattenedSize(), '\0');
	empty.Flatten(&out[0], out.size());
	if (!little) {
		// Turn the words first: the sum covers the 9 bytes from offset 8, which include two of
		// them. The checksum at offset 4 is computed anew, not reversed, because its value changes
		// with those bytes.
		for (size_t at : {0, 8, 12})
			std::reverse(out.begin() + at, out.begin() + at + 4);
		put32(out, 4, BPrivate::r5_checksum(out.data() + 8, 9), little);
	}
	return out;
}

std::vector<resource> app_resources(const app_resource_texts& texts,
                                    bool little)
{
	std::string version =
	    version_info(0, 0, 1, 0, 0, texts.short_info, texts.long_info, little) +
	    version_info(0, 0, 0, 0, 0, "", "", little);
	std::string flags(4, '\0');
	put32(flags, 0, 0, little);
	// The explicit length 35 is the 34 characters of the type plus its NUL, which std::string
	// would otherwise leave out.
	return {
	    {'MSGG', 1, "BEOS:FILE_TYPES", empty_flat_message(little)},
	    {'MIMS', 1, "BEOS:APP_SIG",
	     with_nul(texts.signature, sizeof texts.signature)},
	    {'MIMS', 2, "BEOS:TYPE",
	     std::string("application/x-vnd.Be-elfexecutable", 35)},
	    {'APPV', 1, "BEOS:APP_VERSION", version},
	    {'APPF', 1, "BEOS:APP_FLAGS", flags},
	};
}

bool attach_app_resources(const std::string& path, std::string* error)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return fail_errno(error, "cannot read");
	std::ostringstream content;
	content << in.rdbuf();
	std::string file = content.str();

	resource_place place;
	if (!find_resource_place(file, &place, error))
		return false;
	if (!place.elf) {
		*error = "not an ELF file";
		return false;
	}
	std::string raw;
	if (!read_elf_section(file, ".typeclip.rsrc", &raw, error))
		return false;
	// A longer section is accepted, as only its leading bytes are copied.
	if (raw.size() < sizeof(app_resource_texts)) {
		*error = "section .typeclip.rsrc is too small";
		return false;
	}
	app_resource_texts texts;
	memcpy(&texts, raw.data(), sizeof texts);
	if (strnlen(texts.signature, sizeof texts.signature) == 0) {
		*error = "section .typeclip.rsrc holds no signature";
		return false;
	}
	std::string section = build_resource_section(
	    app_resources(texts, place.little), place.little);

	// Rewrite in place: the image keeps its inode, its mode and its
	// attributes; everything from R on is the new section.
	int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return fail_errno(error, "cannot write");
	// Two cuts, because start may lie past elf_end. With an end of 1000 and a start of 1024, the
	// first drops all old bytes after the image and the second grows the file again, so the gap of
	// 24 reads as zeros.
	bool ok =
	    ftruncate(fd, place.elf_end) == 0 && ftruncate(fd, place.start) == 0;
	size_t done = 0;
	// pwrite may take only part of the data, so each round continues at done. An interrupted call
	// is repeated; a result of zero counts as failure, which keeps the loop from spinning.
	while (ok && done < section.size()) {
		ssize_t n = pwrite(fd, section.data() + done, section.size() - done,
		                   place.start + done);
		if (n < 0 && errno == EINTR)
			continue;
		ok = n > 0;
		if (ok)
			done += n;
	}
	if (!ok) {
		fail_errno(error, "cannot write");
		close(fd);
		return false;
	}
	// A delayed write error may surface only at close, so its result counts too.
	if (close(fd) != 0)
		return fail_errno(error, "cannot write");
	return true;
}
