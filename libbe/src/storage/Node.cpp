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
#include "pinned_entry.h"
#include "settings.h"

namespace
{

// The xattr name of an attribute, as the calls on a node build it.
struct xattr_name {
	char text[XATTR_NAME_MAX + 1];
};

} // namespace

using BPrivate::entry_xattrs;
using BPrivate::is_file_type;
using BPrivate::status_from_errno;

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
    : fEntry(NULL), fPlain(false), fCStatus(B_NO_INIT), fAttrNames(NULL),
      fAttrNamesSize(0), fAttrNamesPos(0)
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
	delete fEntry;
}

status_t BNode::InitCheck() const
{
	return fCStatus;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	status_t status = BPrivate::make_pinned_entry(&fEntry);
	if (status == B_OK)
		status = BPrivate::pin_entry_of_ref(*ref, fEntry);
	if (status != B_OK)
		return fCStatus = status;
	struct stat st;
	if (fEntry->Stat(&st) != 0) {
		status = status_from_errno(errno);
		fEntry->Unset();
		return fCStatus = status;
	}
	fPlain = S_ISREG(st.st_mode);
	return fCStatus = B_OK;
}

status_t BNode::SetTo(const BEntry* entry)
{
	// The buffers stay for the next entry: a walk sets one node to each file
	// of a large selection. The folder of the last one goes on every
	// failure, as Unset lets it go: a node that is not set holds nothing.
	fCStatus = B_NO_INIT;
	_ForgetAttrNames();
	mode_t mode = 0;
	status_t status = B_OK;
	if (entry == NULL)
		status = B_BAD_VALUE;
	else if (entry->InitCheck() != B_OK)
		status = B_NO_INIT;
	else // B_ENTRY_NOT_FOUND when its SetTo has just seen nothing there
		status = entry->_GetMode(&mode);
	if (status == B_OK)
		status = BPrivate::make_pinned_entry(&fEntry);
	if (status == B_OK)
		status = fEntry->SetTo(*entry->fEntry);
	if (status != B_OK) {
		if (fEntry != NULL)
			fEntry->Unset();
		return fCStatus = status;
	}
	fPlain = S_ISREG(mode);
	return fCStatus = B_OK;
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == NULL || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	entry_ref ref;
	status_t status;
	try {
		std::string host = BPrivate::host_path_for(path);
		status = host.empty() ? B_ENTRY_NOT_FOUND
		                      : BPrivate::ref_for_host_path(host, &ref);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status != B_OK)
		return fCStatus = status;
	return SetTo(&ref);
}

void BNode::Unset()
{
	if (fEntry != NULL)
		fEntry->Unset();
	fPlain = false;
	fCStatus = B_NO_INIT;
	_ForgetAttrNames();
}

void BNode::_ForgetAttrNames()
{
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
	status_t status = make_xattr_name(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(*fEntry, fPlain);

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
	status_t status = make_xattr_name(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(*fEntry, fPlain);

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
	status_t status = make_xattr_name(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(*fEntry, fPlain);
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
	status_t status = make_xattr_name(name, &xattr);
	if (status != B_OK)
		return status;
	entry_xattrs entry(*fEntry, fPlain);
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
		entry_xattrs entry(*fEntry, fPlain);
		std::string names;
		status_t status = entry.list_whole(&names);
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
	if (fEntry->Stat(st) != 0)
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
	status_t status = BPrivate::make_pinned_entry(&fEntry);
	if (status == B_OK)
		status = fEntry->SetTo(*node.fEntry);
	fPlain = status == B_OK && node.fPlain;
	fCStatus = status;
	return *this;
}
