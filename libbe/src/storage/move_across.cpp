#include "move_across.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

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

int fail_removing(const std::string& temporary)
{
	saved_errno keep;
	unlink(temporary.c_str());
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
std::string temporary_template(const std::string& to)
{
	size_t slash = to.rfind('/');
	std::string folder = slash == std::string::npos ? "." : to.substr(0, slash);
	std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
	return (folder.empty() ? "" : folder) + "/." + name + ".XXXXXX";
}

// The whole copy of the plain file from at a temporary name beside to.
int copy_file(const char* from, const struct stat& st, const std::string& to,
              std::string* temporary)
{
	int in = open(from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (in < 0)
		return -1;
	std::string name = temporary_template(to);
	std::vector<char> buffer(name.begin(), name.end());
	buffer.push_back('\0');
	// Made 0600, so that no half copy can be started or loaded.
	int out = mkostemp(buffer.data(), O_CLOEXEC);
	if (out < 0) {
		saved_errno keep;
		close(in);
		return -1;
	}
	*temporary = buffer.data();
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
		return fail_removing(*temporary);
	keep.value = 0;
	return 0;
}

// A link is made again, leading where it led.
int copy_link(const char* from, const std::string& to, std::string* temporary)
{
	char target[PATH_MAX];
	ssize_t length = readlink(from, target, sizeof target - 1);
	if (length < 0)
		return -1;
	target[length] = '\0';
	std::string base = temporary_template(to);
	base.resize(base.size() - 6);
	for (int attempt = 0; attempt < 100; attempt++) {
		char suffix[16];
		snprintf(suffix, sizeof suffix, "%06x",
		         (unsigned)(random() & 0xffffff));
		std::string name = base + suffix;
		if (symlink(target, name.c_str()) == 0) {
			*temporary = name;
			return 0;
		}
		if (errno != EEXIST)
			return -1;
	}
	return -1;
}

} // namespace

int move_across_file_systems(const char* from, const std::string& to,
                             bool clobber)
{
	struct stat st;
	if (lstat(from, &st) != 0)
		return -1;
	if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
		errno = EXDEV;
		return -1;
	}
	struct stat there;
	if (!clobber && lstat(to.c_str(), &there) == 0) {
		errno = EEXIST;
		return -1;
	}
	std::string temporary;
	int copied = S_ISREG(st.st_mode) ? copy_file(from, st, to, &temporary)
	                                 : copy_link(from, to, &temporary);
	if (copied != 0)
		return -1;
	int renamed = clobber ? rename(temporary.c_str(), to.c_str())
	                      : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD,
	                                  to.c_str(), RENAME_NOREPLACE);
	if (renamed != 0 && !clobber && errno == EINVAL) {
		// A file system without the no-replace flag: link fails on a name
		// that is taken.
		renamed = link(temporary.c_str(), to.c_str());
		if (renamed == 0)
			unlink(temporary.c_str());
	}
	if (renamed != 0)
		return fail_removing(temporary);
	// The copy stays whatever comes of the original: taking it away again
	// would leave nothing where it replaced an entry.
	if (unlink(from) != 0)
		return kOriginalLeft;
	return 0;
}

} // namespace BPrivate
