// BNode: an open node (file, folder, link or other) and its attributes.
#ifndef _NODE_H
#define _NODE_H

#include <Statable.h>
#include <SupportDefs.h>
#include <fs_attr.h>

class BDirectory;
class BEntry;
struct entry_ref;

namespace BPrivate
{
class pinned_entry;
} // namespace BPrivate

// Attributes live in Linux extended attributes: attribute NAME is the
// xattr "user.NAME" and holds the attribute's bytes unchanged. Its type code
// is what the bytes say: a value that ends in a NUL reads as B_STRING_TYPE,
// any other as B_RAW_TYPE (no code is kept beside them). The file's type,
// "BEOS:TYPE", and the xattr "user.mime_type" that other Linux programs
// read and write are one value: the latter holds the type's text without
// its NUL, a file that has only it reads it as its "BEOS:TYPE" (a
// B_MIME_STRING_TYPE value without a NUL), and both are written and
// removed together.
//
// A node names its entry by the folder that holds it, held open, and its
// name: every call reaches that folder wherever it now is.
class BNode : public BStatable
{
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BNode& node);
	virtual ~BNode();

	// The status of the last SetTo: B_OK when open, B_NO_INIT when unset.
	status_t InitCheck() const;

	// Set the node to the entry named (a symbolic link itself, not its
	// target); something must exist there. Nothing is opened, so a FIFO, a
	// socket or a device is set at once. B_OK; B_BAD_VALUE for NULL;
	// B_ENTRY_NOT_FOUND; B_PERMISSION_DENIED; B_NO_MEMORY; or the failing
	// call's status.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	void Unset();

	// Write length bytes of buffer to the attribute at offset, tagged with
	// type. Returns the bytes written, or a negative status: B_NO_INIT;
	// B_BAD_VALUE; B_NOT_SUPPORTED when the file system keeps no user
	// attributes; B_NOT_ALLOWED, B_PERMISSION_DENIED, B_DEVICE_FULL,
	// B_READ_ONLY_DEVICE, B_NAME_TOO_LONG; or the failing call's status.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset,
	                  const void* buffer, size_t length);
	// Copy at most length bytes of the attribute, from offset, into buffer,
	// whatever type code it carries. Returns the bytes copied (0 for an
	// empty attribute or an offset at its end), or a negative status:
	// B_ENTRY_NOT_FOUND when there is no such attribute; B_NO_INIT;
	// B_BAD_VALUE; B_NOT_SUPPORTED; or the failing call's status.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset,
	                 void* buffer, size_t length) const;
	// Remove the attribute. B_OK; B_ENTRY_NOT_FOUND when there is none;
	// B_NO_INIT; B_NOT_ALLOWED; B_PERMISSION_DENIED; B_NOT_SUPPORTED;
	// B_READ_ONLY_DEVICE; or the failing call's status.
	status_t RemoveAttr(const char* name);
	// Fill info with the attribute's type code and size. B_OK;
	// B_ENTRY_NOT_FOUND; B_NO_INIT; B_BAD_VALUE; B_NOT_SUPPORTED; or the
	// failing call's status.
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	// Copy the name of the next attribute into buffer (B_ATTR_NAME_LENGTH
	// bytes). B_OK; B_ENTRY_NOT_FOUND after the last one; B_NO_INIT.
	status_t GetNextAttrName(char* buffer);

	virtual status_t GetStat(struct stat* st) const;

	BNode& operator=(const BNode& node);

private:
	friend class BDirectory;
	friend class BEntry;

	void _ForgetAttrNames();
	bool _HasXattr(const char* xattr) const;

	// The node's entry: its folder, held open, and its name there ("."
	// for a folder set by its path); every call goes through it. Made by
	// the first SetTo.
	BPrivate::pinned_entry* fEntry;
	// Seen to be a plain file, which a call may open.
	bool fPlain;
	status_t fCStatus;
	char* fAttrNames; // names listed by GetNextAttrName, or NULL
	size_t fAttrNamesSize;
	size_t fAttrNamesPos;
};

#endif // _NODE_H
