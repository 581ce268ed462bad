#include <Message.h>

#include <string.h>

#include <new>
#include <string>

#include <Entry.h>
#include <String.h>

#include "message_body.h"
#include "message_flat.h"
#include "message_print.h"
#include "tool_support.h"

using BPrivate::MessageBody;
using BPrivate::MessageField;

BMessage::BMessage() : what(0), fBody(new MessageBody) {}

BMessage::BMessage(uint32 what) : what(what), fBody(new MessageBody) {}

BMessage::BMessage(const BMessage& message)
    : what(message.what), fBody(new MessageBody(*message.fBody))
{
}

BMessage::~BMessage()
{
	delete fBody;
}

BMessage& BMessage::operator=(const BMessage& message)
{
	if (this != &message) {
		*fBody = *message.fBody;
		what = message.what;
	}
	return *this;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound,
                           int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const MessageField* field = fBody->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = field->Count();
	return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound,
                           bool* fixedSize) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const MessageField* field = fBody->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (fixedSize != NULL)
		*fixedSize = field->fixedSize;
	return B_OK;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index,
                           char** nameFound, type_code* typeFound,
                           int32* countFound) const
{
	bool anyOfType = false;
	for (const MessageField& field : fBody->Fields()) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		anyOfType = true;
		if (index-- != 0)
			continue;
		// The platform hands out the name as a non-const pointer; it
		// stays owned by the message and must not be changed.
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = field.Count();
		return B_OK;
	}
	return anyOfType ? B_BAD_INDEX : B_BAD_TYPE;
}

int32 BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return (int32)fBody->CountFields();
	int32 count = 0;
	for (const MessageField& field : fBody->Fields())
		count += field.type == type ? 1 : 0;
	return count;
}

bool BMessage::IsEmpty() const
{
	return fBody->CountFields() == 0;
}

// The form, one line each:
//	BMessage(0x00000000) {
//		NAME (TYPE, N value[s])
//			[INDEX] VALUE
//	}
// NAME is printed byte for byte. TYPE is the type code as its four
// characters when they are printable, else 0x%08x. VALUE by type:
//	CSTR, MIME, MIMS, TEXT	"TEXT" up to the first NUL, byte for byte;
//		followed by " (N bytes)" when the value is not exactly that text
//		and its NUL
//	RREF	the entry's path ("/boot/..." inside the boot volume); an empty
//		ref as (empty ref); one without a path as (ref DEV, DIR, "NAME")
//	any other	N bytes: 01 02 ... (at most 16 bytes in hex, then " ..."),
//		or "1 byte: 01"; no data gives "0 bytes"
void BMessage::PrintToStream() const
{
	BPrivate::print_message(*this, NULL);
}

status_t BMessage::MakeEmpty()
{
	fBody->MakeEmpty();
	return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data,
                           ssize_t numBytes, bool isFixedSize, int32 count)
{
	(void)count; // only a hint of how many values will follow
	if (name == NULL || data == NULL || numBytes < 0 || strlen(name) > 255)
		return B_BAD_VALUE;
	if (type == B_REF_TYPE) {
		// Ref data is the flattened form of a ref: its absolute host path
		// text, the one Flatten writes, so "/boot/x" is the host's own.
		entry_ref ref;
		const char* text = (const char*)data;
		if (numBytes < 2 || text[0] != '/' ||
		    strnlen(text, numBytes) != (size_t)numBytes - 1)
			return B_BAD_VALUE;
		status_t status = BPrivate::get_ref_for_host_path(text, &ref);
		if (status != B_OK)
			return status;
		return AddRef(name, &ref);
	}

	// A string value ends in its NUL: FindString hands it out as C text.
	if (type == B_STRING_TYPE &&
	    (numBytes == 0 || ((const char*)data)[numBytes - 1] != '\0'))
		return B_BAD_VALUE;

	MessageField* field = fBody->Find(name);
	bool created = field == NULL;
	if (created) {
		// A fixed-size value of no bytes has no flattened form.
		if (isFixedSize && numBytes == 0)
			return B_BAD_VALUE;
		field = fBody->AddField(name, type, isFixedSize);
		if (field == NULL)
			return B_NO_MEMORY;
	} else if (field->type != type) {
		return B_BAD_TYPE;
	}
	status_t status = field->AppendValue(data, numBytes);
	if (status != B_OK && created)
		fBody->RemoveField(name);
	return status;
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1,
	               false);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (name == NULL || ref == NULL || strlen(name) > 255)
		return B_BAD_VALUE;
	MessageField* field = fBody->Find(name);
	bool created = field == NULL;
	if (created) {
		field = fBody->AddField(name, B_REF_TYPE, false);
		if (field == NULL)
			return B_NO_MEMORY;
	} else if (field->type != B_REF_TYPE) {
		return B_BAD_TYPE;
	}
	try {
		field->refs.push_back(*ref);
	} catch (const std::bad_alloc&) {
		if (created)
			fBody->RemoveField(name);
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, int32 index,
                            const void** data, ssize_t* numBytes) const
{
	if (name == NULL || data == NULL)
		return B_BAD_VALUE;
	const MessageField* field = fBody->Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	if (field->type == B_REF_TYPE) {
		// Refs are kept as entry_refs: the data is the ref itself.
		*data = &field->refs[index];
		if (numBytes != NULL)
			*numBytes = sizeof(entry_ref);
		return B_OK;
	}
	size_t size;
	*data = field->ValueAt(index, &size);
	if (numBytes != NULL)
		*numBytes = (ssize_t)size;
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index,
                              const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, NULL);
	if (status != B_OK)
		return status;
	// Every variable-size value is kept with a NUL after it, so the text
	// ends at the value's first NUL at the latest.
	*string = (const char*)data;
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index,
                              BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK)
		string->SetTo(text);
	return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const void* data;
	status_t status = FindData(name, B_REF_TYPE, index, &data, NULL);
	if (status != B_OK)
		return status;
	// A copy that reports running out of memory rather than throwing.
	const entry_ref* found = (const entry_ref*)data;
	return ref->set(found->device, found->directory, found->name);
}

ssize_t BMessage::FlattenedSize() const
{
	std::string flat;
	status_t status = BPrivate::flatten_message(what, *fBody, &flat);
	return status == B_OK ? (ssize_t)flat.size() : (ssize_t)status;
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL || size < 0)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = BPrivate::flatten_message(what, *fBody, &flat);
	if (status != B_OK)
		return status;
	if ((size_t)size < flat.size())
		return B_NO_MEMORY;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (buffer == NULL || size < 0) {
		MakeEmpty();
		return B_BAD_VALUE;
	}
	status_t status = BPrivate::unflatten_message(buffer, size, &what, fBody);
	if (status != B_OK) {
		MakeEmpty();
		what = 0;
	}
	return status;
}
