// BString: a NUL-terminated text owned by the object.
#include <String.h>

#include <stdlib.h>
#include <string.h>

namespace
{

// The length of at most maxLength bytes of string, up to its first NUL.
int32 bounded_length(const char* string, int32 maxLength)
{
	if (string == NULL || maxLength <= 0)
		return 0;
	return (int32)strnlen(string, (size_t)maxLength);
}

} // namespace

BString::BString() : fPrivateData(NULL), fLength(0), fCapacity(0) {}

BString::BString(const char* string) : BString()
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength) : BString()
{
	SetTo(string, maxLength);
}

BString::BString(const BString& string) : BString()
{
	Append(string.String(), string.Length());
}

BString::~BString()
{
	free(fPrivateData);
}

const char* BString::String() const
{
	return fPrivateData != NULL ? fPrivateData : "";
}

int32 BString::Length() const
{
	return fLength;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(const BString& string)
{
	if (&string != this)
		SetTo(string.String(), string.Length());
	return *this;
}

BString& BString::SetTo(const char* string)
{
	return SetTo(string, INT32_MAX);
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	int32 length = bounded_length(string, maxLength);
	// The text may lie inside our own storage: move it down, never free it.
	if (string != NULL && fPrivateData != NULL && string >= fPrivateData &&
	    string <= fPrivateData + fLength) {
		memmove(fPrivateData, string, (size_t)length);
		fLength = length;
		fPrivateData[fLength] = '\0';
		return *this;
	}
	Truncate(0);
	return Append(string, length);
}

BString& BString::Append(const char* string, int32 length)
{
	length = bounded_length(string, length);
	if (length == 0)
		return *this;
	if (length > INT32_MAX - fLength)
		return *this;

	// Appending a piece of our own text: remember where it sits, as growing
	// may move the storage.
	ptrdiff_t selfOffset = -1;
	if (fPrivateData != NULL && string >= fPrivateData &&
	    string < fPrivateData + fLength)
		selfOffset = string - fPrivateData;

	if (!_Reserve(fLength + length))
		return *this;
	if (selfOffset >= 0)
		string = fPrivateData + selfOffset;
	memmove(fPrivateData + fLength, string, (size_t)length);
	fLength += length;
	fPrivateData[fLength] = '\0';
	return *this;
}

BString& BString::Append(const char* string)
{
	return Append(string, INT32_MAX);
}

BString& BString::Append(const BString& string)
{
	return Append(string.String(), string.Length());
}

BString& BString::operator+=(const char* string)
{
	return Append(string);
}

BString& BString::Truncate(int32 newLength, bool lazy)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength >= fLength)
		return *this;

	fLength = newLength;
	if (!lazy) {
		if (fLength == 0) {
			free(fPrivateData);
			fPrivateData = NULL;
			fCapacity = 0;
			return *this;
		}
		char* smaller = (char*)realloc(fPrivateData, (size_t)fLength + 1);
		if (smaller != NULL) {
			fPrivateData = smaller;
			fCapacity = fLength;
		}
	}
	fPrivateData[fLength] = '\0';
	return *this;
}

bool BString::operator==(const char* string) const
{
	return strcmp(String(), string != NULL ? string : "") == 0;
}

bool BString::operator!=(const char* string) const
{
	return !(*this == string);
}

bool BString::operator==(const BString& string) const
{
	return fLength == string.fLength &&
	       memcmp(String(), string.String(), (size_t)fLength) == 0;
}

bool BString::operator!=(const BString& string) const
{
	return !(*this == string);
}

// Make room for length bytes of text and the NUL, growing geometrically so
// that repeated appends stay linear. False when memory runs out, and then
// the text is unchanged.
bool BString::_Reserve(int32 length)
{
	if (length <= fCapacity && fPrivateData != NULL)
		return true;
	int64 capacity = fCapacity > 0 ? fCapacity : 15;
	while (capacity < length)
		capacity *= 2;
	if (capacity > INT32_MAX - 1)
		capacity = INT32_MAX - 1;
	char* grown = (char*)realloc(fPrivateData, (size_t)capacity + 1);
	if (grown == NULL)
		return false;
	fPrivateData = grown;
	fCapacity = (int32)capacity;
	return true;
}
