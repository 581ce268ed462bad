// The one table from errno values to platform statuses.
#include <errno.h>

#include <gtest/gtest.h>

#include "errno_status.h"

namespace
{

struct errno_case {
	int error;
	status_t status;
};

const errno_case kCases[] = {
    {0, B_OK},
    {EPERM, B_NOT_ALLOWED},
    {EACCES, B_PERMISSION_DENIED},
    {ENOENT, B_ENTRY_NOT_FOUND},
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
    {EBADF, B_FILE_ERROR},
    {EIO, B_IO_ERROR},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {EMFILE, B_NO_MORE_FDS},
    {ENFILE, B_NO_MORE_FDS},
    {ENOTSUP, B_NOT_SUPPORTED},
    {EOPNOTSUPP, B_NOT_SUPPORTED},
    {EINTR, B_INTERRUPTED},
    {EAGAIN, B_WOULD_BLOCK},
    {ETIMEDOUT, B_TIMED_OUT},
    {E2BIG, B_TOO_MANY_ARGS},
    {EFBIG, B_FILE_TOO_LARGE},
    {ERANGE, B_RESULT_NOT_REPRESENTABLE},
    {EOVERFLOW, B_BUFFER_OVERFLOW},
    {ENXIO, B_POSIX_ENXIO},
    {ENODEV, B_DEVICE_NOT_FOUND},
    {EPIPE, B_BUSTED_PIPE},
    // Nothing on the platform stands for these.
    {ENOTSOCK, B_ERROR},
    {EHOSTDOWN, B_ERROR},
    {-5, B_ERROR},
};

TEST(ErrnoStatus, MapsEachErrnoToThePlatformStatus)
{
	for (const errno_case& c : kCases) {
		EXPECT_EQ(BPrivate::status_from_errno(c.error), c.status)
		    << "errno " << c.error << " (" << strerror(c.error) << ")";
	}
}

TEST(ErrnoStatus, PlatformValuesAreTheOnesCallersCompareWith)
{
	// Values the add-ons' status report prints by name.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, (status_t)0x80006003);
	EXPECT_EQ(B_FILE_EXISTS, (status_t)0x80006002);
	EXPECT_EQ(B_NOT_ALLOWED, (status_t)0x8000000f);
	EXPECT_EQ(B_PERMISSION_DENIED, (status_t)0x80000002);
	EXPECT_EQ(B_NOT_SUPPORTED, (status_t)0x8000702b);
}

} // namespace
