/*
 * Turns one run's header and records into bytes and reads such bytes back. The body encoders fill
 * a string that append_history_record then frames with its length, kind and CRC; the header is
 * framed in one go. Reading checks a block's CRC before field_reader takes the block apart, and
 * what does not fit ends in B_BAD_DATA through damaged. Nothing in the bytes names a field, so
 * encoders and reader must keep the same order and widths.
 */
#include "type_history_format.h"

#include <string.h>

#include "crc32.h"

namespace BPrivate
{

namespace
{

// Shifting gives the same order on any host: 258 in 2 bytes becomes 02 01. Bits above the given
// width are dropped, so the value must fit it.
void put(std::string* out, uint64 value, int bytes)
{
	char little[8];
	for (int i = 0; i < 8; i++)
		little[i] = (char)(value >> (8 * i));
	out->append(little, (size_t)bytes);
}

void put_text(std::string* out, const void* data, size_t size, int lengthBytes)
{
	put(out, size, lengthBytes);
	out->append((const char*)data, size);
}

// Reads the fields of a record or header in order; any read past the end
// leaves it failed.
class field_reader
{
public:
	// Borrows data without copying, so the bytes must outlive the reader.
	field_reader(const char* data, size_t size) : fData(data), fLeft(size) {}

	bool Failed() const
	{
		return fFailed;
	}
	size_t Left() const
	{
		return fLeft;
	}

	// Gives 0 once the reader has failed, so a caller can read a whole row of fields and ask
	// Failed() once at the end.
	uint64 Number(int bytes)
	{
		if (!_Take(bytes))
			return 0;
		uint64 value = 0;
		// _Take has already moved fData past the field, hence the negative offsets. It goes from
		// the highest byte down: 02 01 gives 1, then 1 * 256 + 2 = 258.
		for (int i = bytes - 1; i >= 0; i--)
			value = value << 8 | (uint8)fData[i - bytes];
		return value;
	}

	std::string Text(int lengthBytes)
	{
		size_t length = (size_t)Number(lengthBytes);
		// The length comes from the file, so it is held against what is left before any byte is
		// copied.
		if (fFailed || length > fLeft) {
			fFailed = true;
			return "";
		}
		std::string text(fData, length);
		_Take(length);
		return text;
	}

	std::string Rest()
	{
		std::string text(fData, fLeft);
		_Take(fLeft);
		return text;
	}

	// A type: u8 0 for none, or 1 and the text.
	history_type Type()
	{
		history_type type;
		uint8 has = (uint8)Number(1);
		if (has > 1)
			fFailed = true;
		type.has = has == 1;
		if (type.has)
			type.value = Text(4);
		return type;
	}

private:
	// A failure sticks and moves nothing, so later fields are not read from a wrong place.
	bool _Take(size_t bytes)
	{
		if (fFailed || bytes > fLeft) {
			fFailed = true;
			return false;
		}
		fData += bytes;
		fLeft -= bytes;
		return true;
	}

	const char* fData;
	size_t fLeft;
	bool fFailed = false;
};

status_t damaged(std::string* problem, const std::string& what)
{
	*problem = "damaged (" + what + ")";
	return B_BAD_DATA;
}

} // namespace

std::string encode_history_header(const history_header& header)
{
	std::string body;
	put(&body, (uint64)header.time, 8);
	put(&body, header.user, 4);
	put(&body, header.flags, 4);
	put_text(&body, header.tool.data(), header.tool.size(), 4);
	put_text(&body, header.folder.data(), header.folder.size(), 4);
	put(&body, header.hasValue ? 1 : 0, 1);
	if (header.hasValue)
		put_text(&body, header.value.data(), header.value.size(), 4);

	// The size is passed because the magic has no terminating zero.
	std::string out(kHistoryMagic, sizeof kHistoryMagic);
	// The CRC starts at offset 4, after the magic, and so covers version and length too.
	size_t checked = out.size();
	put(&out, kHistoryVersion, 4);
	put(&out, body.size(), 4);
	out += body;
	put(&out, crc32_of(out.data() + checked, out.size() - checked), 4);
	return out;
}

void append_history_record(std::string* out, uint8 kind,
                           const std::string& body)
{
	// The length counts the kind byte but neither itself nor the CRC: a 5-byte body gives 6, and
	// the record takes 14 bytes.
	put(out, body.size() + 1, 4);
	size_t checked = out->size();
	out->push_back((char)kind);
	*out += body;
	put(out, crc32_of(out->data() + checked, out->size() - checked), 4);
}

void encode_folder_body(uint32 index, const history_folder& folder,
                        std::string* out)
{
	std::string& body = *out;
	body.clear();
	put(&body, index, 4);
	put(&body, folder.device, 8);
	put(&body, folder.inode, 8);
	// The path carries no length of its own; it runs to the end of the body and so must stay last.
	body += folder.path;
}

void encode_file_body(uint32 folder, const file_identity& identity,
                      const char* name, const std::string* old,
                      const void* value, size_t size, bool sameAsRun,
                      std::string* out)
{
	std::string& body = *out;
	body.clear();
	put(&body, folder, 4);
	put(&body, identity.device, 8);
	put(&body, identity.inode, 8);
	put(&body, identity.kind, 1);
	put(&body, identity.first, 8);
	put(&body, identity.second, 8);
	put_text(&body, name, strlen(name), 2);
	put(&body, old != NULL ? 1 : 0, 1);
	if (old != NULL)
		put_text(&body, old->data(), old->size(), 4);
	// NULL decides first, whatever sameAsRun says. An empty type that is not the run's own needs a
	// non-NULL value with size 0, or it is recorded as none.
	if (value == NULL) {
		put(&body, 0, 1);
	} else if (sameAsRun) {
		put(&body, 1, 1);
	} else {
		put(&body, 2, 1);
		put_text(&body, value, size, 4);
	}
}

// The contents must come in empty, as folder indexes are checked against the folders already
// there. They are filled along the way, so after a failure they may hold part of the file.
status_t read_history(const char* data, size_t size, history_contents* out,
                      std::string* problem)
{
	// A header that was never finished: the run changed nothing.
	if (size < sizeof kHistoryMagic ||
	    memcmp(data, "\0\0\0\0", sizeof kHistoryMagic) == 0)
		return B_ENTRY_NOT_FOUND;
	if (memcmp(data, kHistoryMagic, sizeof kHistoryMagic) != 0)
		return damaged(problem, "not a history file");
	field_reader start(data + 4, size - 4);
	uint32 version = (uint32)start.Number(4);
	if (start.Failed())
		return damaged(problem, "its header is cut short");
	// Checked before the length and CRC, as a newer layout may place those differently.
	if (version > kHistoryVersion) {
		*problem = "written by a newer version of typeclip (history "
		           "version " +
		           std::to_string(version) + ")";
		return B_NOT_SUPPORTED;
	}
	if (version != kHistoryVersion)
		return damaged(problem, "unknown version " + std::to_string(version));
	size_t length = (size_t)start.Number(4);
	// Comparing length first keeps the subtraction from wrapping; the 4 is the room of the CRC.
	if (start.Failed() || length > start.Left() || start.Left() - length < 4)
		return damaged(problem, "its header is cut short");
	// The body starts after magic, version and length, 4 bytes each.
	const char* body = data + 12;
	field_reader crc(body + length, 4);
	// The 8 are the version and length fields, which the CRC covers along with the body.
	if (crc32_of(data + 4, 8 + length) != (uint32)crc.Number(4))
		return damaged(problem, "its header's checksum does not match");

	field_reader header(body, length);
	history_header& h = out->header;
	h.time = (int64)header.Number(8);
	h.user = (uint32)header.Number(4);
	h.flags = (uint32)header.Number(4);
	h.tool = header.Text(4);
	h.folder = header.Text(4);
	history_type value = header.Type();
	h.hasValue = value.has;
	h.value = value.value;
	// Bytes left over count as damage too, even though the CRC matched.
	if (header.Failed() || header.Left() != 0)
		return damaged(problem, "its header does not add up");

	// With a 25-byte body the first record starts at 12 + 25 + 4 = 41.
	size_t at = 12 + length + 4;
	while (at < size) {
		if (size - at < 4)
			break; // the zeros of a file not truncated
		field_reader frame(data + at, 4);
		size_t recordLength = (size_t)frame.Number(4);
		if (recordLength == 0)
			break;
		// Written as subtractions in this order so that a huge length cannot wrap round the check.
		if (recordLength > size - at - 4 || size - at - 4 - recordLength < 4)
			return damaged(problem, "a record is cut short");
		const char* record = data + at + 4;
		field_reader check(record + recordLength, 4);
		if (crc32_of(record, recordLength) != (uint32)check.Number(4))
			return damaged(problem, "a record's checksum does not match");
		// The length is at least 1 here, so the kind byte exists and the subtraction cannot wrap.
		field_reader fields(record + 1, recordLength - 1);
		switch ((uint8)record[0]) {
		case kFolderRecord: {
			uint32 index = (uint32)fields.Number(4);
			history_folder folder;
			folder.device = fields.Number(8);
			folder.inode = fields.Number(8);
			folder.path = fields.Rest();
			// The index must be the folder's place in the list: the first is 0, the next 1. File
			// records rely on this to find their folder.
			if (fields.Failed() || index != out->folders.size() ||
			    folder.path.empty() || folder.path[0] != '/')
				return damaged(problem, "a folder record does not add up");
			out->folders.push_back(std::move(folder));
			break;
		}
		case kFileRecord: {
			history_file file;
			file.folder = (uint32)fields.Number(4);
			file.identity.device = fields.Number(8);
			file.identity.inode = fields.Number(8);
			file.identity.kind = (uint32)fields.Number(1);
			file.identity.first = fields.Number(8);
			file.identity.second = fields.Number(8);
			file.name = fields.Text(2);
			file.old = fields.Type();
			file.newKind = (uint8)fields.Number(1);
			if (file.newKind == 2)
				file.newValue = fields.Text(4);
			// A file's folder must have been recorded before it, and the new kind 1 needs a value
			// in the header. The name must be a single path component, since it is later joined to
			// the folder's path.
			if (fields.Failed() || fields.Left() != 0 || file.newKind > 2 ||
			    (file.newKind == 1 && !h.hasValue) ||
			    file.folder >= out->folders.size() || file.name.empty() ||
			    file.name.find('/') != std::string::npos || file.name == "." ||
			    file.name == "..")
				return damaged(problem, "a file record does not add up");
			out->files.push_back(std::move(file));
			break;
		}
		case kEndRecord:
			out->finished = true;
			break;
		default:
			return damaged(problem, "a record of an unknown kind");
		}
		at += 4 + recordLength + 4;
	}
	// Reached without an end record as well; finished then stays false and the records read so far
	// are kept.
	return B_OK;
}

} // namespace BPrivate
