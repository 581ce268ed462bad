// BNode over Linux: a node named by its pinned folder and its name, and
// attributes kept in user extended attributes.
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
#include "entry_calls.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "file_type.h"
#include "settings.h"
#include "text_buffer.h"

// The xattr name of an attribute, as the calls on a node build it.
struct BPrivate::xattr_name {
	char text[XATTR_NAME_MAX + 1];
};

using BPrivate::entry_xattrs;
using BPrivate::is_file_type;
using BPrivate::status_from_errno;
using BPrivate::xattr_name;

namespace
{

// Attribute NAME is the xattr "user.NAME".
const char kValuePrefix[] = "user.";
const size_t kValuePrefixLength = sizeof(kValuePrefix) - 1;
const char kTypeXattr[] = "user.BEOS:TYPE";

// The code a reader infers for bytes: a text with its NUL is a string,
// anything else raw data.
type_code inferred_code(const void* value, size_t size)
{
	return size > 0 && ((const char*)value)[size - 1] == '\0' ? B_STRING_TYPE
	                                                          : B_RAW_TYPE;
}

// The xattr name for attribute name. B_BAD_VALUE for NULL or an empty
// name; B_NAME_TOO_LONG beyond what the kernel takes.
status_t make_xattr_name(const char* name, xattr_name* out)
{
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (kValuePrefixLength + length > XATTR_NAME_MAX)
		return B_NAME_TOO_LONG;
	memcpy(out->text, kValuePrefix, kValuePrefixLength);
	memcpy(out->text + kValuePrefixLength, name, length + 1);
	return B_OK;
}

// The whole value of the attribute name: the file's type as file_type
// keeps it, any other the xattr's bytes. B_OK, B_ENTRY_NOT_FOUND,
// B_NO_MEMORY, or the failing call's status.
status_t read_attribute(entry_xattrs& entry, const char* name,
                        const char* xattr, std::string* value)
{
	if (is_file_type(name))
		return BPrivate::read_file_type(entry, value);
	return entry.get_whole(xattr, value);
}

} // namespace

BNode::BNode()
    : fPath(NULL), fFolder(NULL), fName(NULL), fPlain(false),
      fCStatus(B_NO_INIT), fAttrNames(NULL), fAttrNamesSize(0), fAttrNamesPos(0)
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

// Keep path as the node's host path (text_room).
status_t BNode::_SetPath(const char* path)
{
	size_t size = strlen(path) + 1;
	char* buffer = BPrivate::text_room(&fPath, size);
	if (buffer == NULL)
		return fCStatus = B_NO_MEMORY;
	memmove(buffer, path, size);
	return fCStatus = B_OK;
}

// Hold folder (held for the node) and name as the node's entry.
status_t BNode::_SetEntry(BPrivate::pinned_folder* folder, const char* name)
{
	size_t size = strlen(name) + 1;
	char* copy = BPrivate::text_room(&fName, size);
	if (copy == NULL) {
		BPrivate::release_folder(folder);
		BPrivate::release_folder(fFolder);
		fFolder = NULL;
		return fCStatus = B_NO_MEMORY;
	}
	memmove(copy, name, size);
	BPrivate::release_folder(fFolder);
	fFolder = folder;
	return fCStatus;
}

// Set the node to the host path when something exists there.
status_t BNode::_Find(const char* path)
{
	if (path[0] == '\0')
		return fCStatus = B_ENTRY_NOT_FOUND;
	entry_ref ref;
	status_t status = BPrivate::ref_for_host_path(path, &ref);
	if (status != B_OK)
		return fCStatus = status;
	return SetTo(&ref);
}

// Pin the folder of a node set by its path alone (a folder's own node):
// the first call on it finds its entry.
status_t BNode::_Pin() const
{
	if (fFolder != NULL)
		return B_OK;
	entry_ref ref;
	status_t status = BPrivate::ref_for_host_path(fPath, &ref);
	BPrivate::pinned_folder* folder = NULL;
	if (status == B_OK)
		status = BPrivate::pin_seen_folder(ref.device, ref.directory, &folder);
	if (status != B_OK)
		return status;
	fName = ref.name;
	ref.name = NULL;
	fFolder = folder;
	fPlain = false;
	return B_OK;
}

// The xattr name of attribute name, and the node's folder pinned: what
// every attribute call needs first.
status_t BNode::_Reach(const char* name, xattr_name* xattr) const
{
	status_t status = make_xattr_name(name, xattr);
	if (status == B_OK)
		status = _Pin();
	return status;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == NULL || ref->name == NULL || ref->name[0] == '\0' ||
	    strchr(ref->name, '/'))
		return fCStatus = B_BAD_VALUE;
	BPrivate::pinned_folder* folder = NULL;
	status_t status =
	    BPrivate::pin_seen_folder(ref->device, ref->directory, &folder);
	if (status != B_OK)
		return fCStatus = status;
	struct stat st;
	if (BPrivate::entry_stat(folder->fd, ref->name, &st) != 0) {
		BPrivate::release_folder(folder);
		return fCStatus = status_from_errno(errno);
	}
	fPlain = S_ISREG(st.st_mode);
	std::string path;
	try {
		status =
		    BPrivate::last_seen_folder_path(ref->device, ref->directory, &path);
		if (status == B_OK && strcmp(ref->name, ".") != 0) {
			if (path.back() != '/')
				path.push_back('/');
			path.append(ref->name);
		}
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status == B_OK)
		status = _SetPath(path.c_str());
	if (status != B_OK) {
		BPrivate::release_folder(folder);
		return fCStatus = status;
	}
	return _SetEntry(folder, ref->name);
}

status_t BNode::SetTo(const BEntry* entry)
{
	// The buffers stay for the next entry: a walk sets one node to each file
	// of a large selection. The folder of the last one goes on every
	// failure, as Unset lets it go: a node that is not set holds nothing.
	fCStatus = B_NO_INIT;
	free(fAttrNames);
	fAttrNames = NULL;
	fAttrNamesSize = 0;
	fAttrNamesPos = 0;
	status_t status = B_OK;
	if (entry == NULL)
		status = B_BAD_VALUE;
	else if (entry->InitCheck() != B_OK)
		status = B_NO_INIT;
	else if (entry->fMode == 0) // its SetTo has just seen nothing there
		status = B_ENTRY_NOT_FOUND;
	else
		status = _SetPath(entry->fPath);
	if (status != B_OK) {
		BPrivate::release_folder(fFolder);
		fFolder = NULL;
		return fCStatus = status;
	}
	fPlain = S_ISREG(entry->fMode);
	BPrivate::hold_folder(entry->fFolder);
	return _SetEntry(entry->fFolder, entry->fRef.name);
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
	BPrivate::release_folder(fFolder);
	fFolder = NULL;
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
	free(fAttrNames);
	fAttrNames = NULL;
	fAttrNamesSize = 0;
	fAttrNamesPos = 0;
}

// The one name "BEOS:TYPE" goes to the file's type as file_type keeps it
// (in user.mime_type when it is a text): a deliberate quirk of this layer,
// so that the type the add-ons write is the one other programs read, and
// their sources stay those of the platform. Every other name is written
// just as it is given.
ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset,
                         const void* buffer, size_t length)
{
	(void)type; // the code is what the bytes say
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if ((buffer == NULL && length > 0) || offset < 0 || length > SSIZE_MAX ||
	    (uint64)offset > (uint64)SSIZE_MAX - length)
		return B_BAD_VALUE;
	xattr_name xattr;
	status_t status = _Reach(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(fFolder->fd, fName, fPlain, fFolder);

	// The whole new value: the common case replaces it as a whole.
	const char* value = (const char*)buffer;
	size_t size = length;
	std::string spliced;
	if (offset != 0) {
		status = read_attribute(entry, name, xattr.text, &spliced);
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

	if (is_file_type(name))
		status = BPrivate::write_file_type(entry, value, size);
	else if (entry.set(xattr.text, value, size, 0) != 0)
		status = status_from_errno(errno);
	return status == B_OK ? (ssize_t)length : status;
}

ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset,
                        void* buffer, size_t length) const
{
	(void)type; // the bytes are given whatever code they were written with
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if ((buffer == NULL && length > 0) || offset < 0 || length > SSIZE_MAX)
		return B_BAD_VALUE;
	xattr_name xattr;
	status_t status = _Reach(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(fFolder->fd, fName, fPlain);

	if (offset == 0 && length > 0 && !is_file_type(name)) {
		ssize_t read = entry.get(xattr.text, buffer, length);
		if (read >= 0)
			return read;
		// ERANGE: the value is longer than the buffer; take its start below.
		if (errno != ERANGE)
			return status_from_errno(errno);
	}

	std::string value;
	status = read_attribute(entry, name, xattr.text, &value);
	if (status != B_OK)
		return status;
	if ((uint64)offset >= value.size())
		return 0;
	size_t count = value.size() - (size_t)offset;
	if (count > length)
		count = length;
	if (count > 0)
		memcpy(buffer, value.data() + offset, count);
	return (ssize_t)count;
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	xattr_name xattr;
	status_t status = _Reach(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(fFolder->fd, fName, fPlain, fFolder);
	if (is_file_type(name))
		return BPrivate::remove_file_type(entry);
	if (entry.remove(xattr.text) != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (info == NULL)
		return B_BAD_VALUE;
	xattr_name xattr;
	status_t status = _Reach(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(fFolder->fd, fName, fPlain);
	std::string value;
	status = read_attribute(entry, name, xattr.text, &value);
	if (status != B_OK)
		return status;
	info->size = (off_t)value.size();
	info->type = inferred_code(value.data(), value.size());
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (buffer == NULL)
		return B_BAD_VALUE;

	if (fAttrNames == NULL) {
		status_t status = _Pin();
		if (status != B_OK)
			return status;
		entry_xattrs entry(fFolder->fd, fName, fPlain);
		std::string names;
		status = entry.list_whole(&names);
		// No user attributes at all on such a file system.
		if (status == B_NOT_SUPPORTED)
			return B_ENTRY_NOT_FOUND;
		if (status != B_OK)
			return status;
		fAttrNames = (char*)malloc(names.size() + 1);
		if (fAttrNames == NULL)
			return B_NO_MEMORY;
		memcpy(fAttrNames, names.data(), names.size());
		fAttrNames[names.size()] = '\0';
		fAttrNamesSize = names.size();
		fAttrNamesPos = 0;
	}

	while (fAttrNamesPos < fAttrNamesSize) {
		const char* name = fAttrNames + fAttrNamesPos;
		size_t length = strnlen(name, fAttrNamesSize - fAttrNamesPos);
		fAttrNamesPos += length + 1;
		if (strncmp(name, kValuePrefix, kValuePrefixLength) != 0)
			continue;
		// user.mime_type is the type, listed by its name; a user.BEOS:TYPE
		// beside it (of an earlier version) is hidden by it, as on reads.
		if (BPrivate::mime_type_xattr_enabled()) {
			if (strcmp(name, BPrivate::kMimeTypeXattr) == 0) {
				name = kTypeXattr;
				length = strlen(name);
			} else if (strcmp(name, kTypeXattr) == 0 &&
			           _HasXattr(BPrivate::kMimeTypeXattr)) {
				continue;
			}
		}
		size_t nameLength = length - kValuePrefixLength;
		if (nameLength == 0 || nameLength >= B_ATTR_NAME_LENGTH)
			continue;
		memcpy(buffer, name + kValuePrefixLength, nameLength);
		buffer[nameLength] = '\0';
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

// Whether the names listed hold xattr.
bool BNode::_HasXattr(const char* xattr) const
{
	const char* end = fAttrNames + fAttrNamesSize;
	for (const char* name = fAttrNames; name < end;
	     name += strnlen(name, end - name) + 1) {
		if (strcmp(name, xattr) == 0)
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
	status_t status = _Pin();
	if (status != B_OK)
		return status;
	if (BPrivate::entry_stat(fFolder->fd, fName, st) != 0)
		return status_from_errno(errno);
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
	if (_SetPath(node.fPath) == B_OK && node.fFolder != NULL) {
		BPrivate::hold_folder(node.fFolder);
		_SetEntry(node.fFolder, node.fName);
		fPlain = node.fPlain;
	}
	return *this;
}
