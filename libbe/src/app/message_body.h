// The fields of a BMessage and their values, kept so that every value is
// reached in constant time by field name and index. The app kit's message
// module owns it: BMessage holds one, the flattening reads and fills it.
#ifndef LIBBE_MESSAGE_BODY_H
#define LIBBE_MESSAGE_BODY_H

#include <string>
#include <unordered_map>
#include <vector>

#include <Entry.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

namespace BPrivate
{

// One named field: values of one type, in the order they were added.
struct MessageField {
	std::string name;
	type_code type = 0;
	bool fixedSize = true;

	// B_REF_TYPE values are the refs themselves, so a field of a million
	// refs costs a million entry_refs and nothing more.
	std::vector<entry_ref> refs;

	// Every other type: the values' bytes back to back. A fixed-size field
	// holds values of itemSize bytes each. A variable-size field ends each
	// value with a NUL of its own, not counted in the value, so that a
	// string value reads as a C string even when it came without one;
	// ends[i] is the offset of the NUL after value i.
	std::vector<char> bytes;
	size_t itemSize = 0;
	std::vector<size_t> ends;

	int32 Count() const;
	// The bytes of the index-th value (not a ref); index must be valid.
	const char* ValueAt(int32 index, size_t* size) const;
	// Append a value of size bytes (not a ref). B_OK; B_BAD_VALUE when a
	// fixed-size field gets a value of another size; B_NO_MEMORY.
	status_t AppendValue(const void* data, size_t size);
};

class MessageBody
{
public:
	// The field name, or NULL.
	MessageField* Find(const char* name);
	const MessageField* Find(const char* name) const;
	// A new empty field at the end, or NULL when memory runs out. The name
	// must not be in use.
	MessageField* AddField(const std::string& name, type_code type,
	                       bool fixedSize);
	// Remove the field name; false when there is none.
	bool RemoveField(const std::string& name);
	void MakeEmpty();

	const std::vector<MessageField>& Fields() const
	{
		return fFields;
	}
	size_t CountFields() const
	{
		return fFields.size();
	}

private:
	std::vector<MessageField> fFields; // in the order they were added
	std::unordered_map<std::string, size_t> fIndex; // name -> position
};

} // namespace BPrivate

#endif
