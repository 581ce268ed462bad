// The folders seen by this process, by device and inode.
#include "entry_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "entry_calls.h"
#include "errno_status.h"

namespace BPrivate
{

namespace
{

// The folders pinned at most: a selection spans few folders, and a
// process short of descriptors lets go of the least recently used ones.
const size_t kMostPinned = 16;

// Each folder seen, by (device, inode), with the path it was last seen at.
// Only this table maps numbers to paths; every use checks the path against
// the numbers, so it can be out of date but never wrong. The folders it
// pins, least recently used first.
struct folder_table {
	std::mutex lock;
	std::map<std::pair<dev_t, ino_t>, std::string> paths;
	std::vector<pinned_folder*> pinned;
};

// Never destroyed: refs in other images' globals resolve while the process
// exits.
folder_table& table()
{
	static folder_table* sTable = new folder_table;
	return *sTable;
}

bool is_dot_name(const std::string& name)
{
	return name == "." || name == "..";
}

// The last component of path, whose last '/' is at slash (or npos).
std::string last_component(const std::string& path, size_t slash)
{
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What comes before it, as text that open() takes.
std::string folder_component(const std::string& path, size_t slash)
{
	if (slash == std::string::npos)
		return std::string(".");
	return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The absolute path of text with every link and dot resolved.
status_t resolved_path(const std::string& text, std::string* path)
{
	char* resolved = realpath(text.c_str(), NULL);
	if (resolved == NULL)
		return status_from_errno(errno);
	status_t status = B_OK;
	try {
		path->assign(resolved);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	free(resolved);
	return status;
}

// Remember that the folder (device, inode) lives at the absolute host path;
// a later sighting at another path replaces the earlier one. B_OK or
// B_NO_MEMORY.
status_t note_folder_path(dev_t device, ino_t inode, const std::string& path)
{
	folder_table& folders = table();
	std::lock_guard<std::mutex> guard(folders.lock);
	try {
		folders.paths[{device, inode}] = path;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// The host path where the folder (device, inode) was last seen, not
// checked. B_OK, B_ENTRY_NOT_FOUND when it was never seen, B_NO_MEMORY.
status_t last_seen_folder_path(dev_t device, ino_t inode, std::string* path)
{
	folder_table& folders = table();
	std::lock_guard<std::mutex> guard(folders.lock);
	auto found = folders.paths.find({device, inode});
	if (found == folders.paths.end())
		return B_ENTRY_NOT_FOUND;
	try {
		*path = found->second;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

bool leads_to(const std::string& path, dev_t device, ino_t inode)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && st.st_dev == device &&
	       st.st_ino == inode;
}

// The host path where the folder (device, inode) was last seen, checked on
// the disk: B_OK only when that path still leads to that very folder;
// B_ENTRY_NOT_FOUND when it was never seen, or when it has been moved away
// or replaced (a new folder of the same name is never taken for it).
status_t checked_folder_path(dev_t device, ino_t inode, std::string* path)
{
	status_t status = last_seen_folder_path(device, inode, path);
	if (status != B_OK)
		return status;
	return leads_to(*path, device, inode) ? B_OK : B_ENTRY_NOT_FOUND;
}

// The folder at text: its numbers and its absolute path without links.
// realpath() walks the path by name and needs no descriptor, so refs are
// made even when the process has none left.
status_t find_folder(const std::string& text, struct stat* st,
                     std::string* path)
{
	if (stat(text.c_str(), st) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(st->st_mode))
		return B_NOT_A_DIRECTORY;
	// Seen before and still there: no need to ask the system for its path.
	if (checked_folder_path(st->st_dev, st->st_ino, path) == B_OK)
		return B_OK;
	status_t status = resolved_path(text, path);
	if (status != B_OK)
		return status;
	// The numbers are taken from the resolved path, so the two agree even
	// when the folder moved since the first look.
	if (stat(path->c_str(), st) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(st->st_mode))
		return B_NOT_A_DIRECTORY;
	return note_folder_path(st->st_dev, st->st_ino, *path);
}

// Let go of the least recently pinned folder; false when none is pinned.
bool unpin_oldest(folder_table& folders)
{
	if (folders.pinned.empty())
		return false;
	release_folder(folders.pinned.front());
	folders.pinned.erase(folders.pinned.begin());
	return true;
}

// Open path (relative to at) as a pinned folder, letting go of pinned ones
// while the process is out of descriptors. -1 and errno on failure.
int open_pinned(folder_table& folders, int at, const char* path)
{
	for (;;) {
		int fd = openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (fd >= 0 || (errno != EMFILE && errno != ENFILE) ||
		    !unpin_oldest(folders))
			return fd;
	}
}

// The pinned folder (device, inode) of the table, held for the caller, or
// NULL; the table is locked.
pinned_folder* find_pinned(folder_table& folders, dev_t device, ino_t inode)
{
	for (size_t i = 0; i < folders.pinned.size(); i++) {
		pinned_folder* found = folders.pinned[i];
		if (found->device == device && found->inode == inode) {
			std::rotate(folders.pinned.begin() + i,
			            folders.pinned.begin() + i + 1, folders.pinned.end());
			hold_folder(found);
			return found;
		}
	}
	return NULL;
}

// Pin the open folder fd, whose numbers are st's and path is path, held
// for the caller; fd is the table's, or closed on failure. The table is
// locked.
status_t add_pinned(folder_table& folders, int fd, const struct stat& st,
                    const std::string& path, pinned_folder** folder)
{
	pinned_folder* pinned = new (std::nothrow) pinned_folder;
	if (pinned == NULL) {
		close(fd);
		return B_NO_MEMORY;
	}
	try {
		pinned->path = path;
	} catch (const std::bad_alloc&) {
		close(fd);
		delete pinned;
		return B_NO_MEMORY;
	}
	pinned->fd = fd;
	pinned->device = st.st_dev;
	pinned->inode = st.st_ino;
	pinned->holders.store(2); // the table and the caller
	try {
		folders.pinned.push_back(pinned);
	} catch (const std::bad_alloc&) {
		pinned->holders.store(1);
	}
	if (folders.pinned.size() > kMostPinned)
		unpin_oldest(folders);
	*folder = pinned;
	return B_OK;
}

// The folder (device, inode) opened at path and checked, pinned for the
// caller; the table is locked.
status_t pin_checked(folder_table& folders, dev_t device, ino_t inode,
                     const std::string& path, pinned_folder** folder)
{
	int fd = open_pinned(folders, AT_FDCWD, path.c_str());
	if (fd < 0)
		return errno == ENOENT || errno == ENOTDIR ? B_ENTRY_NOT_FOUND
		                                           : status_from_errno(errno);
	struct stat st;
	if (fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
		close(fd);
		return B_ENTRY_NOT_FOUND;
	}
	return add_pinned(folders, fd, st, path, folder);
}

} // namespace

status_t pin_seen_folder(dev_t device, ino_t inode, pinned_folder** folder)
{
	folder_table& folders = table();
	std::lock_guard<std::mutex> guard(folders.lock);
	if ((*folder = find_pinned(folders, device, inode)) != NULL)
		return B_OK;
	auto seen = folders.paths.find({device, inode});
	if (seen == folders.paths.end())
		return B_ENTRY_NOT_FOUND;
	return pin_checked(folders, device, inode, seen->second, folder);
}

status_t pin_recorded_folder(dev_t device, ino_t inode, const std::string& path,
                             pinned_folder** folder)
{
	folder_table& folders = table();
	std::lock_guard<std::mutex> guard(folders.lock);
	if ((*folder = find_pinned(folders, device, inode)) != NULL)
		return B_OK;
	return pin_checked(folders, device, inode, path, folder);
}

status_t pin_folder_at(int at, const char* path, pinned_folder** folder)
{
	folder_table& folders = table();
	std::lock_guard<std::mutex> guard(folders.lock);
	int fd = open_pinned(folders, at, path);
	if (fd < 0)
		return status_from_errno(errno);
	struct stat st;
	std::string where;
	if (fstat(fd, &st) != 0) {
		int error = errno;
		close(fd);
		return status_from_errno(error);
	}
	// Where the system says the folder opened is: a path with links in
	// it, or one relative to a descriptor, is never kept.
	try {
		if (descriptor_path(fd, &where) == 0)
			folders.paths[{st.st_dev, st.st_ino}] = where;
	} catch (const std::bad_alloc&) {
		close(fd);
		return B_NO_MEMORY;
	}
	if ((*folder = find_pinned(folders, st.st_dev, st.st_ino)) != NULL) {
		close(fd);
		return B_OK;
	}
	return add_pinned(folders, fd, st, where, folder);
}

void hold_folder(pinned_folder* folder)
{
	if (folder != NULL)
		folder->holders.fetch_add(1, std::memory_order_relaxed);
}

void release_folder(pinned_folder* folder)
{
	if (folder == NULL || folder->holders.fetch_sub(1) != 1)
		return;
	close(folder->fd);
	delete folder;
}

status_t pinned_folder_path(const pinned_folder* folder, std::string* path)
{
	try {
		if (descriptor_path(folder->fd, path) == 0 &&
		    leads_to(*path, folder->device, folder->inode))
			return note_folder_path(folder->device, folder->inode, *path);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return checked_folder_path(folder->device, folder->inode, path);
}

status_t ref_for_host_path(std::string path, entry_ref* ref)
{
	// "NAME/" names a folder (or a link to one), as the system takes it:
	// anything else there is refused, never taken for NAME itself.
	struct stat st;
	if (path.size() > 1 && path.back() == '/' && stat(path.c_str(), &st) != 0 &&
	    errno == ENOTDIR)
		return B_NOT_A_DIRECTORY;
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();

	// The root has no folder above it: it is the folder "/" named ".".
	bool root = path == "/";
	size_t slash = path.rfind('/');
	std::string name = root ? std::string(".") : last_component(path, slash);
	std::string folderText =
	    root ? std::string("/") : folder_component(path, slash);

	if (!root && is_dot_name(name)) {
		// The folder this names, by the path the system gives it.
		std::string resolved;
		status_t status = resolved_path(path, &resolved);
		if (status != B_OK)
			return status;
		if (is_dot_name(resolved.substr(resolved.rfind('/') + 1)))
			return B_BAD_VALUE;
		return ref_for_host_path(resolved, ref);
	}

	std::string folder;
	status_t status = find_folder(folderText, &st, &folder);
	if (status != B_OK)
		return status;
	return ref->set(st.st_dev, st.st_ino, name.c_str());
}

} // namespace BPrivate
