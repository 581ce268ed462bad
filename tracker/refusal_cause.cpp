#include "refusal_cause.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>

std::string refusal_cause(const std::string& path, status_t status)
{
	if (status == B_READ_ONLY_DEVICE)
		return "read-only file system";
	if (status != B_NOT_ALLOWED && status != B_PERMISSION_DENIED)
		return "";
	// Opened without blocking and checked to be a plain file, so that
	// asking never waits on a FIFO or wakes a device that took its place.
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	struct stat st;
	bool known = fd >= 0 ? fstat(fd, &st) == 0 : stat(path.c_str(), &st) == 0;
	std::string cause;
	int flags = 0;
	if (known && fd >= 0 && S_ISREG(st.st_mode) &&
	    ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
		if (flags & FS_IMMUTABLE_FL)
			cause = "it is immutable";
		else if (flags & FS_APPEND_FL)
			cause = "it is append-only";
	}
	if (cause.empty() && known && st.st_uid != geteuid())
		cause = "owned by another user";
	if (fd >= 0)
		close(fd);
	return cause;
}
