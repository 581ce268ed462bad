// BMessage: a command constant and named fields of typed values. The app
// kit's message module owns the fields (message_body.h), their flattened
// form (message_flat.h) and their printed form (message_print.h).
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <SupportDefs.h>
#include <TypeConstants.h>

class BString;
struct entry_ref;

namespace BPrivate
{
class MessageBody;
}

// Fields keep the order in which they were added. Values are looked up by
// field name and index; looking one up takes constant time, so a walk over
// a field of a million entries is linear. Flatten writes, and Unflatten
// reads, the R5 flattened layout ('FOB1') in the little-endian order this
// layer writes (a message of the other order is refused; no store or tool
// here makes one). A B_REF_TYPE value is flattened as its entry's absolute
// host path text with its NUL (an empty ref as the empty text) and read
// back through get_ref_for_path: refs leave a process only as text here.
class BMessage
{
public:
	BMessage();
	BMessage(uint32 what);
	BMessage(const BMessage& message);
	virtual ~BMessage();

	BMessage& operator=(const BMessage& message);

	// The type code, the number of values and whether all values have the
	// same size, of the field name. B_OK; B_BAD_VALUE for a NULL name;
	// B_NAME_NOT_FOUND when there is no such field. Outputs may be NULL.
	status_t GetInfo(const char* name, type_code* typeFound,
	                 int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound,
	                 bool* fixedSize) const;
	// The index-th field of type (B_ANY_TYPE for any). B_OK; B_BAD_INDEX
	// past the last one; B_BAD_TYPE when no field has that type.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
	                 type_code* typeFound, int32* countFound = NULL) const;
	// The number of fields of type (B_ANY_TYPE for all).
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;

	// Describe the message on standard output, through the C library's
	// stdout, so that its lines keep their place among printf output.
	void PrintToStream() const;

	// Remove every field. B_OK.
	status_t MakeEmpty();

	// Add a value to the field name, creating the field with type when it
	// does not exist. B_OK; B_BAD_VALUE for a NULL name or data or a
	// negative size, for a B_STRING_TYPE value that does not end in its
	// NUL, and for a B_REF_TYPE value that is not the flattened form of a
	// ref (an absolute host path and its NUL); B_BAD_TYPE when the field
	// exists with another type; the status of making the ref; B_NO_MEMORY.
	status_t AddData(const char* name, type_code type, const void* data,
	                 ssize_t numBytes, bool isFixedSize = true,
	                 int32 count = 1);
	// Add a copy of string, with its NUL, as a B_STRING_TYPE value.
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddRef(const char* name, const entry_ref* ref);

	// Point data at the index-th value of the field (owned by the message).
	// B_OK; B_BAD_VALUE; B_NAME_NOT_FOUND when there is no such field;
	// B_BAD_TYPE when the field has another type (B_ANY_TYPE matches all);
	// B_BAD_INDEX past its last value. On failure the outputs are unchanged.
	status_t FindData(const char* name, type_code type, int32 index,
	                  const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data,
	                  ssize_t* numBytes) const;
	// Point string at the index-th value of the B_STRING_TYPE field name
	// (owned by the message). Results as for FindData.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index,
	                    const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	// Copy the index-th value of the B_REF_TYPE field name into ref; on
	// failure ref stays as it was. Results as for FindData.
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;

	// The number of bytes Flatten writes.
	ssize_t FlattenedSize() const;
	// Write the message in the R5 layout into buffer. B_OK; B_BAD_VALUE
	// for NULL; B_NO_MEMORY when size is smaller than FlattenedSize().
	status_t Flatten(char* buffer, ssize_t size) const;
	// Replace the content by the message flattened in the size bytes at
	// buffer. Every length and count is checked against the buffer, and
	// every B_STRING_TYPE value must end in its NUL; bad data gives
	// B_BAD_DATA (B_BAD_VALUE for NULL) and leaves the message empty.
	status_t Unflatten(const char* buffer, ssize_t size);

	uint32 what;

private:
	BPrivate::MessageBody* fBody;
};

#endif // _MESSAGE_H
