// A file's type, kept in one extended attribute so that every change of it
// is one system call, which the kernel makes whole.
//
// While the setting is on (BE_MIME_TYPE_XATTR, or the older
// BE_MIME_TYPE_MIRROR, not "0"), a type that is a text (bytes whose one NUL
// ends them) lives in user.mime_type, without its NUL, where other programs
// on Linux read a file's type; any other value (raw bytes, the empty type)
// lives in user.BEOS:TYPE. Off, the type is user.BEOS:TYPE alone and
// user.mime_type is neither read nor written.
//
// Files of earlier versions may hold both; a read takes user.mime_type
// first, so they read as their type, and their next change leaves one.
#ifndef LIBBE_FILE_TYPE_H
#define LIBBE_FILE_TYPE_H

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

class entry_xattrs;

// The xattr other programs keep a file's MIME type in.
extern const char kMimeTypeXattr[];

// Whether attribute name is the file's type, "BEOS:TYPE": every read and
// change of it goes through this module, which follows the setting and
// records the changes in the history of a run (type_history.h). Every
// other name is one xattr of its own.
bool is_file_type(const char* name);

// The type of the entry, its NUL given back when it came from
// user.mime_type (with the setting off, user.BEOS:TYPE alone). B_OK;
// B_ENTRY_NOT_FOUND when it has none; B_NO_MEMORY; or the failing call's
// status.
status_t read_file_type(entry_xattrs& entry, std::string* value);

// Make value (the type's bytes) the type of the entry: the new value is
// written first, then the other xattr goes where it is there. On failure
// the file reads as the type it had. B_OK or the failing call's status.
status_t write_file_type(entry_xattrs& entry, const void* value, size_t size);

// Remove the type: the xattr that a read takes second goes first, so that
// at every moment the file reads as its old type or as none. B_OK when it
// had one; B_ENTRY_NOT_FOUND when it had none; or the failing call's status
// (the file then reads as its old type).
status_t remove_file_type(entry_xattrs& entry);

// Remove the type value that write_file_type wrote and the file still
// reads as: a text goes with its one xattr, which that write left alone
// (a read fewer than remove_file_type); anything else as remove_file_type.
status_t remove_written_type(entry_xattrs& entry, const std::string& value);

} // namespace BPrivate

#endif
