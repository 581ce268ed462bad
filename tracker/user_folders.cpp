/*
 * Checks the caller's home folder and opens folders below it, or elsewhere, to be used through a
 * held descriptor. The home path that own_home trims is in the form Reach needs to compare base
 * with. Reach splits the way into names, steps through them with a FolderWalk and takes over the
 * open folder, which the destructor closes.
 */
#include "user_folders.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "folder_walk.h"
#include "tool_support.h"

namespace
{

std::vector<std::string> components(const std::string& relative)
{
	std::vector<std::string> names;
	size_t start = 0;
	while (start < relative.size()) {
		size_t end = relative.find('/', start);
		if (end == std::string::npos)
			end = relative.size();
		if (end > start)
			names.push_back(relative.substr(start, end - start));
		start = end + 1;
	}
	return names;
}

// Compares text only. The slash test keeps /home/annex out of /home/ann; folder must not end in a
// slash unless it is "/".
bool is_below(const std::string& path, const std::string& folder)
{
	return path == folder || (path.size() > folder.size() &&
	                          path.compare(0, folder.size(), folder) == 0 &&
	                          (folder == "/" || path[folder.size()] == '/'));
}

} // namespace

bool own_home(std::string* home, std::string* why)
{
	*home = BPrivate::home_folder();
	while (home->size() > 1 && home->back() == '/')
		home->pop_back();
	struct stat st;
	if (stat(home->c_str(), &st) != 0) {
		*why = *home + ": the home folder: " + strerror(errno);
		return false;
	}
	if (st.st_uid != geteuid()) {
		*why = *home + ": the home folder belongs to uid " +
		       std::to_string(st.st_uid) +
		       ", not to the caller; run tracker integrate as that user";
		return false;
	}
	return true;
}

reached_folder::~reached_folder()
{
	if (fFolder >= 0)
		close(fFolder);
}

bool reached_folder::Reach(const std::string& home, const std::string& base,
                           const std::string& relative, bool make,
                           bool* missing, std::string* why)
{
	*missing = false;
	fShown = relative.empty() ? base : base + "/" + relative;
	std::string root = base;
	std::vector<std::string> names;
	if (is_below(base, home)) {
		root = home;
		// With home /home/ann and base /home/ann/.local/share, the names .local and share are
		// walked too, before those of relative.
		names = components(base.substr(home.size()));
	} else if (make) {
		// A folder of the caller's settings: made as mkdir -p would; the
		// walk below checks it.
		std::error_code ignored;
		std::filesystem::create_directories(base, ignored);
	}
	for (const std::string& name : components(relative))
		names.push_back(name);

	BPrivate::FolderWalk walk(root);
	for (const std::string& name : names) {
		if (walk.Enter(name.c_str(), make ? 0755 : 0) != B_OK)
			break;
	}
	// Covers a refused root as well as a failed Enter, also when there are no names to enter.
	if (walk.InitCheck() != B_OK) {
		if (!make && walk.InitCheck() == B_ENTRY_NOT_FOUND) {
			*missing = true;
			return false;
		}
		*why = walk.RefusedPath() + ": " + walk.Reason() +
		       ", so no menu entry is written there";
		return false;
	}
	// Ownership of the descriptor passes to this object here; were it 7, file("x") would give
	// /proc/self/fd/7/x.
	fFolder = walk.DetachFolder();
	fReach = "/proc/self/fd/" + std::to_string(fFolder);
	return true;
}
