#include "message_flat.h"

#include <string.h>

#include <new>

#include <Entry.h>
#include <TypeConstants.h>

#include "entry_folder.h"
#include "message_body.h"
#include "pinned_entry.h"
#include "r5_checksum.h"

namespace BPrivate
{

namespace
{

const uint32 kMagic = 'FOB1';
const size_t kHeaderSize = 17; // magic, checksum, size, what, flags

// Header flags
const uint8 kHeaderValid = 0x01;
const uint8 kHeaderHasTarget = 0x02;
const uint8 kHeaderHasReply = 0x04;

// Field flags
const uint8 kFieldValid = 0x01;
const uint8 kFieldMiniData = 0x02;
const uint8 kFieldFixedSize = 0x04;
const uint8 kFieldSingleItem = 0x08;

void put_u32(std::string* out, uint32 value)
{
	char bytes[4] = {(char)value, (char)(value >> 8), (char)(value >> 16),
	                 (char)(value >> 24)};
	out->append(bytes, 4);
}

void put_u8(std::string* out, uint8 value)
{
	out->push_back((char)value);
}

// The text a ref is flattened as.
status_t ref_text(const entry_ref& ref, std::string* text)
{
	if (ref.name == NULL) {
		text->clear();
		return B_OK;
	}
	return ref_host_path(ref, text);
}

// Append one variable-size item: its length, its bytes, zero padding up to
// a multiple of 8 of 4 + length.
void put_item(std::string* out, const char* data, size_t size)
{
	put_u32(out, (uint32)size);
	out->append(data, size);
	out->append((8 - (4 + size) % 8) % 8, '\0');
}

status_t flatten_field_data(const MessageField& field, std::string* data)
{
	if (field.type == B_REF_TYPE) {
		std::string text;
		for (const entry_ref& ref : field.refs) {
			status_t status = ref_text(ref, &text);
			if (status != B_OK)
				return status;
			if (text.size() >= (size_t)INT32_MAX)
				return B_BAD_VALUE;
			put_item(data, text.c_str(), text.size() + 1);
		}
	} else if (field.fixedSize) {
		data->append(field.bytes.data(), field.bytes.size());
	} else {
		for (int32 i = 0; i < field.Count(); i++) {
			size_t size;
			const char* value = field.ValueAt(i, &size);
			if (size >= (size_t)INT32_MAX)
				return B_BAD_VALUE;
			put_item(data, value, size);
		}
	}
	return data->size() <= (size_t)INT32_MAX ? B_OK : B_BAD_VALUE;
}

// Reads the flattened bytes, little-endian, never past the end: every
// read that does not fit fails.
class Reader
{
public:
	Reader(const uint8* data, size_t size)
	    : fData(data), fSize(size), fPosition(0)
	{
	}

	size_t Position() const
	{
		return fPosition;
	}
	size_t Remaining() const
	{
		return fSize - fPosition;
	}
	const uint8* Here() const
	{
		return fData + fPosition;
	}

	bool Skip(size_t count)
	{
		if (count > Remaining())
			return false;
		fPosition += count;
		return true;
	}

	bool ReadU8(uint8* value)
	{
		if (Remaining() < 1)
			return false;
		*value = fData[fPosition++];
		return true;
	}

	bool ReadU32(uint32* value)
	{
		if (Remaining() < 4)
			return false;
		*value = (uint32)fData[fPosition] | (uint32)fData[fPosition + 1] << 8 |
		         (uint32)fData[fPosition + 2] << 16 |
		         (uint32)fData[fPosition + 3] << 24;
		fPosition += 4;
		return true;
	}

	bool ReadI32(int32* value)
	{
		uint32 raw;
		if (!ReadU32(&raw))
			return false;
		*value = (int32)raw;
		return true;
	}

private:
	const uint8* fData;
	size_t fSize;
	size_t fPosition;
};

// Read one ref item: an empty text is an empty ref, any other must be an
// absolute path. A path whose folder is gone reads as an empty ref: the
// data is sound, the entry is just no longer there.
status_t read_ref(const char* value, size_t size, MessageField* field)
{
	if (size == 0 || value[size - 1] != '\0' || strlen(value) != size - 1)
		return B_BAD_DATA;
	if (size > 1 && value[0] != '/')
		return B_BAD_DATA;
	try {
		entry_ref& ref = field->refs.emplace_back();
		if (size > 1 && ref_for_host_path(value, &ref) != B_OK)
			ref = entry_ref();
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// A field's header as the flattened form gives it, before its data.
struct field_header {
	uint8 flags;
	uint32 type;
	int32 count;
	int32 dataSize;
	std::string name;
};

// Read the header of the next field. B_OK; B_BAD_DATA; or, at the
// terminator, B_ENTRY_NOT_FOUND.
status_t read_field_header(Reader& reader, field_header* header)
{
	if (!reader.ReadU8(&header->flags))
		return B_BAD_DATA;
	if ((header->flags & kFieldValid) == 0)
		return B_ENTRY_NOT_FOUND;
	if (!reader.ReadU32(&header->type))
		return B_BAD_DATA;
	bool single = (header->flags & kFieldSingleItem) != 0;
	if ((header->flags & kFieldMiniData) != 0) {
		uint8 small;
		if (single)
			header->count = 1;
		else if (reader.ReadU8(&small))
			header->count = small;
		else
			return B_BAD_DATA;
		if (!reader.ReadU8(&small))
			return B_BAD_DATA;
		header->dataSize = small;
	} else {
		if (single)
			header->count = 1;
		else if (!reader.ReadI32(&header->count))
			return B_BAD_DATA;
		if (!reader.ReadI32(&header->dataSize))
			return B_BAD_DATA;
	}
	uint8 nameLength;
	if (!reader.ReadU8(&nameLength) || nameLength > reader.Remaining())
		return B_BAD_DATA;
	try {
		header->name.assign((const char*)reader.Here(), nameLength);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	reader.Skip(nameLength);
	return B_OK;
}

// Whether the field's header and data (dataSize bytes at data) are sound
// for a message that holds body so far.
bool field_is_sound(const field_header& header, const char* data,
                    const MessageBody& body)
{
	// Names are C strings to every caller: one with a NUL inside would
	// stand for another field's name; and a name appears once in a message.
	if (header.name.find('\0') != std::string::npos ||
	    body.Find(header.name.c_str()) != NULL)
		return false;
	bool fixedSize = (header.flags & kFieldFixedSize) != 0;
	if (fixedSize &&
	    (header.type == B_REF_TYPE || header.dataSize % header.count != 0))
		return false;
	// Every variable-size item takes at least its 4-byte length, so a
	// count that the data cannot hold is refused before anything is
	// reserved for it.
	if (!fixedSize && header.count > header.dataSize / 4)
		return false;
	// A string value from outside must end in its NUL, or FindString
	// would hand out text that runs past it.
	if (fixedSize && header.type == B_STRING_TYPE) {
		size_t itemSize = header.dataSize / header.count;
		for (int32 i = 1; i <= header.count; i++) {
			if (data[i * itemSize - 1] != '\0')
				return false;
		}
	}
	return true;
}

// The items of a variable-size field: each its length, its bytes and the
// padding to 8.
status_t read_variable_items(const field_header& header, const char* data,
                             MessageField* field)
{
	Reader items((const uint8*)data, header.dataSize);
	try {
		if (header.type == B_REF_TYPE)
			field->refs.reserve(header.count);
		else
			field->ends.reserve(header.count);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (int32 i = 0; i < header.count; i++) {
		int32 length;
		if (!items.ReadI32(&length) || length < 0 ||
		    (size_t)length > items.Remaining())
			return B_BAD_DATA;
		const char* value = (const char*)items.Here();
		if (header.type == B_STRING_TYPE &&
		    (length == 0 || value[length - 1] != '\0'))
			return B_BAD_DATA;
		items.Skip(length);
		// Padding: its content means nothing (R5 leaves stale bytes
		// there); the last item's may be cut short.
		size_t padding = (8 - (4 + (size_t)length) % 8) % 8;
		items.Skip(padding < items.Remaining() ? padding : items.Remaining());
		status_t status = header.type == B_REF_TYPE
		                      ? read_ref(value, length, field)
		                      : field->AppendValue(value, length);
		if (status != B_OK)
			return status;
	}
	return items.Remaining() == 0 ? B_OK : B_BAD_DATA;
}

// Every field up to the terminator, into body.
status_t read_fields(Reader& reader, MessageBody* body)
{
	field_header header;
	for (;;) {
		status_t status = read_field_header(reader, &header);
		if (status == B_ENTRY_NOT_FOUND)
			return B_OK; // the terminator
		if (status != B_OK)
			return status;
		if (header.count <= 0 || header.dataSize <= 0 ||
		    (size_t)header.dataSize > reader.Remaining())
			return B_BAD_DATA;
		const char* data = (const char*)reader.Here();
		reader.Skip(header.dataSize);
		if (!field_is_sound(header, data, *body))
			return B_BAD_DATA;

		bool fixedSize = (header.flags & kFieldFixedSize) != 0;
		MessageField* field =
		    body->AddField(header.name, header.type, fixedSize);
		if (field == NULL)
			return B_NO_MEMORY;
		if (!fixedSize) {
			status = read_variable_items(header, data, field);
			if (status != B_OK)
				return status;
			continue;
		}
		try {
			field->itemSize = header.dataSize / header.count;
			field->bytes.assign(data, data + header.dataSize);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
	}
}

} // namespace

status_t flatten_message(uint32 what, const MessageBody& body, std::string* out)
{
	try {
		std::string flat;
		put_u32(&flat, kMagic);
		put_u32(&flat, 0); // checksum, filled in below
		put_u32(&flat, 0); // size, filled in below
		put_u32(&flat, what);
		put_u8(&flat, kHeaderValid);

		std::string data;
		for (const MessageField& field : body.Fields()) {
			data.clear();
			status_t status = flatten_field_data(field, &data);
			if (status != B_OK)
				return status;
			int32 count = field.Count();
			bool mini = count <= 255 && data.size() <= 255;
			uint8 flags = kFieldValid;
			if (mini)
				flags |= kFieldMiniData;
			if (field.fixedSize)
				flags |= kFieldFixedSize;
			if (count == 1)
				flags |= kFieldSingleItem;
			put_u8(&flat, flags);
			put_u32(&flat, field.type);
			if (count != 1) {
				if (mini)
					put_u8(&flat, (uint8)count);
				else
					put_u32(&flat, (uint32)count);
			}
			if (mini)
				put_u8(&flat, (uint8)data.size());
			else
				put_u32(&flat, (uint32)data.size());
			put_u8(&flat, (uint8)field.name.size());
			flat.append(field.name);
			flat.append(data);
			if (flat.size() >= (size_t)INT32_MAX)
				return B_BAD_VALUE;
		}
		put_u8(&flat, 0); // the terminator

		uint32 size = (uint32)flat.size();
		memcpy(&flat[8], &size, 4);
		uint32 checksum = r5_checksum(flat.data() + 8, kHeaderSize - 8);
		memcpy(&flat[4], &checksum, 4);
		*out = std::move(flat);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t unflatten_message(const char* buffer, size_t size, uint32* what,
                           MessageBody* body)
{
	if (size < kHeaderSize + 1)
		return B_BAD_DATA;
	Reader reader((const uint8*)buffer, size);
	uint32 magic, checksum, readWhat;
	int32 flatSize;
	uint8 flags;
	reader.ReadU32(&magic);
	reader.ReadU32(&checksum);
	reader.ReadI32(&flatSize);
	reader.ReadU32(&readWhat);
	reader.ReadU8(&flags);
	if (magic != kMagic || flatSize < (int32)kHeaderSize + 1 ||
	    (size_t)flatSize > size)
		return B_BAD_DATA;

	// From here on nothing past the size the header gives is read.
	reader = Reader((const uint8*)buffer, flatSize);
	reader.Skip(kHeaderSize);
	if ((flags & kHeaderHasTarget) != 0 && !reader.Skip(4))
		return B_BAD_DATA;
	if ((flags & kHeaderHasReply) != 0 && !reader.Skip(16))
		return B_BAD_DATA;
	if (r5_checksum(buffer + 8, reader.Position() - 8) != checksum)
		return B_BAD_DATA;

	MessageBody read;
	status_t status = read_fields(reader, &read);
	if (status != B_OK)
		return status;
	if (reader.Remaining() != 0)
		return B_BAD_DATA; // the terminator must end the message

	*what = readWhat;
	*body = std::move(read);
	return B_OK;
}

} // namespace BPrivate
