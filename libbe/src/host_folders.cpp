/*
 * Makes a folder path from the front, one mkdir per prefix, with a stat before the walk to skip it
 * and one after to judge the result.
 */
#include "host_folders.h"

#include <errno.h>
#include <sys/stat.h>

#include "errno_status.h"

namespace BPrivate
{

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
		// "/a//b" gives "", "/a", "/a/" and "/a//b"; the first and third name nothing new.
		if (partial.empty() || partial.back() == '/')
			continue;
		if (mkdir(partial.c_str(), mode) == 0)
			chmod(partial.c_str(), mode); // exactly mode, whatever the umask
		else if (errno != EEXIST)
			return status_from_errno(errno);
	}
	// EEXIST passed above even for a plain file, so only this stat tells.
	if (stat(folder.c_str(), &st) != 0)
		return status_from_errno(errno);
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

} // namespace BPrivate
