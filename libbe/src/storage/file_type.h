// A file's type as one value: the attribute "BEOS:TYPE" (user.BEOS:TYPE)
// and its mirror user.mime_type, where other programs on Linux keep a
// file's MIME type (its text, without a NUL). This module owns how the two
// are read, written and removed together; the storage classes reach it for
// the one name "BEOS:TYPE" while the mirror is on.
#ifndef LIBBE_FILE_TYPE_H
#define LIBBE_FILE_TYPE_H

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

struct pinned_folder;
class entry_xattrs;

// The xattr of the mirror.
extern const char kMimeTypeXattr[];

// Whether name is the type kept as one value with its mirror: "BEOS:TYPE"
// while the mirror is on (BE_MIME_TYPE_MIRROR is not "0").
bool is_file_type(const char* name);

// The type of the entry: its own bytes, or, when it has
// none, the mirror's text as another program set it (mirrored then true).
// B_OK; B_ENTRY_NOT_FOUND when it has neither; B_NO_MEMORY; or the failing
// call's status.
status_t read_file_type(entry_xattrs& entry, std::string* value,
                        bool* mirrored);

// Make value (the type's bytes) the type of the entry in folder, and its text
// (up to the first NUL) the mirror; an empty text leaves no mirror. On failure
// the file keeps the type and the mirror it had, also one another program set.
// B_OK or the failing call's status.
status_t write_file_type(pinned_folder* folder, entry_xattrs& entry,
                         const void* value, size_t size);

// Remove the type and its mirror. B_OK when either was there;
// B_ENTRY_NOT_FOUND when neither was; or the failing call's status (the
// file then keeps its type).
status_t remove_file_type(pinned_folder* folder, entry_xattrs& entry);

// Let go of the type lock kept on folder, for a node that leaves it; left
// to the next write or the run's end while a write is under way (also one
// cut short by a crash, so that the exit never waits for it).
void release_type_lock_of(pinned_folder* folder);

} // namespace BPrivate

#endif
