/*
 * Keeps a message's fields in a vector, in the order they were added, beside a hash index from
 * name to position that AddField, RemoveField and MakeEmpty update with it. A field holds its
 * values as refs or as packed bytes, which Count and ValueAt measure by itemSize or by ends.
 * Adding or removing a field can move the others, so a pointer from Find or AddField must not be
 * kept across either.
 */
#include "message_body.h"

#include <cstring>
#include <new>

namespace BPrivate
{

int32 MessageField::Count() const
{
	if (type == B_REF_TYPE)
		return (int32)refs.size();
	if (fixedSize)
		return itemSize == 0 ? 0 : (int32)(bytes.size() / itemSize);
	return (int32)ends.size();
}

const char* MessageField::ValueAt(int32 index, size_t* size) const
{
	if (fixedSize) {
		*size = itemSize;
		return bytes.data() + itemSize * index;
	}
	// Step over the NUL of the value before. "ab" and "c" are stored with ends 2 and 4, so value 1
	// starts at 3 and has size 1.
	size_t start = index == 0 ? 0 : ends[index - 1] + 1;
	*size = ends[index] - start;
	return bytes.data() + start;
}

status_t MessageField::AppendValue(const void* data, size_t size)
{
	try {
		if (fixedSize) {
			if (bytes.empty())
				itemSize = size;
			else if (size != itemSize)
				return B_BAD_VALUE;
			bytes.insert(bytes.end(), (const char*)data,
			             (const char*)data + size);
		} else {
			bytes.insert(bytes.end(), (const char*)data,
			             (const char*)data + size);
			ends.push_back(bytes.size());
			bytes.push_back('\0');
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

namespace
{

// Up to this many fields, comparing their names costs less than hashing
// the one asked for; a message holds one or two, mostly.
const size_t kScannedFields = 8;

} // namespace

MessageField* MessageBody::Find(const char* name)
{
	return const_cast<MessageField*>(
	    static_cast<const MessageBody*>(this)->Find(name));
}

const MessageField* MessageBody::Find(const char* name) const
{
	if (fFields.size() <= kScannedFields) {
		for (const MessageField& field : fFields) {
			if (strcmp(field.name.c_str(), name) == 0)
				return &field;
		}
		return NULL;
	}
	auto found = fIndex.find(name);
	return found == fIndex.end() ? NULL : &fFields[found->second];
}

MessageField* MessageBody::AddField(const std::string& name, type_code type,
                                    bool fixedSize)
{
	try {
		MessageField& field = fFields.emplace_back();
		field.type = type;
		// Refs are kept as refs whatever the caller said of their size.
		field.fixedSize = type == B_REF_TYPE ? false : fixedSize;
		field.name = name;
		fIndex.emplace(name, fFields.size() - 1);
		return &field;
	} catch (const std::bad_alloc&) {
		// A field more than the index has means the index insertion failed, so the new field is
		// taken back; when emplace_back itself threw, the sizes agree.
		if (!fFields.empty() && fIndex.size() < fFields.size())
			fFields.pop_back();
		return NULL;
	}
}

bool MessageBody::RemoveField(const std::string& name)
{
	auto found = fIndex.find(name);
	if (found == fIndex.end())
		return false;
	size_t position = found->second;
	fIndex.erase(found);
	fFields.erase(fFields.begin() + position);
	// The fields behind the erased one moved down by one: with position 1 gone, 2 becomes 1.
	for (auto& entry : fIndex) {
		if (entry.second > position)
			entry.second--;
	}
	return true;
}

void MessageBody::MakeEmpty()
{
	fFields.clear();
	fIndex.clear();
}

} // namespace BPrivate
