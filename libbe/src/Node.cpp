// BNode over Linux: an open descriptor, and attributes kept in user
// extended attributes.
#include <Node.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include <Directory.h>
#include <Entry.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include "boot_volume.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "run_record.h"
#include "xattr_at.h"

using BPrivate::entry_location;
using BPrivate::EntryRefAccess;

namespace
{

// Attribute NAME is the xattr "user.NAME"; its type code sits beside it in
// "user.be.type.NAME", four bytes little-endian. A value without one was
// written by another program and reads as raw data.
const char kValuePrefix[] = "user.";
const char kTypePrefix[] = "user.be.type.";
const size_t kValuePrefixLength = sizeof(kValuePrefix) - 1;
const size_t kTypePrefixLength = sizeof(kTypePrefix) - 1;

// The file's type, "BEOS:TYPE", is kept in step with "user.mime_type", where
// other programs on Linux keep a file's MIME type (as text without a NUL):
// a written type is seen by them, and a type they set reads as the file's
// type when it has no "BEOS:TYPE" of its own.
const char kTypeAttribute[] = "BEOS:TYPE";
const char kMimeTypeXattr[] = "user.mime_type";

// The mirror is on unless the setting BE_MIME_TYPE_MIRROR is "0", read once
// per process.
bool mirrors_type()
{
	static const bool on = [] {
		const char* setting = getenv("BE_MIME_TYPE_MIRROR");
		return setting == NULL || strcmp(setting, "0") != 0;
	}();
	return on;
}

bool is_type_attribute(const char* name)
{
	return mirrors_type() && strcmp(name, kTypeAttribute) == 0;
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

// The xattr calls for a node. A descriptor opened with O_PATH (a link, a
// socket, a file without read right) takes no f*xattr call, so its calls go
// through its /proc path, which leads to the same node.
class XattrTarget
{
public:
	// A node open as fd, or, when fd is -1, the file name in folder.
	XattrTarget(int fd, bool pathOnly, int folder, const char* name)
	    : fFd(fd), fPathOnly(pathOnly), fFolder(folder), fName(name)
	{
		if (pathOnly)
			snprintf(fPath, sizeof fPath, "/proc/self/fd/%d", fd);
	}

	ssize_t Get(const char* name, void* value, size_t size) const
	{
		if (fFd < 0)
			return BPrivate::get_xattr_at(fFolder, fName, name, value, size);
		return fPathOnly ? getxattr(fPath, name, value, size)
		                 : fgetxattr(fFd, name, value, size);
	}

	int Set(const char* name, const void* value, size_t size,
	        int flags = 0) const
	{
		if (fFd < 0)
			return BPrivate::set_xattr_at(fFolder, fName, name, value, size,
			                              flags);
		return fPathOnly ? setxattr(fPath, name, value, size, flags)
		                 : fsetxattr(fFd, name, value, size, flags);
	}

	int Remove(const char* name) const
	{
		if (fFd < 0)
			return BPrivate::remove_xattr_at(fFolder, fName, name);
		return fPathOnly ? removexattr(fPath, name) : fremovexattr(fFd, name);
	}

	ssize_t List(char* list, size_t size) const
	{
		if (fFd < 0)
			return BPrivate::list_xattr_at(fFolder, fName, list, size);
		return fPathOnly ? listxattr(fPath, list, size)
		                 : flistxattr(fFd, list, size);
	}

	// The whole value of name. B_OK, or the failing call's status.
	status_t ReadWhole(const char* name, std::string* value) const
	{
		for (;;) {
			ssize_t size = Get(name, NULL, 0);
			if (size < 0)
				return BPrivate::status_from_errno(errno);
			value->resize((size_t)size);
			ssize_t read = Get(name, value->data(), value->size());
			if (read >= 0) {
				value->resize((size_t)read);
				return B_OK;
			}
			// It grew between the two calls: ask again.
			if (errno != ERANGE)
				return BPrivate::status_from_errno(errno);
		}
	}

	// The type code kept for the attribute, B_RAW_TYPE when there is none.
	type_code Type(const char* name) const
	{
		xattr_name typeName;
		if (make_xattr_name(name, kTypePrefix, kTypePrefixLength, &typeName) !=
		    B_OK)
			return B_RAW_TYPE;
		uint8 bytes[4];
		if (Get(typeName.text, bytes, sizeof bytes) != sizeof bytes)
			return B_RAW_TYPE;
		return (type_code)bytes[0] | (type_code)bytes[1] << 8 |
		       (type_code)bytes[2] << 16 | (type_code)bytes[3] << 24;
	}

	// Put the text of a type value, up to its first NUL, into
	// "user.mime_type"; an empty text removes it. The type itself is
	// written already: when the copy does not fit (a file system keeps all
	// of a file's xattrs in one block), the old copy goes, so that other
	// programs see no type rather than a wrong one.
	void MirrorType(const char* value, size_t size) const
	{
		size_t length = strnlen(value, size);
		if (length == 0 || Set(kMimeTypeXattr, value, length) != 0)
			ForgetType();
	}

	// Remove "user.mime_type". B_OK also when there is none.
	status_t ForgetType() const
	{
		if (Remove(kMimeTypeXattr) != 0 && errno != ENODATA)
			return BPrivate::status_from_errno(errno);
		return B_OK;
	}

private:
	int fFd;
	bool fPathOnly;
	int fFolder;
	const char* fName;
	char fPath[32];
};

} // namespace

BNode::BNode()
    : fFd(-1), fPathOnly(false), fFolder(NULL), fAtFolder(AT_FDCWD),
      fName(NULL), fCStatus(B_NO_INIT), fAttrNames(NULL), fAttrNamesSize(0),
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

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
	SetTo(dir, path);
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

// Open name in folder (a descriptor or AT_FDCWD) as the node itself. A
// read descriptor serves the f*xattr calls; where a node cannot be read
// without side effects or rights (a link, a socket, a device without a
// driver, a file the user may not read) an O_PATH descriptor stands in.
status_t BNode::_Open(int folder, const char* name)
{
	// Opened before anything is let go: folder may be this node's own.
	int fd = openat(folder, name,
	                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
	bool pathOnly = false;
	if (fd < 0) {
		switch (errno) {
		case ELOOP:
		case EACCES:
		case EPERM:
		case ENXIO:
		case ENODEV:
		case EAGAIN:
		case EOPNOTSUPP:
		case ETXTBSY:
			fd = openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
			pathOnly = true;
			break;
		}
	}
	status_t status = fd < 0 ? BPrivate::status_from_errno(errno) : B_OK;
	Unset();
	if (fd < 0)
		return fCStatus = status;
	return _SetDescriptor(fd, pathOnly);
}

status_t BNode::_SetDescriptor(int fd, bool pathOnly)
{
	fFd = fd;
	fPathOnly = pathOnly;
	return fCStatus = B_OK;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	entry_location where;
	status_t status = EntryRefAccess::Locate(*ref, &where);
	if (status != B_OK)
		return fCStatus = status;
	return _Open(where.folder, where.name);
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == NULL)
		return fCStatus = B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return fCStatus = B_NO_INIT;
	const entry_ref& ref = EntryRefAccess::Ref(*entry);
	// A plain file (the selection walk's case) is named, not opened: its
	// attributes are reached by folder and name, which spares an open and
	// a close for each file of a large selection.
	if (entry->IsFile() && BPrivate::xattr_at_supported())
		return _Name(ref);
	return SetTo(&ref);
}

// Set the node to the plain file ref names, without opening it.
status_t BNode::_Name(const entry_ref& ref)
{
	entry_location where;
	status_t status = EntryRefAccess::Locate(ref, &where);
	if (status != B_OK)
		return fCStatus = status;
	const char* name =
	    where.folder == AT_FDCWD ? where.path.c_str() : where.name;
	fName = strdup(name);
	if (fName == NULL)
		return fCStatus = B_NO_MEMORY;
	fFolder = EntryRefAccess::Folder(ref);
	if (fFolder != NULL)
		fFolder->Acquire();
	fAtFolder = where.folder;
	return fCStatus = B_OK;
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == NULL || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	return _Open(AT_FDCWD, BPrivate::host_path_for(path).c_str());
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == NULL || path == NULL || path[0] == '\0' ||
	    dir->InitCheck() != B_OK) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	if (path[0] == '/')
		return SetTo(path);
	return _Open(dir->fFd, path);
}

void BNode::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fPathOnly = false;
	if (fFolder != NULL)
		fFolder->Release();
	fFolder = NULL;
	fAtFolder = AT_FDCWD;
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
	free(fAttrNames);
	fAttrNames = NULL;
	fAttrNamesSize = 0;
	fAttrNamesPos = 0;
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset,
                         const void* buffer, size_t length)
{
	ssize_t result = _WriteAttr(name, type, offset, buffer, length);
	BPrivate::note_attr_write(fFd, fAtFolder, fName, name, buffer, length,
	                          result);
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

	XattrTarget target(fFd, fPathOnly, fAtFolder, fName);
	bool isType = is_type_attribute(name);
	// Whether the value is new; its code then needs no reading first.
	bool created = false;
	if (offset == 0) {
		// The common case: the value is replaced as a whole.
		created = target.Set(valueName.text, buffer, length, XATTR_CREATE) == 0;
		if (!created && (errno != EEXIST ||
		                 target.Set(valueName.text, buffer, length) != 0))
			return BPrivate::status_from_errno(errno);
		if (isType)
			target.MirrorType((const char*)buffer, length);
	} else {
		std::string value;
		status = target.ReadWhole(valueName.text, &value);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		if (value.size() < (size_t)offset + length)
			value.resize((size_t)offset + length, '\0');
		if (length > 0)
			memcpy(value.data() + offset, buffer, length);
		if (target.Set(valueName.text, value.data(), value.size()) != 0)
			return BPrivate::status_from_errno(errno);
		if (isType)
			target.MirrorType(value.data(), value.size());
	}

	// A new value of any code but raw data takes its code at once. For
	// a value that was there, reading the kept code is far cheaper than
	// writing it again, and a paste over many files writes the same code
	// each time. A missing code reads as B_RAW_TYPE, so raw data needs none.
	if ((created && type != B_RAW_TYPE) || target.Type(name) != type) {
		uint8 bytes[4] = {(uint8)type, (uint8)(type >> 8), (uint8)(type >> 16),
		                  (uint8)(type >> 24)};
		if (target.Set(typeName.text, bytes, sizeof bytes) != 0)
			return BPrivate::status_from_errno(errno);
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

	XattrTarget target(fFd, fPathOnly, fAtFolder, fName);
	if (offset == 0 && length > 0) {
		ssize_t read = target.Get(valueName.text, buffer, length);
		if (read >= 0)
			return read;
		// ERANGE: the value is longer than the buffer; take its start below.
		if (errno != ERANGE && !(errno == ENODATA && is_type_attribute(name)))
			return BPrivate::status_from_errno(errno);
	} else if (length == 0) {
		// A size of 0 asks the system for the value's size: only its
		// presence counts here.
		if (target.Get(valueName.text, NULL, 0) >= 0)
			return 0;
		if (errno != ENODATA || !is_type_attribute(name) ||
		    target.Get(kMimeTypeXattr, NULL, 0) < 0)
			return BPrivate::status_from_errno(errno);
		return 0;
	}

	std::string value;
	status = target.ReadWhole(valueName.text, &value);
	// A type that another program set, as it stored it.
	if (status == B_ENTRY_NOT_FOUND && is_type_attribute(name))
		status = target.ReadWhole(kMimeTypeXattr, &value);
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

status_t BNode::RemoveAttr(const char* name)
{
	status_t result = _RemoveAttr(name);
	BPrivate::note_attr_remove(fFd, fAtFolder, fName, name, result);
	return result;
}

status_t BNode::_RemoveAttr(const char* name)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	xattr_name valueName;
	status_t status =
	    make_xattr_name(name, kValuePrefix, kValuePrefixLength, &valueName);
	if (status != B_OK)
		return status;
	xattr_name typeName;
	bool hasTypeName = make_xattr_name(name, kTypePrefix, kTypePrefixLength,
	                                   &typeName) == B_OK;

	XattrTarget target(fFd, fPathOnly, fAtFolder, fName);
	bool isType = is_type_attribute(name);
	if (target.Remove(valueName.text) != 0) {
		status = BPrivate::status_from_errno(errno);
		// A code left without its value goes too.
		if (status == B_ENTRY_NOT_FOUND && hasTypeName)
			target.Remove(typeName.text);
		// A type that only another program set is the file's type too.
		if (status == B_ENTRY_NOT_FOUND && isType &&
		    target.Remove(kMimeTypeXattr) == 0)
			return B_OK;
		return status;
	}
	if (hasTypeName && target.Remove(typeName.text) != 0 && errno != ENODATA)
		return BPrivate::status_from_errno(errno);
	if (isType)
		return target.ForgetType();
	return B_OK;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	status_t result = _GetAttrInfo(name, info);
	BPrivate::note_attr_info(fFd, fAtFolder, fName, name, result);
	return result;
}

status_t BNode::_GetAttrInfo(const char* name, attr_info* info) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (info == NULL)
		return B_BAD_VALUE;
	xattr_name valueName;
	status_t status =
	    make_xattr_name(name, kValuePrefix, kValuePrefixLength, &valueName);
	if (status != B_OK)
		return status;

	XattrTarget target(fFd, fPathOnly, fAtFolder, fName);
	ssize_t size = target.Get(valueName.text, NULL, 0);
	if (size < 0 && errno == ENODATA && is_type_attribute(name)) {
		// A type that another program set: its text, a MIME string.
		size = target.Get(kMimeTypeXattr, NULL, 0);
		if (size >= 0) {
			info->size = size;
			info->type = B_MIME_STRING_TYPE;
			return B_OK;
		}
		errno = ENODATA;
	}
	if (size < 0)
		return BPrivate::status_from_errno(errno);
	info->size = size;
	info->type = target.Type(name);
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (buffer == NULL)
		return B_BAD_VALUE;

	if (fAttrNames == NULL) {
		XattrTarget target(fFd, fPathOnly, fAtFolder, fName);
		for (;;) {
			ssize_t size = target.List(NULL, 0);
			if (size < 0) {
				// No user attributes at all on such a file system.
				if (errno == ENOTSUP)
					return B_ENTRY_NOT_FOUND;
				return BPrivate::status_from_errno(errno);
			}
			char* names = (char*)malloc((size_t)size + 1);
			if (names == NULL)
				return B_NO_MEMORY;
			ssize_t listed = target.List(names, (size_t)size);
			if (listed >= 0) {
				fAttrNames = names;
				fAttrNamesSize = (size_t)listed;
				fAttrNamesPos = 0;
				break;
			}
			free(names);
			if (errno != ERANGE)
				return BPrivate::status_from_errno(errno);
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

status_t BNode::RewindAttrs()
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	// Listed again on the next call, so names added since show up.
	free(fAttrNames);
	fAttrNames = NULL;
	fAttrNamesSize = 0;
	fAttrNamesPos = 0;
	return B_OK;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (st == NULL)
		return B_BAD_VALUE;
	int result = fFd >= 0 ? fstat(fFd, st)
	                      : fstatat(fAtFolder, fName, st, AT_SYMLINK_NOFOLLOW);
	if (result != 0)
		return BPrivate::status_from_errno(errno);
	return B_OK;
}

BNode& BNode::operator=(const BNode& node)
{
	if (&node == this)
		return *this;
	Unset();
	if (node.fCStatus != B_OK) {
		fCStatus = node.fCStatus;
		return *this;
	}
	if (node.fName != NULL) {
		fName = strdup(node.fName);
		if (fName == NULL) {
			fCStatus = B_NO_MEMORY;
			return *this;
		}
		fFolder = node.fFolder;
		if (fFolder != NULL)
			fFolder->Acquire();
		fAtFolder = node.fAtFolder;
		fCStatus = B_OK;
		return *this;
	}
	int fd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
		fCStatus = BPrivate::status_from_errno(errno);
	else
		_SetDescriptor(fd, node.fPathOnly);
	return *this;
}

int BPrivate::EntryRefAccess::Descriptor(const BNode& node)
{
	return node.fFd;
}
