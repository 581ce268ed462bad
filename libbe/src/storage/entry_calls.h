// The stat and extended-attribute calls on an entry named by a pinned
// folder's descriptor and a name in it. This module owns the two spellings
// of each call: the *xattrat calls where the kernel has them (asked once),
// otherwise the same call on "/proc/self/fd/N/NAME"; and the path the
// system gives a descriptor. A final link is never followed. Each returns
// what its system call does: 0 or a size, or -1 and errno.
#ifndef LIBBE_ENTRY_CALLS_H
#define LIBBE_ENTRY_CALLS_H

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

class pinned_entry;

int entry_stat(int folder, const char* name, struct stat* st);

// The absolute path the system gives what the descriptor fd is open on
// (through /proc/self/fd): where that folder or file is now. 0, or -1 and
// errno (ENOENT for one that has no path any more).
int descriptor_path(int fd, std::string* path);

// The whole of a value that get(buffer, size) reads as getxattr(2) and
// listxattr(2) do (the size, or -1 and errno): one call into a small
// buffer, then, for a longer value, a size query and a read into room for
// one byte more, again while it grows in between. get never gets an empty
// buffer, which the kernel takes for a size query. B_OK;
// B_ENTRY_NOT_FOUND; B_NO_MEMORY; or the failing call's status.
status_t read_whole_value(const std::function<ssize_t(void*, size_t)>& get,
                          std::string* value);

// What tells a file apart from any other, also from a later file that gets
// its inode number: the device, the inode, and the first of these the file
// system gives: its birth time, its inode generation, else its
// modification time and size (which a change of an attribute leaves
// alone).
struct file_identity {
	enum kind { kNone = 0, kBirthTime = 1, kGeneration = 2, kModified = 3 };
	uint64 device = 0;
	uint64 inode = 0;
	uint32 kind = kNone;
	uint64 first = 0;  // seconds, the generation, or the nanoseconds
	uint64 second = 0; // nanoseconds, 0, or the size
};

// The identity of the entry, as the last entry_stat of this thread saw it
// when that was of the same folder and name (a walk stats each file just
// before it changes it), else asked anew; file: a descriptor of the file
// when the caller holds one, else -1. 0, or -1 and errno.
int entry_identity(int folder, const char* name, int file,
                   file_identity* identity);

// The attribute calls on one entry, for the length of one operation. On a
// kernel without the *xattrat calls, a plain file is opened once (read
// only, no link followed) and reached by its descriptor, which costs less
// than a walk through /proc; anything else, or a file that cannot be
// opened, is reached through /proc/self/fd/N/NAME.
class entry_xattrs
{
public:
	// plain: the entry was seen to be a plain file, which may be opened.
	// The entry must outlive the object.
	entry_xattrs(const pinned_entry& entry, bool plain);
	~entry_xattrs();
	entry_xattrs(const entry_xattrs&) = delete;
	entry_xattrs& operator=(const entry_xattrs&) = delete;

	ssize_t get(const char* xattr, void* value, size_t size);
	// The whole value of xattr (read_whole_value), and the whole list of
	// names.
	status_t get_whole(const char* xattr, std::string* value);
	status_t list_whole(std::string* names);
	int set(const char* xattr, const void* value, size_t size, int flags);
	int remove(const char* xattr);
	ssize_t list(char* names, size_t size);

	const pinned_entry& Entry() const
	{
		return fEntry;
	}
	// The identity of the entry (see entry_identity).
	int identity(file_identity* identity);

private:
	int _File();

	const pinned_entry& fEntry;
	int fFolder;
	const char* fName;
	bool fPlain;
	int fFile; // -1 not opened yet, -2 not to be opened
};

} // namespace BPrivate

#endif
