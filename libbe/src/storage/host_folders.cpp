#include "host_folders.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errno_status.h"

namespace BPrivate
{

int make_folder_at(int folder, const char* name, mode_t mode)
{
	if (mkdirat(folder, name, mode) != 0)
		return -1;
	// The umask took bits away (or, with 000, none): the mode asked for is
	// set on the folder just made, reached without following a link.
	int fd =
	    openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return -1;
	int result = fchmod(fd, mode);
	int error = errno;
	close(fd);
	errno = error;
	return result;
}

status_t make_host_folders(const std::string& folder, mode_t mode)
{
	if (folder.empty())
		return B_BAD_VALUE;

	// The common case: it is there already.
	struct stat st;
	if (stat(folder.c_str(), &st) == 0)
		return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;

	std::string partial;
	size_t start = 0;
	while (start <= folder.size()) {
		size_t end = folder.find('/', start);
		if (end == std::string::npos)
			end = folder.size();
		partial.assign(folder, 0, end);
		start = end + 1;
		if (partial.empty() || partial.back() == '/')
			continue;
		if (make_folder_at(AT_FDCWD, partial.c_str(), mode) != 0 &&
		    errno != EEXIST)
			return status_from_errno(errno);
	}
	if (stat(folder.c_str(), &st) != 0)
		return status_from_errno(errno);
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

} // namespace BPrivate
