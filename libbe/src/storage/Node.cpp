// BNode over Linux: a node named by its host path, and attributes kept in
// user extended attributes.
#include <Node.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <new>
#include <string>

#include <Directory.h>
#include <Entry.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include "boot_volume.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "settings.h"

using BPrivate::status_from_errno;

namespace
{

// Attribute NAME is the xattr "user.NAME"; a code that a reader would not
// infer from the bytes is kept in "user.be.type.NAME": four bytes of the
// code and eight of a digest of the bytes it was written with, both
// little-endian. A code of four bytes alone was kept by earlier versions
// (for every attribute) and is taken as it is.
const char kValuePrefix[] = "user.";
const char kTypePrefix[] = "user.be.type.";
const size_t kValuePrefixLength = sizeof(kValuePrefix) - 1;
const size_t kTypePrefixLength = sizeof(kTypePrefix) - 1;
const size_t kLegacyCodeSize = 4;
const size_t kBoundCodeSize = 12;

// The file's type, "BEOS:TYPE", is kept in step with "user.mime_type", where
// other programs on Linux keep a file's MIME type (as text without a NUL):
// a written type is seen by them, and a type they set reads as the file's
// type when it has no "BEOS:TYPE" of its own.
const char kTypeAttribute[] = "BEOS:TYPE";
const char kMimeTypeXattr[] = "user.mime_type";

bool is_type_attribute(const char* name)
{
	return strcmp(name, kTypeAttribute) == 0 &&
	       BPrivate::mime_type_mirror_enabled();
}

// The code a reader infers for bytes that carry none of their own: a text
// with its NUL is a string, anything else raw data.
type_code inferred_code(const void* value, size_t size)
{
	return size > 0 && ((const char*)value)[size - 1] == '\0' ? B_STRING_TYPE
	                                                          : B_RAW_TYPE;
}

// FNV-1a, 64 bits: ties a kept code to the bytes it was written with.
uint64 digest(const void* value, size_t size)
{
	uint64 hash = 14695981039346656037ULL;
	for (size_t i = 0; i < size; i++) {
		hash ^= ((const uint8*)value)[i];
		hash *= 1099511628211ULL;
	}
	return hash;
}

struct xattr_name {
	char text[XATTR_NAME_MAX + 1];
};

// The xattr name for attribute name under prefix. B_BAD_VALUE for NULL or
// an empty name; B_NAME_TOO_LONG beyond what the kernel takes.
status_t make_xattr_name(const char* name, const char* prefix,
                         size_t prefixLength, xattr_name* out)
{
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (prefixLength + length > XATTR_NAME_MAX)
		return B_NAME_TOO_LONG;
	memcpy(out->text, prefix, prefixLength);
	memcpy(out->text + prefixLength, name, length + 1);
	return B_OK;
}

// The xattr calls on one path, never following a final link: a node set
// through a traversed entry already names the link's target.
class Xattrs
{
public:
	explicit Xattrs(const char* path) : fPath(path) {}

	ssize_t Get(const char* name, void* value, size_t size) const
	{
		return lgetxattr(fPath, name, value, size);
	}
	int Set(const char* name, const void* value, size_t size,
	        int flags = 0) const
	{
		return lsetxattr(fPath, name, value, size, flags);
	}
	// Remove name; a missing one counts as removed.
	int Forget(const char* name) const
	{
		return lremovexattr(fPath, name) == 0 || errno == ENODATA ? 0 : -1;
	}
	ssize_t List(char* list, size_t size) const
	{
		return llistxattr(fPath, list, size);
	}

	// The whole value of name. B_OK, B_NO_MEMORY, or the failing call's
	// status.
	status_t ReadWhole(const char* name, std::string* value) const
	{
		for (;;) {
			ssize_t size = Get(name, NULL, 0);
			if (size < 0)
				return status_from_errno(errno);
			try {
				value->resize((size_t)size);
			} catch (const std::bad_alloc&) {
				return B_NO_MEMORY;
			}
			ssize_t read = Get(name, value->data(), value->size());
			if (read >= 0) {
				value->resize((size_t)read);
				return B_OK;
			}
			// It grew between the two calls: ask again.
			if (errno != ERANGE)
				return status_from_errno(errno);
		}
	}

	// The code of the value under the kept code's name typeName.
	type_code Code(const char* typeName, const std::string& value) const
	{
		uint8 bytes[kBoundCodeSize + 1];
		ssize_t size = Get(typeName, bytes, sizeof bytes);
		uint32 code = (uint32)bytes[0] | (uint32)bytes[1] << 8 |
		              (uint32)bytes[2] << 16 | (uint32)bytes[3] << 24;
		if (size == (ssize_t)kLegacyCodeSize)
			return code;
		if (size == (ssize_t)kBoundCodeSize) {
			uint64 bound = 0;
			for (int i = 0; i < 8; i++)
				bound |= (uint64)bytes[4 + i] << (8 * i);
			if (bound == digest(value.data(), value.size()))
				return code;
		}
		return inferred_code(value.data(), value.size());
	}

	// Keep code for value under typeName. 0, or -1 and errno.
	int KeepCode(const char* typeName, type_code code, const void* value,
	             size_t size) const
	{
		uint8 bytes[kBoundCodeSize];
		uint64 bound = digest(value, size);
		for (int i = 0; i < 4; i++)
			bytes[i] = (uint8)(code >> (8 * i));
		for (int i = 0; i < 8; i++)
			bytes[4 + i] = (uint8)(bound >> (8 * i));
		return Set(typeName, bytes, sizeof bytes);
	}

private:
	const char* fPath;
};

// The text of a type value: up to its first NUL.
size_t type_text_length(const void* value, size_t size)
{
	return strnlen((const char*)value, size);
}

} // namespace

BNode::BNode()
    : fPath(NULL), fCStatus(B_NO_INIT), fAttrNames(NULL), fAttrNamesSize(0),
      fAttrNamesPos(0)
{
}

BNode::BNode(const entry_ref* ref) : BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path) : BNode()
{
	SetTo(path);
}

BNode::BNode(const BNode& node) : BNode()
{
	*this = node;
}

BNode::~BNode()
{
	Unset();
}

status_t BNode::InitCheck() const
{
	return fCStatus;
}

// Keep path, reusing the buffer: a walk sets one node to each file of a
// large selection.
status_t BNode::_SetPath(const char* path)
{
	size_t size = strlen(path) + 1;
	char* buffer = (char*)realloc(fPath, size);
	if (buffer == NULL)
		return fCStatus = B_NO_MEMORY;
	memcpy(buffer, path, size);
	fPath = buffer;
	return fCStatus = B_OK;
}

// Set the node to the host path when something exists there.
status_t BNode::_Find(const char* path)
{
	struct stat st;
	if (path[0] == '\0')
		return fCStatus = B_ENTRY_NOT_FOUND;
	if (lstat(path, &st) != 0)
		return fCStatus = status_from_errno(errno);
	return _SetPath(path);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	std::string path;
	status_t status = BPrivate::ref_host_path(*ref, &path);
	if (status != B_OK)
		return fCStatus = status;
	return _Find(path.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == NULL)
		return fCStatus = B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return fCStatus = B_NO_INIT;
	// The entry's SetTo has just seen what is there: no call is needed.
	if (entry->fMode == 0)
		return fCStatus = B_ENTRY_NOT_FOUND;
	return _SetPath(entry->fPath);
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == NULL || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	try {
		return _Find(BPrivate::host_path_for(path).c_str());
	} catch (const std::bad_alloc&) {
		return fCStatus = B_NO_MEMORY;
	}
}

void BNode::Unset()
{
	free(fPath);
	fPath = NULL;
	fCStatus = B_NO_INIT;
	free(fAttrNames);
	fAttrNames = NULL;
	fAttrNamesSize = 0;
	fAttrNamesPos = 0;
}

// The order of the writes is chosen so that a process killed between two of
// them leaves nothing a reader misreads. A code of its own is written after
// the bytes and taken away before new bytes go in, so it never stands
// beside bytes it was not written with (the bytes alone read with the code
// they imply). The type's mirror is made before the type when the file has
// none (the mirror alone reads as the file's type too) and otherwise taken
// away first and made again after the type, so other programs see the old
// type, no type, or the new one, never one that the file does not have.
ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset,
                         const void* buffer, size_t length)
{
	ssize_t result = _WriteAttr(name, type, offset, buffer, length);
	return result;
}

ssize_t BNode::_WriteAttr(const char* name, type_code type, off_t offset,
                          const void* buffer, size_t length)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if ((buffer == NULL && length > 0) || offset < 0 || length > SSIZE_MAX ||
	    (uint64)offset > (uint64)SSIZE_MAX - length)
		return B_BAD_VALUE;
	xattr_name valueName;
	xattr_name typeName;
	status_t status =
	    make_xattr_name(name, kValuePrefix, kValuePrefixLength, &valueName);
	if (status == B_OK)
		status =
		    make_xattr_name(name, kTypePrefix, kTypePrefixLength, &typeName);
	if (status != B_OK)
		return status;
	Xattrs xattrs(fPath);

	// The whole new value: the common case replaces it as a whole.
	const char* value = (const char*)buffer;
	size_t size = length;
	std::string spliced;
	if (offset != 0) {
		status = xattrs.ReadWhole(valueName.text, &spliced);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		try {
			if (spliced.size() < (size_t)offset + length)
				spliced.resize((size_t)offset + length, '\0');
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		if (length > 0)
			memcpy(spliced.data() + offset, buffer, length);
		value = spliced.data();
		size = spliced.size();
	}
	bool ownCode = type != inferred_code(value, size);

	bool isType = is_type_attribute(name);
	size_t textLength = isType ? type_text_length(value, size) : 0;
	// The mirror made here, to be taken back if the type cannot be written;
	// or one that was there and must be made again afterwards.
	bool mirrorMade = false;
	bool mirrorAgain = false;
	if (textLength > 0) {
		if (xattrs.Set(kMimeTypeXattr, value, textLength, XATTR_CREATE) == 0)
			mirrorMade = true;
		else if (errno == EEXIST)
			mirrorAgain = xattrs.Forget(kMimeTypeXattr) == 0;
	}

	// A value written at offset 0 replaces the whole: it is tried as a new
	// one first, which needs no care for a code kept beside old bytes.
	bool created = false;
	int error = 0;
	if (offset == 0) {
		created = xattrs.Set(valueName.text, value, size, XATTR_CREATE) == 0;
		error = created ? 0 : errno;
		if (!created && mirrorMade && (error == ENOSPC || error == E2BIG)) {
			// Both do not fit (a file system keeps all of a file's xattrs
			// in one block): the type goes in alone, and other programs
			// see no type rather than a wrong one.
			xattrs.Forget(kMimeTypeXattr);
			mirrorMade = false;
			created =
			    xattrs.Set(valueName.text, value, size, XATTR_CREATE) == 0;
			error = created ? 0 : errno;
		}
	}
	if (!created) {
		if (offset == 0 && error != EEXIST) {
			if (mirrorMade)
				xattrs.Forget(kMimeTypeXattr);
			return status_from_errno(error);
		}
		// Bytes were there: a code kept for them goes before they change.
		if (xattrs.Forget(typeName.text) != 0 ||
		    xattrs.Set(valueName.text, value, size) != 0) {
			error = errno;
			if (mirrorMade)
				xattrs.Forget(kMimeTypeXattr);
			return status_from_errno(error);
		}
	} else if (!ownCode && type != B_STRING_TYPE) {
		// A code left behind by an earlier version beside no bytes; the
		// paste (a new string) needs no such care, as such a code says
		// B_STRING_TYPE there.
		xattrs.Forget(typeName.text);
	}

	if (ownCode && xattrs.KeepCode(typeName.text, type, value, size) != 0)
		return status_from_errno(errno);

	if (isType) {
		// When the copy does not fit (a file system keeps all of a file's
		// xattrs in one block), other programs see no type rather than a
		// wrong one.
		if (mirrorAgain && xattrs.Set(kMimeTypeXattr, value, textLength) != 0)
			xattrs.Forget(kMimeTypeXattr);
		if (textLength == 0)
			xattrs.Forget(kMimeTypeXattr);
	}
	return (ssize_t)length;
}

ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset,
                        void* buffer, size_t length) const
{
	(void)type; // the bytes are given whatever code they were written with
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if ((buffer == NULL && length > 0) || offset < 0 || length > SSIZE_MAX)
		return B_BAD_VALUE;
	xattr_name valueName;
	status_t status =
	    make_xattr_name(name, kValuePrefix, kValuePrefixLength, &valueName);
	if (status != B_OK)
		return status;

	Xattrs xattrs(fPath);
	if (offset == 0 && length > 0) {
		ssize_t read = xattrs.Get(valueName.text, buffer, length);
		if (read >= 0)
			return read;
		// ERANGE: the value is longer than the buffer; take its start below.
		if (errno != ERANGE && !(errno == ENODATA && is_type_attribute(name)))
			return status_from_errno(errno);
	} else if (length == 0) {
		// A size of 0 asks the system for the value's size: only its
		// presence counts here.
		if (xattrs.Get(valueName.text, NULL, 0) >= 0)
			return 0;
		if (errno != ENODATA || !is_type_attribute(name) ||
		    xattrs.Get(kMimeTypeXattr, NULL, 0) < 0)
			return status_from_errno(errno);
		return 0;
	}

	std::string value;
	status = xattrs.ReadWhole(valueName.text, &value);
	// A type that another program set, as it stored it.
	if (status == B_ENTRY_NOT_FOUND && is_type_attribute(name))
		status = xattrs.ReadWhole(kMimeTypeXattr, &value);
	if (status != B_OK)
		return status;
	if ((uint64)offset >= value.size())
		return 0;
	size_t count = value.size() - (size_t)offset;
	if (count > length)
		count = length;
	memcpy(buffer, value.data() + offset, count);
	return (ssize_t)count;
}

// The mirror goes first: killed in between, the file keeps its type without
// the mirror, which other programs read as no type.
status_t BNode::RemoveAttr(const char* name)
{
	status_t result = _RemoveAttr(name);
	return result;
}

status_t BNode::_RemoveAttr(const char* name)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	xattr_name valueName;
	xattr_name typeName;
	status_t status =
	    make_xattr_name(name, kValuePrefix, kValuePrefixLength, &valueName);
	if (status == B_OK)
		status =
		    make_xattr_name(name, kTypePrefix, kTypePrefixLength, &typeName);
	if (status != B_OK)
		return status;

	Xattrs xattrs(fPath);
	bool mirrorRemoved = false;
	if (is_type_attribute(name)) {
		if (lremovexattr(fPath, kMimeTypeXattr) == 0)
			mirrorRemoved = true;
		else if (errno != ENODATA && errno != ENOTSUP)
			return status_from_errno(errno);
	}
	if (lremovexattr(fPath, valueName.text) != 0) {
		status = status_from_errno(errno);
		// A code left without its bytes goes too (bound codes would never
		// apply to other bytes; one of an earlier version would).
		if (status == B_ENTRY_NOT_FOUND)
			xattrs.Forget(typeName.text);
		// A type that only another program set is the file's type too.
		if (status == B_ENTRY_NOT_FOUND && mirrorRemoved)
			return B_OK;
		return status;
	}
	// A code kept beside the bytes is left: it is bound to those bytes and
	// never read for others, and looking for it would cost every cut a
	// call.
	return B_OK;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	status_t result = _GetAttrInfo(name, info);
	return result;
}

status_t BNode::_GetAttrInfo(const char* name, attr_info* info) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (info == NULL)
		return B_BAD_VALUE;
	xattr_name valueName;
	xattr_name typeName;
	status_t status =
	    make_xattr_name(name, kValuePrefix, kValuePrefixLength, &valueName);
	if (status == B_OK)
		status =
		    make_xattr_name(name, kTypePrefix, kTypePrefixLength, &typeName);
	if (status != B_OK)
		return status;

	Xattrs xattrs(fPath);
	std::string value;
	status = xattrs.ReadWhole(valueName.text, &value);
	if (status == B_ENTRY_NOT_FOUND && is_type_attribute(name)) {
		// A type that another program set: its text, a MIME string.
		ssize_t size = xattrs.Get(kMimeTypeXattr, NULL, 0);
		if (size >= 0) {
			info->size = size;
			info->type = B_MIME_STRING_TYPE;
			return B_OK;
		}
	}
	if (status != B_OK)
		return status;
	info->size = (off_t)value.size();
	info->type = xattrs.Code(typeName.text, value);
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (buffer == NULL)
		return B_BAD_VALUE;

	if (fAttrNames == NULL) {
		Xattrs xattrs(fPath);
		for (;;) {
			ssize_t size = xattrs.List(NULL, 0);
			if (size < 0) {
				// No user attributes at all on such a file system.
				if (errno == ENOTSUP)
					return B_ENTRY_NOT_FOUND;
				return status_from_errno(errno);
			}
			char* names = (char*)malloc((size_t)size + 1);
			if (names == NULL)
				return B_NO_MEMORY;
			ssize_t listed = xattrs.List(names, (size_t)size);
			if (listed >= 0) {
				fAttrNames = names;
				fAttrNamesSize = (size_t)listed;
				fAttrNamesPos = 0;
				break;
			}
			free(names);
			if (errno != ERANGE)
				return status_from_errno(errno);
		}
	}

	while (fAttrNamesPos < fAttrNamesSize) {
		const char* name = fAttrNames + fAttrNamesPos;
		size_t length = strnlen(name, fAttrNamesSize - fAttrNamesPos);
		fAttrNamesPos += length + 1;
		if (strncmp(name, kValuePrefix, kValuePrefixLength) != 0 ||
		    strncmp(name, kTypePrefix, kTypePrefixLength) == 0)
			continue;
		// Beside the type, the mirror of the type is no attribute of its
		// own.
		if (strcmp(name, kMimeTypeXattr) == 0 && _HasTypeXattr())
			continue;
		size_t nameLength = length - kValuePrefixLength;
		if (nameLength == 0 || nameLength >= B_ATTR_NAME_LENGTH)
			continue;
		memcpy(buffer, name + kValuePrefixLength, nameLength);
		buffer[nameLength] = '\0';
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

// Whether the names listed hold the type's own xattr.
bool BNode::_HasTypeXattr() const
{
	const char* end = fAttrNames + fAttrNamesSize;
	for (const char* name = fAttrNames; name < end;
	     name += strnlen(name, end - name) + 1) {
		if (strncmp(name, kValuePrefix, kValuePrefixLength) == 0 &&
		    is_type_attribute(name + kValuePrefixLength))
			return true;
	}
	return false;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (st == NULL)
		return B_BAD_VALUE;
	if (lstat(fPath, st) != 0)
		return status_from_errno(errno);
	return B_OK;
}

BNode& BNode::operator=(const BNode& node)
{
	if (&node == this)
		return *this;
	Unset();
	if (node.fCStatus != B_OK)
		fCStatus = node.fCStatus;
	else
		_SetPath(node.fPath);
	return *this;
}
