#include "move_across.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "entry_calls.h"

namespace BPrivate
{

namespace
{

// Keep errno across a clean-up call.
struct saved_errno {
	int value = errno;
	~saved_errno()
	{
		errno = value;
	}
};

int fail_removing(int folder, const std::string& temporary)
{
	saved_errno keep;
	unlinkat(folder, temporary.c_str(), 0);
	return -1;
}

// Every byte of in, from its start, onto out.
int copy_bytes(int in, int out)
{
	while (true) {
		ssize_t copied = copy_file_range(in, NULL, out, NULL, 1 << 30, 0);
		if (copied == 0)
			return 0;
		if (copied > 0)
			continue;
		if (errno == EINTR)
			continue;
		if (errno != EXDEV && errno != ENOSYS && errno != EINVAL &&
		    errno != EOPNOTSUPP)
			return -1;
		break;
	}
	// A kernel or file system without the call: read and write.
	char buffer[1 << 16];
	while (true) {
		ssize_t got = read(in, buffer, sizeof buffer);
		if (got == 0)
			return 0;
		if (got < 0) {
			if (errno == EINTR)
				continue;
			return -1;
		}
		for (ssize_t done = 0; done < got;) {
			ssize_t put = write(out, buffer + done, (size_t)(got - done));
			if (put < 0 && errno == EINTR)
				continue;
			if (put <= 0) {
				if (put == 0)
					errno = EIO;
				return -1;
			}
			done += put;
		}
	}
}

// The attributes a user may carry (user.*, where file types live); a
// target file system that keeps none is no failure, as with mv.
int copy_attributes(int in, int out)
{
	std::string names;
	status_t status = BPrivate::read_whole_value(
	    [&](void* buffer, size_t size) {
		    return flistxattr(in, (char*)buffer, size);
	    },
	    &names);
	if (status == B_NOT_SUPPORTED)
		return 0;
	if (status != B_OK)
		return -1;
	for (size_t at = 0; at < names.size();) {
		const char* name = names.c_str() + at;
		at += strlen(name) + 1;
		if (strncmp(name, "user.", 5) != 0)
			continue;
		std::string value;
		// One removed meanwhile is not copied.
		status = BPrivate::read_whole_value(
		    [&](void* buffer, size_t size) {
			    return fgetxattr(in, name, buffer, size);
		    },
		    &value);
		if (status == B_ENTRY_NOT_FOUND)
			continue;
		if (status != B_OK)
			return -1;
		if (fsetxattr(out, name, value.data(), value.size(), 0) != 0) {
			if (errno == ENOTSUP)
				return 0;
			return -1;
		}
	}
	return 0;
}

// A new name beside to that nothing else uses: .NAME.XXXXXX, hidden.
std::string temporary_name(const char* to)
{
	unsigned char bytes[3];
	if (getrandom(bytes, sizeof bytes, 0) != (ssize_t)sizeof bytes) {
		long value = random();
		memcpy(bytes, &value, sizeof bytes);
	}
	char suffix[8];
	snprintf(suffix, sizeof suffix, "%02x%02x%02x", bytes[0], bytes[1],
	         bytes[2]);
	return std::string(".") + to + "." + suffix;
}

// Make a new entry beside to under a temporary name with make(name),
// which returns what openat or symlinkat does; a name taken meanwhile is
// tried again with another.
template <typename Make>
int make_temporary(const char* to, std::string* temporary, const Make& make)
{
	for (int attempt = 0; attempt < 100; attempt++) {
		std::string name = temporary_name(to);
		int result = make(name.c_str());
		if (result >= 0) {
			*temporary = name;
			return result;
		}
		if (errno != EEXIST)
			return -1;
	}
	return -1;
}

// The whole copy of the plain file from (of folder) at a temporary name
// beside to (in toFolder).
int copy_file(int folder, const char* from, const struct stat& st, int toFolder,
              const char* to, std::string* temporary)
{
	int in = openat(folder, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (in < 0)
		return -1;
	// Made 0600, so that no half copy can be started or loaded.
	int out = make_temporary(to, temporary, [&](const char* name) {
		return openat(toFolder, name,
		              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
		              0600);
	});
	if (out < 0) {
		saved_errno keep;
		close(in);
		return -1;
	}
	int result = copy_bytes(in, out);
	if (result == 0)
		result = copy_attributes(in, out);
	// Its owner where the caller may give it (root), else the caller's.
	if (result == 0 && fchown(out, st.st_uid, st.st_gid) != 0 && errno != EPERM)
		result = -1;
	if (result == 0)
		result = fchmod(out, st.st_mode & 07777);
	// On the disk before it takes the name, so that even a crash leaves
	// the old file or the whole new one.
	if (result == 0)
		result = fsync(out);
	saved_errno keep;
	close(in);
	if (close(out) != 0 && result == 0) {
		keep.value = errno;
		result = -1;
	}
	if (result != 0)
		return fail_removing(toFolder, *temporary);
	keep.value = 0;
	return 0;
}

// A link is made again, leading where it led.
int copy_link(int folder, const char* from, int toFolder, const char* to,
              std::string* temporary)
{
	char target[PATH_MAX];
	ssize_t length = readlinkat(folder, from, target, sizeof target - 1);
	if (length < 0)
		return -1;
	target[length] = '\0';
	return make_temporary(to, temporary, [&](const char* name) {
		return symlinkat(target, toFolder, name);
	});
}

} // namespace

int move_across_file_systems(int fromFolder, const char* fromName, int toFolder,
                             const char* toName, bool clobber)
{
	struct stat st;
	if (fstatat(fromFolder, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return -1;
	if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
		errno = EXDEV;
		return -1;
	}
	struct stat there;
	if (!clobber &&
	    fstatat(toFolder, toName, &there, AT_SYMLINK_NOFOLLOW) == 0) {
		errno = EEXIST;
		return -1;
	}
	std::string temporary;
	int copied =
	    S_ISREG(st.st_mode)
	        ? copy_file(fromFolder, fromName, st, toFolder, toName, &temporary)
	        : copy_link(fromFolder, fromName, toFolder, toName, &temporary);
	if (copied != 0)
		return -1;
	const char* made = temporary.c_str();
	int renamed =
	    clobber ? renameat(toFolder, made, toFolder, toName)
	            : renameat2(toFolder, made, toFolder, toName, RENAME_NOREPLACE);
	if (renamed != 0 && !clobber && errno == EINVAL) {
		// A file system without the no-replace flag: link fails on a name
		// that is taken.
		renamed = linkat(toFolder, made, toFolder, toName, 0);
		if (renamed == 0)
			unlinkat(toFolder, made, 0);
	}
	if (renamed != 0)
		return fail_removing(toFolder, temporary);
	// The copy stays whatever comes of the original: taking it away again
	// would leave nothing where it replaced an entry.
	if (unlinkat(fromFolder, fromName, 0) != 0)
		return kOriginalLeft;
	return 0;
}

} // namespace BPrivate
