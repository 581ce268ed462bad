#include "xattr_at.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

// The C library here predates the calls; their numbers are the same on
// every architecture.
#ifndef __NR_setxattrat
#define __NR_setxattrat 463
#define __NR_getxattrat 464
#define __NR_listxattrat 465
#define __NR_removexattrat 466
#endif

namespace
{

// The kernel's struct xattr_args.
struct xattr_args {
	uint64_t value;
	uint32_t size;
	uint32_t flags;
};

} // namespace

bool BPrivate::xattr_at_supported()
{
	// 0: not asked yet, 1: there, 2: missing.
	static std::atomic<int> known{0};
	int state = known.load(std::memory_order_relaxed);
	if (state == 0) {
		// Asking for the size of the root's list succeeds where the call
		// exists; a kernel without it says ENOSYS, a sandbox that filters
		// unknown calls may say EPERM.
		long result = syscall(__NR_listxattrat, AT_FDCWD, "/",
		                      AT_SYMLINK_NOFOLLOW, (char*)0, (size_t)0);
		state = result >= 0 || errno == ENOTSUP ? 1 : 2;
		known.store(state, std::memory_order_relaxed);
	}
	return state == 1;
}

ssize_t BPrivate::get_xattr_at(int folder, const char* name,
                               const char* attribute, void* value, size_t size)
{
	xattr_args args = {(uint64_t)(uintptr_t)value, (uint32_t)size, 0};
	if (size > UINT32_MAX)
		args.size = UINT32_MAX;
	return syscall(__NR_getxattrat, folder, name, AT_SYMLINK_NOFOLLOW,
	               attribute, &args, sizeof args);
}

int BPrivate::set_xattr_at(int folder, const char* name, const char* attribute,
                           const void* value, size_t size, int flags)
{
	if (size > UINT32_MAX) {
		errno = E2BIG;
		return -1;
	}
	xattr_args args = {(uint64_t)(uintptr_t)value, (uint32_t)size,
	                   (uint32_t)flags};
	return (int)syscall(__NR_setxattrat, folder, name, AT_SYMLINK_NOFOLLOW,
	                    attribute, &args, sizeof args);
}

int BPrivate::remove_xattr_at(int folder, const char* name,
                              const char* attribute)
{
	return (int)syscall(__NR_removexattrat, folder, name, AT_SYMLINK_NOFOLLOW,
	                    attribute);
}

ssize_t BPrivate::list_xattr_at(int folder, const char* name, char* list,
                                size_t size)
{
	return syscall(__NR_listxattrat, folder, name, AT_SYMLINK_NOFOLLOW, list,
	               size);
}
