// The entry calls over Linux: fstatat, and the *xattrat calls (Linux 6.13)
// or, where they cannot be used (a kernel that answers them ENOSYS, as
// Debian 12's 6.1, or a seccomp filter that refuses them), the f*xattr
// calls on the plain file opened in the pinned folder, or the l*xattr calls
// through the folder's /proc/self/fd link; both reach the very folder the
// descriptor holds wherever it now is.
#include "entry_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "errno_status.h"
#include "pinned_entry.h"

namespace BPrivate
{

namespace
{

// The same numbers on every architecture (the unified syscall table).
const long kSetXattrAt = 463;
const long kGetXattrAt = 464;
const long kListXattrAt = 465;
const long kRemoveXattrAt = 466;

// The kernel's struct xattr_args.
struct xattr_args {
	uint64_t value;
	uint32_t size;
	uint32_t flags;
};

enum spelling { kUnknown, kXattrAt, kProcPath };
std::atomic<int> sSpelling{kUnknown};

// A flag that no kernel takes: a kernel that has the *xattrat calls
// refuses it with EINVAL before it looks at the folder, the name or the
// value.
const unsigned kNoSuchFlag = 0x80000000u;

// Whether each *xattrat call answers as a kernel that has it does: made
// once, with the flag above, on the caller's own folder descriptor, so
// that no file's refusal can be in the answer. ENOSYS (a kernel without
// them, as Debian 12's 6.1) or anything else (a seccomp filter's EPERM,
// as some container runtimes answer) means they are not to be used.
bool xattrat_answers(int folder)
{
	int saved = errno;
	bool usable =
	    syscall(kGetXattrAt, folder, "", kNoSuchFlag, "user.", NULL, 0) < 0 &&
	    errno == EINVAL &&
	    syscall(kSetXattrAt, folder, "", kNoSuchFlag, "user.", NULL, 0) < 0 &&
	    errno == EINVAL &&
	    syscall(kListXattrAt, folder, "", kNoSuchFlag, NULL, 0) < 0 &&
	    errno == EINVAL &&
	    syscall(kRemoveXattrAt, folder, "", kNoSuchFlag, "user.") < 0 &&
	    errno == EINVAL;
	errno = saved;
	return usable;
}

// Whether to make the *xattrat call: settled at the first call of the
// process, and given up when one answers ENOSYS all the same.
bool try_xattrat(int folder)
{
	int spelling = sSpelling.load(std::memory_order_relaxed);
	if (spelling == kUnknown) {
		spelling = xattrat_answers(folder) ? kXattrAt : kProcPath;
		sSpelling.store(spelling, std::memory_order_relaxed);
	}
	return spelling == kXattrAt;
}

// True when a *xattrat call answered ENOSYS, so that it must be made
// again the other way (and every later one is).
bool answered_enosys(long result)
{
	if (result < 0 && errno == ENOSYS) {
		sSpelling.store(kProcPath, std::memory_order_relaxed);
		return true;
	}
	return false;
}

// "/proc/self/fd/N/NAME": an entry name is at most 255 bytes.
struct proc_path {
	char text[sizeof "/proc/self/fd//" + 10 + 256];
};

const char* proc_path_of(int folder, const char* name, proc_path* out)
{
	int length = snprintf(out->text, sizeof out->text, "/proc/self/fd/%d/%s",
	                      folder, name);
	if (length < 0 || (size_t)length >= sizeof out->text) {
		errno = ENAMETOOLONG;
		return NULL;
	}
	return out->text;
}

// A call's result through /proc, with the errno that says so when it
// failed for want of /proc.
template <typename T> T through_proc(T result)
{
	if (result < 0)
		errno = proc_call_errno(errno);
	return result;
}

const unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

// What the last entry_stat of this thread saw, so that the identity of the
// file a walk is about to change costs no call of its own.
struct last_stat {
	int folder = -1;
	char name[256];
	struct statx st;
};

thread_local last_stat tLastStat;

void fill_stat(const struct statx& x, struct stat* st)
{
	memset(st, 0, sizeof *st);
	st->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
	st->st_ino = x.stx_ino;
	st->st_mode = x.stx_mode;
	st->st_nlink = x.stx_nlink;
	st->st_uid = x.stx_uid;
	st->st_gid = x.stx_gid;
	st->st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
	st->st_size = (off_t)x.stx_size;
	st->st_blksize = x.stx_blksize;
	st->st_blocks = (blkcnt_t)x.stx_blocks;
	st->st_atim = {x.stx_atime.tv_sec, x.stx_atime.tv_nsec};
	st->st_mtim = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
	st->st_ctim = {x.stx_ctime.tv_sec, x.stx_ctime.tv_nsec};
}

// The identity in x; the generation is asked through file (or a
// descriptor opened for it) only where there is no birth time.
void identity_of(const struct statx& x, int folder, const char* name, int file,
                 file_identity* identity)
{
	identity->device = makedev(x.stx_dev_major, x.stx_dev_minor);
	identity->inode = x.stx_ino;
	if ((x.stx_mask & STATX_BTIME) != 0) {
		identity->kind = file_identity::kBirthTime;
		identity->first = (uint64)x.stx_btime.tv_sec;
		identity->second = x.stx_btime.tv_nsec;
		return;
	}
	int fd = file;
	if (fd < 0 && S_ISREG(x.stx_mode))
		fd = openat(folder, name,
		            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	int generation = 0;
	bool known = fd >= 0 && ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
	if (fd >= 0 && fd != file)
		close(fd);
	if (known) {
		identity->kind = file_identity::kGeneration;
		identity->first = (uint32)generation;
		identity->second = 0;
		return;
	}
	identity->kind = file_identity::kModified;
	identity->first =
	    (uint64)x.stx_mtime.tv_sec * 1000000000ull + x.stx_mtime.tv_nsec;
	identity->second = x.stx_size;
}

} // namespace

int entry_stat(int folder, const char* name, struct stat* st)
{
	last_stat& last = tLastStat;
	size_t length = strlen(name);
	if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxMask,
	          &last.st) != 0) {
		last.folder = -1;
		return -1;
	}
	if (length < sizeof last.name) {
		memcpy(last.name, name, length + 1);
		last.folder = folder;
	} else {
		last.folder = -1;
	}
	fill_stat(last.st, st);
	return 0;
}

int entry_identity(int folder, const char* name, int file,
                   file_identity* identity)
{
	last_stat& last = tLastStat;
	if (last.folder != folder || strcmp(last.name, name) != 0) {
		struct stat st;
		if (entry_stat(folder, name, &st) != 0)
			return -1;
	}
	identity_of(last.st, folder, name, file, identity);
	return 0;
}

int descriptor_path(int fd, std::string* path)
{
	char link[sizeof "/proc/self/fd/" + 10];
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	char text[PATH_MAX];
	ssize_t length = readlink(link, text, sizeof text);
	if (length < 0) {
		errno = proc_call_errno(errno);
		return -1;
	}
	// A path that does not start at the root (a descriptor of another
	// view of the file system), or one cut short, names nothing here.
	if (length == 0 || length == (ssize_t)sizeof text || text[0] != '/') {
		errno = ENOENT;
		return -1;
	}
	try {
		path->assign(text, (size_t)length);
	} catch (const std::bad_alloc&) {
		errno = ENOMEM;
		return -1;
	}
	return 0;
}

entry_xattrs::entry_xattrs(const pinned_entry& entry, bool plain)
    : fEntry(entry), fFolder(entry.Folder()), fName(entry.Name()),
      fPlain(plain), fFile(-1)
{
}

entry_xattrs::~entry_xattrs()
{
	if (fFile >= 0)
		close(fFile);
}

// The plain file's descriptor for the calls without *xattrat, or -1 to go
// through /proc.
int entry_xattrs::_File()
{
	if (fFile == -1) {
		int fd = fPlain ? openat(fFolder, fName,
		                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
		                             O_CLOEXEC)
		                : -1;
		fFile = fd >= 0 ? fd : -2;
	}
	return fFile >= 0 ? fFile : -1;
}

ssize_t entry_xattrs::get(const char* xattr, void* value, size_t size)
{
	if (try_xattrat(fFolder)) {
		xattr_args args = {(uint64_t)(uintptr_t)value, (uint32_t)size, 0};
		long result = syscall(kGetXattrAt, fFolder, fName, AT_SYMLINK_NOFOLLOW,
		                      xattr, &args, sizeof args);
		if (!answered_enosys(result))
			return result;
	}
	if (_File() >= 0)
		return fgetxattr(fFile, xattr, value, size);
	proc_path path;
	if (proc_path_of(fFolder, fName, &path) == NULL)
		return -1;
	return through_proc(lgetxattr(path.text, xattr, value, size));
}

status_t read_whole_value(const std::function<ssize_t(void*, size_t)>& get,
                          std::string* value)
{
	char small[256];
	ssize_t read = get(small, sizeof small);
	try {
		while (read < 0 && errno == ERANGE) {
			ssize_t size = get(NULL, 0);
			if (size < 0)
				break;
			value->resize((size_t)size + 1);
			read = get(value->data(), value->size());
			if (read >= 0) {
				value->resize((size_t)read);
				return B_OK;
			}
		}
		if (read >= 0) {
			value->assign(small, (size_t)read);
			return B_OK;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return status_from_errno(errno);
}

status_t entry_xattrs::get_whole(const char* xattr, std::string* value)
{
	return read_whole_value(
	    [&](void* buffer, size_t size) { return get(xattr, buffer, size); },
	    value);
}

status_t entry_xattrs::list_whole(std::string* names)
{
	return read_whole_value(
	    [&](void* buffer, size_t size) { return list((char*)buffer, size); },
	    names);
}

int entry_xattrs::set(const char* xattr, const void* value, size_t size,
                      int flags)
{
	if (try_xattrat(fFolder)) {
		xattr_args args = {(uint64_t)(uintptr_t)value, (uint32_t)size,
		                   (uint32_t)flags};
		long result = syscall(kSetXattrAt, fFolder, fName, AT_SYMLINK_NOFOLLOW,
		                      xattr, &args, sizeof args);
		if (!answered_enosys(result))
			return (int)result;
	}
	if (_File() >= 0)
		return fsetxattr(fFile, xattr, value, size, flags);
	proc_path path;
	if (proc_path_of(fFolder, fName, &path) == NULL)
		return -1;
	return through_proc(lsetxattr(path.text, xattr, value, size, flags));
}

int entry_xattrs::remove(const char* xattr)
{
	if (try_xattrat(fFolder)) {
		long result =
		    syscall(kRemoveXattrAt, fFolder, fName, AT_SYMLINK_NOFOLLOW, xattr);
		if (!answered_enosys(result))
			return (int)result;
	}
	if (_File() >= 0)
		return fremovexattr(fFile, xattr);
	proc_path path;
	if (proc_path_of(fFolder, fName, &path) == NULL)
		return -1;
	return through_proc(lremovexattr(path.text, xattr));
}

int entry_xattrs::identity(file_identity* identity)
{
	// The descriptor the calls without *xattrat use anyway, where there
	// is one.
	int file = try_xattrat(fFolder) ? -1 : _File();
	return entry_identity(fFolder, fName, file, identity);
}

ssize_t entry_xattrs::list(char* names, size_t size)
{
	if (try_xattrat(fFolder)) {
		long result = syscall(kListXattrAt, fFolder, fName, AT_SYMLINK_NOFOLLOW,
		                      names, size);
		if (!answered_enosys(result))
			return result;
	}
	if (_File() >= 0)
		return flistxattr(fFile, names, size);
	proc_path path;
	if (proc_path_of(fFolder, fName, &path) == NULL)
		return -1;
	return through_proc(llistxattr(path.text, names, size));
}

} // namespace BPrivate
