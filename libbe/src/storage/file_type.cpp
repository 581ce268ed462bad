// The type and its mirror, written whole. Two things keep them together:
//
// - A lock a folder: every write or removal of a type in the folder holds
//   the folder's type lock (flock(2) on the folder between processes, kept
//   across the writes of a walk over one folder; a mutex in the process),
//   so runs of any user at the same time take turns, and each one starts
//   from what the last one left.
// - An order of calls after which a kill leaves the type and the mirror
//   agreeing, or one of them absent (a mirror alone reads as the type):
//   a new type makes the mirror first; over an old one the mirror goes,
//   the type is replaced, the mirror is made again; a removal takes the
//   type first. A failed call puts back what was there before it. A type
//   whose mirror does not fit beside it is written alone.
#include "file_type.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <mutex>
#include <new>

#include "entry_calls.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "settings.h"
#include "type_lock.h"

namespace BPrivate
{

const char kMimeTypeXattr[] = "user.mime_type";

namespace
{

const char kTypeName[] = "BEOS:TYPE";
const char kTypeXattr[] = "user.BEOS:TYPE";
// The lock descriptor of a folder that cannot be opened for it (a folder
// that may be searched but not read): the order of calls alone holds there.
const int kNoLock = -2;

// The type writes of this process take turns. When the host asks for it,
// the process keeps the flock of the folder it last wrote in (held, so
// that its descriptors stay open) until it writes in another folder, the
// nodes set in that folder are unset, it takes the clipboard lock or
// shows an alert, or the host's run ends: a walk over one folder locks it
// once. A process keeps
// at most one folder's flock and lets go of it before it may wait on
// another lock, so runs never wait on each other in a circle; one that
// dies lets go of it with its descriptors.
std::mutex sTypeWrites;
bool sKeep = false;
pinned_folder* sKept = NULL;

// Let go of the kept flock; sTypeWrites is held.
void let_go_kept()
{
	if (sKept == NULL)
		return;
	flock(sKept->lockFd, LOCK_UN);
	release_folder(sKept);
	sKept = NULL;
}

// The folder's type lock, held for one write or removal, and kept after it
// when the host asked for it.
class type_lock
{
public:
	explicit type_lock(pinned_folder* folder) : fGuard(sTypeWrites)
	{
		if (sKept == folder)
			return;
		let_go_kept();
		if (folder->lockFd == -1) {
			int fd = openat(folder->fd, ".",
			                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
			folder->lockFd = fd >= 0 ? fd : kNoLock;
		}
		if (folder->lockFd < 0)
			return;
		int result;
		while ((result = flock(folder->lockFd, LOCK_EX)) != 0 && errno == EINTR)
			;
		if (result == 0) {
			hold_folder(folder);
			sKept = folder;
		}
	}
	~type_lock()
	{
		if (!sKeep)
			let_go_kept();
	}
	type_lock(const type_lock&) = delete;
	type_lock& operator=(const type_lock&) = delete;

private:
	std::lock_guard<std::mutex> fGuard;
};

// The whole value of xattr: one call for a value that fits a type's
// length, a size probe for a longer one. B_OK, B_ENTRY_NOT_FOUND,
// B_NO_MEMORY, or the failing call's status.
status_t read_whole(entry_xattrs& entry, const char* xattr, std::string* value)
{
	char small[256];
	ssize_t read = entry.get(xattr, small, sizeof small);
	try {
		if (read >= 0) {
			value->assign(small, (size_t)read);
			return B_OK;
		}
		while (errno == ERANGE) {
			ssize_t size = entry.get(xattr, NULL, 0);
			if (size < 0)
				break;
			value->resize((size_t)size);
			read = entry.get(xattr, value->data(), value->size());
			if (read >= 0) {
				value->resize((size_t)read);
				return B_OK;
			}
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return status_from_errno(errno);
}

// Put xattr back as it was (absent when had is false); 0 or -1 and errno.
int put_back(entry_xattrs& entry, const char* xattr, bool had,
             const std::string& value)
{
	if (had)
		return entry.set(xattr, value.data(), value.size(), 0);
	int result = entry.remove(xattr);
	return result == 0 || errno == ENODATA ? 0 : -1;
}

// Whether a write failed for want of room beside the file's other xattrs.
bool is_full(int error)
{
	return error == ENOSPC || error == E2BIG;
}

// Whether a read said the xattr is there (B_OK) or not (B_ENTRY_NOT_FOUND);
// any other status is returned by the caller.
bool is_answer(status_t status)
{
	return status == B_OK || status == B_ENTRY_NOT_FOUND;
}

} // namespace

bool is_file_type(const char* name)
{
	return strcmp(name, kTypeName) == 0 && mime_type_mirror_enabled();
}

status_t read_file_type(entry_xattrs& entry, std::string* value, bool* mirrored)
{
	*mirrored = false;
	status_t status = read_whole(entry, kTypeXattr, value);
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	*mirrored = true;
	return read_whole(entry, kMimeTypeXattr, value);
}

status_t write_file_type(pinned_folder* pinned, entry_xattrs& entry,
                         const void* value, size_t size)
{
	size_t text = strnlen((const char*)value, size);
	type_lock lock(pinned);

	if (text > 0) {
		// A file with no mirror (a new one, mostly) takes two calls; in
		// between it has the mirror alone. Only a file that had a type
		// without a mirror (written with the mirror off) shows, in that
		// moment, the new mirror beside the old type.
		if (entry.set(kMimeTypeXattr, value, text, XATTR_CREATE) == 0) {
			if (entry.set(kTypeXattr, value, size, XATTR_CREATE) == 0)
				return B_OK;
			int error = errno;
			if (error == EEXIST) {
				if (entry.set(kTypeXattr, value, size, 0) == 0)
					return B_OK;
				error = errno;
			}
			entry.remove(kMimeTypeXattr);
			// Both do not fit (a file system keeps all of a file's xattrs
			// in one block): the type goes in alone.
			if (!is_full(error))
				return status_from_errno(error);
			if (entry.set(kTypeXattr, value, size, 0) == 0)
				return B_OK;
			return status_from_errno(errno);
		}
		if (is_full(errno)) {
			// Not even the mirror fits: the type goes in alone, if it can.
			if (entry.set(kTypeXattr, value, size, 0) == 0)
				return B_OK;
			return status_from_errno(errno);
		}
		if (errno != EEXIST)
			return status_from_errno(errno);
	}

	// A mirror is there, maybe one another program set: it is kept aside
	// until the new type is in.
	std::string oldType;
	std::string oldMirror;
	status_t typeRead = read_whole(entry, kTypeXattr, &oldType);
	if (!is_answer(typeRead))
		return typeRead;
	status_t mirrorRead = read_whole(entry, kMimeTypeXattr, &oldMirror);
	if (!is_answer(mirrorRead))
		return mirrorRead;
	bool hadType = typeRead == B_OK;
	bool hadMirror = mirrorRead == B_OK;

	if (hadMirror && entry.remove(kMimeTypeXattr) != 0 && errno != ENODATA)
		return status_from_errno(errno);
	if (entry.set(kTypeXattr, value, size, 0) != 0) {
		int error = errno;
		put_back(entry, kMimeTypeXattr, hadMirror, oldMirror);
		return status_from_errno(error);
	}
	if (text > 0 && entry.set(kMimeTypeXattr, value, text, 0) != 0) {
		int error = errno;
		// The type is in, and its mirror does not fit beside it: the type
		// stays alone, and other programs see no type rather than the old
		// one.
		if (is_full(error))
			return B_OK;
		put_back(entry, kTypeXattr, hadType, oldType);
		put_back(entry, kMimeTypeXattr, hadMirror, oldMirror);
		return status_from_errno(error);
	}
	return B_OK;
}

void keep_type_locks(bool keep)
{
	std::lock_guard<std::mutex> guard(sTypeWrites);
	sKeep = keep;
	if (!keep)
		let_go_kept();
}

void release_type_lock()
{
	std::lock_guard<std::mutex> guard(sTypeWrites);
	let_go_kept();
}

void release_type_lock_of(pinned_folder* folder)
{
	std::unique_lock<std::mutex> guard(sTypeWrites, std::try_to_lock);
	if (guard.owns_lock() && folder == sKept)
		let_go_kept();
}

status_t remove_file_type(pinned_folder* pinned, entry_xattrs& entry)
{
	type_lock lock(pinned);
	bool typeRemoved = entry.remove(kTypeXattr) == 0;
	if (!typeRemoved && errno != ENODATA)
		return status_from_errno(errno);
	// Killed here, the file keeps the mirror alone, which still reads as
	// its type.
	if (entry.remove(kMimeTypeXattr) == 0)
		return B_OK;
	if (errno == ENODATA)
		return typeRemoved ? B_OK : B_ENTRY_NOT_FOUND;
	int error = errno;
	if (typeRemoved) {
		// The mirror stays: the type goes back, as the text it mirrors.
		std::string mirror;
		if (read_whole(entry, kMimeTypeXattr, &mirror) == B_OK)
			entry.set(kTypeXattr, mirror.c_str(), mirror.size() + 1, 0);
	}
	return status_from_errno(error);
}

} // namespace BPrivate
