// BString: a NUL-terminated text owned by the object.
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

class BString
{
public:
	// Creates an empty string.
	BString();
	// Creates a copy of the text up to its first NUL; NULL gives an empty
	// string.
	BString(const char* string);
	// Creates a copy of at most maxLength bytes of the text, stopping at its
	// first NUL.
	BString(const char* string, int32 maxLength);
	BString(const BString& string);
	~BString();

	// The text, never NULL: the empty string when the object holds none.
	const char* String() const;
	// The number of bytes of the text, without the NUL.
	int32 Length() const;

	// Replace the text by a copy of string (up to its first NUL; NULL empties).
	BString& operator=(const char* string);
	BString& operator=(const BString& string);
	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);

	// Append the text up to length bytes or its first NUL, whichever comes
	// first. A negative length or NULL appends nothing.
	BString& Append(const char* string, int32 length);
	BString& Append(const char* string);
	BString& Append(const BString& string);
	BString& operator+=(const char* string);

	// Shorten the text to newLength bytes; a longer newLength changes
	// nothing, a negative one empties the string. With lazy true the storage
	// is kept for later growth.
	BString& Truncate(int32 newLength, bool lazy = true);

	// Byte-for-byte comparison with a C string (NULL compares as empty).
	bool operator==(const char* string) const;
	bool operator!=(const char* string) const;
	bool operator==(const BString& string) const;
	bool operator!=(const BString& string) const;

private:
	bool _Reserve(int32 length);

	char* fPrivateData; // text with its NUL, or NULL when empty
	int32 fLength;      // bytes of text
	int32 fCapacity;    // bytes the storage holds, NUL excluded
};

#endif // _B_STRING_H
