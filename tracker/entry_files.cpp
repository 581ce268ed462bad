/*
 * Reads a file whole into a string, replaces one by renaming a finished neighbour over it, and
 * tells marked files from others. On a failed write, errno is that of the first call that failed,
 * kept across the cleanup, because callers turn it into the message.
 */
#include "entry_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "menu_entry.h"
#include "status_text.h"
#include "tool_support.h"

read_result read_plain_file(const std::string& path, std::string* text,
                            mode_t* mode, std::string* why)
{
	// With O_NOFOLLOW a link at path fails to open, so even a dangling one gives kUnread, not
	// kMissing.
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		if (errno == ENOENT)
			return kMissing;
		*why = errno_text(errno);
		return kUnread;
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		*why = errno_text(errno);
		close(fd);
		return kUnread;
	}
	if (!S_ISREG(st.st_mode)) {
		*why = "not a plain file";
		close(fd);
		return kUnread;
	}
	*mode = st.st_mode & 07777;
	// A read that fails later leaves the part read so far in text; only kRead means it is whole.
	text->clear();
	char buffer[65536];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			*why = errno_text(errno);
			close(fd);
			return kUnread;
		}
		if (got == 0)
			break;
		text->append(buffer, (size_t)got);
	}
	close(fd);
	return kRead;
}

bool write_whole(const std::string& path, const std::string& text, mode_t mode)
{
	// Beside path, so that the rename stays within one folder and replaces the old file in one
	// step.
	std::string temporary = path + ".typeclip-new";
	if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
		return false;
	int fd = open(temporary.c_str(),
	              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
	if (fd < 0)
		return false;
	if (BPrivate::write_all(fd, text.data(), text.size()) != 0) {
		// close and unlink may overwrite errno.
		int error = errno;
		close(fd);
		unlink(temporary.c_str());
		errno = error;
		return false;
	}
	// The mode as asked, whatever the umask took away. The descriptor is
	// closed whatever fchmod says.
	bool ok = fchmod(fd, mode) == 0;
	int error = errno;
	if (close(fd) != 0 && ok) {
		ok = false;
		error = errno;
	}
	if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
		ok = false;
		error = errno;
	}
	if (!ok) {
		unlink(temporary.c_str());
		errno = error;
		return false;
	}
	return true;
}

bool is_marked(const std::string& path)
{
	// A file that cannot be opened gives a count of 0 and so has no mark.
	std::ifstream in(path, std::ios::binary);
	char start[256];
	in.read(start, sizeof start);
	return std::string(start, (size_t)in.gcount()).find(kEntryMark) !=
	       std::string::npos;
}
