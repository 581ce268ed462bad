// The one table from Linux errno values to the platform's status codes.
#include "errno_status.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace BPrivate
{

namespace
{

struct errno_mapping {
	int error;
	status_t status;
};

// Where the platform names a POSIX error in its own range, the value is
// that name; the rest map to the closest status the callers test for.
constexpr errno_mapping kErrnoTable[] = {
    {EPERM, B_NOT_ALLOWED},
    {EACCES, B_PERMISSION_DENIED},
    {ENOENT, B_ENTRY_NOT_FOUND},
    // A missing extended attribute.
    {ENODATA, B_ENTRY_NOT_FOUND},
    {EEXIST, B_FILE_EXISTS},
    {ENOSPC, B_DEVICE_FULL},
    {EDQUOT, B_DEVICE_FULL},
    {EROFS, B_READ_ONLY_DEVICE},
    {ENOTDIR, B_NOT_A_DIRECTORY},
    {EISDIR, B_IS_A_DIRECTORY},
    {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ELOOP, B_LINK_LIMIT},
    {ENOMEM, B_NO_MEMORY},
    {EINVAL, B_BAD_VALUE},
    {EBUSY, B_BUSY},
    {ETXTBSY, B_BUSY},
    {EBADF, B_FILE_ERROR},
    {EIO, B_IO_ERROR},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {EMFILE, B_NO_MORE_FDS},
    {ENFILE, B_NO_MORE_FDS},
    {ENOTSUP, B_NOT_SUPPORTED},
#if EOPNOTSUPP != ENOTSUP
    {EOPNOTSUPP, B_NOT_SUPPORTED},
#endif
    {EINTR, B_INTERRUPTED},
    {EAGAIN, B_WOULD_BLOCK},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, B_WOULD_BLOCK},
#endif
    {ETIMEDOUT, B_TIMED_OUT},
    {ECANCELED, B_CANCELED},
    {EPIPE, B_BUSTED_PIPE},
    {EFAULT, B_BAD_ADDRESS},
    {ENOEXEC, B_NOT_AN_EXECUTABLE},
    {EBADMSG, B_BAD_DATA},
    // An extended attribute value larger than the file system takes comes
    // back as E2BIG; the platform's own name for E2BIG is kept.
    {E2BIG, B_TOO_MANY_ARGS},
    {EFBIG, B_FILE_TOO_LARGE},
    {ERANGE, B_RESULT_NOT_REPRESENTABLE},
    {EOVERFLOW, B_BUFFER_OVERFLOW},
    {ENXIO, B_POSIX_ENXIO},
    {ENODEV, B_DEVICE_NOT_FOUND},
    {ECHILD, B_POSIX_ECHILD},
    {EDEADLK, B_POSIX_EDEADLK},
    {EMLINK, B_POSIX_EMLINK},
    {ENOLCK, B_POSIX_ENOLCK},
    {ENOSYS, B_POSIX_ENOSYS},
    {ENOTTY, B_POSIX_ENOTTY},
    {ESPIPE, B_POSIX_ESPIPE},
    {ESRCH, B_POSIX_ESRCH},
    {EDOM, B_POSIX_EDOM},
    {kNoProcErrno, kNeedsProc},
};

} // namespace

status_t status_from_errno(int error)
{
	if (error == 0)
		return B_OK;
	for (const errno_mapping& mapping : kErrnoTable) {
		if (mapping.error == error)
			return mapping.status;
	}
	return B_ERROR;
}

int proc_call_errno(int error)
{
	if (error == ENOENT && faccessat(AT_FDCWD, "/proc/self/fd", F_OK, 0) != 0)
		return kNoProcErrno;
	return error;
}

} // namespace BPrivate
