// entry_ref and BEntry over Linux: an entry is a name in a folder known by
// its device and inode; its host path comes from entry_folder.
#include <Entry.h>

#include <HostSupport.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include <Directory.h>
#include <Path.h>

#include "boot_volume.h"
#include "entry_calls.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "move_across.h"
#include "text_buffer.h"

using BPrivate::status_from_errno;

namespace
{

int compare_names(const char* a, const char* b)
{
	if (a == NULL || b == NULL)
		return (a != NULL) - (b != NULL);
	return strcmp(a, b);
}

// A copy of name (NULL stays NULL); B_OK or B_NO_MEMORY.
status_t copy_name(const char* name, char** copy)
{
	*copy = NULL;
	if (name == NULL)
		return B_OK;
	*copy = strdup(name);
	return *copy != NULL ? B_OK : B_NO_MEMORY;
}

// The errno of the last MoveTo of this thread that left its original
// beside the copy, or 0.
thread_local int sOriginalLeft = 0;

} // namespace

// #pragma mark - entry_ref

entry_ref::entry_ref() : device(-1), directory(-1), name(NULL) {}

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* name)
    : device(dev), directory(dir), name(NULL)
{
	copy_name(name, &this->name);
}

entry_ref::entry_ref(const entry_ref& ref)
    : device(ref.device), directory(ref.directory), name(NULL)
{
	if (copy_name(ref.name, &name) != B_OK)
		throw std::bad_alloc();
}

entry_ref::entry_ref(entry_ref&& ref) noexcept
    : device(ref.device), directory(ref.directory), name(ref.name)
{
	ref.device = -1;
	ref.directory = -1;
	ref.name = NULL;
}

entry_ref::~entry_ref()
{
	free(name);
}

status_t entry_ref::set(dev_t dev, ino_t dir, const char* newName)
{
	status_t status = set_name(newName);
	if (status != B_OK)
		return status;
	device = dev;
	directory = dir;
	return B_OK;
}

status_t entry_ref::set_name(const char* newName)
{
	if (newName == name)
		return B_OK;
	if (newName == NULL) {
		free(name);
		name = NULL;
		return B_OK;
	}
	// Only a name that fits in the buffer may lie inside it: memmove.
	size_t size = strlen(newName) + 1;
	char* buffer = BPrivate::text_room(&name, size);
	if (buffer == NULL)
		return B_NO_MEMORY;
	memmove(buffer, newName, size);
	return B_OK;
}

bool entry_ref::operator==(const entry_ref& ref) const
{
	return device == ref.device && directory == ref.directory &&
	       compare_names(name, ref.name) == 0;
}

bool entry_ref::operator!=(const entry_ref& ref) const
{
	return !(*this == ref);
}

entry_ref& entry_ref::operator=(const entry_ref& ref)
{
	if (set(ref.device, ref.directory, ref.name) != B_OK)
		throw std::bad_alloc();
	return *this;
}

entry_ref& entry_ref::operator=(entry_ref&& ref) noexcept
{
	if (&ref == this)
		return *this;
	free(name);
	device = ref.device;
	directory = ref.directory;
	name = ref.name;
	ref.device = -1;
	ref.directory = -1;
	ref.name = NULL;
	return *this;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || path[0] == '\0' || ref == NULL)
		return B_BAD_VALUE;
	// The paths are worked out in strings: running out of memory is a
	// status, as everywhere in the layer, never an exception.
	try {
		std::string host = BPrivate::host_path_for(path);
		if (host.empty())
			return B_ENTRY_NOT_FOUND;
		return BPrivate::ref_for_host_path(host, ref);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t BPrivate::get_ref_for_host_path(const char* path, entry_ref* ref)
{
	if (path == NULL || path[0] == '\0' || ref == NULL)
		return B_BAD_VALUE;
	try {
		return BPrivate::ref_for_host_path(path, ref);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

// #pragma mark - BEntry

BEntry::BEntry() : fPath(NULL), fFolder(NULL), fCStatus(B_NO_INIT), fMode(0) {}

BEntry::BEntry(const entry_ref* ref, bool traverse) : BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& entry) : BEntry()
{
	*this = entry;
}

BEntry::~BEntry()
{
	free(fPath);
	BPrivate::release_folder(fFolder);
}

status_t BEntry::InitCheck() const
{
	return fCStatus;
}

bool BEntry::Exists() const
{
	struct stat st;
	return fCStatus == B_OK &&
	       BPrivate::entry_stat(fFolder->fd, fRef.name, &st) == 0;
}

// Keep path as the entry's host path (text_room).
status_t BEntry::_SetPath(const char* folder, const char* name)
{
	// "." names the folder itself.
	if (strcmp(name, ".") == 0)
		return _SetPath(folder);
	size_t folderLength = strlen(folder);
	bool slash = folderLength == 0 || folder[folderLength - 1] != '/';
	size_t nameSize = strlen(name) + 1;
	char* buffer = BPrivate::text_room(&fPath, folderLength + slash + nameSize);
	if (buffer == NULL)
		return B_NO_MEMORY;
	memcpy(buffer, folder, folderLength);
	if (slash)
		buffer[folderLength] = '/';
	memcpy(buffer + folderLength + slash, name, nameSize);
	return B_OK;
}

status_t BEntry::_SetPath(const char* path)
{
	size_t size = strlen(path) + 1;
	char* buffer = BPrivate::text_room(&fPath, size);
	if (buffer == NULL)
		return B_NO_MEMORY;
	memmove(buffer, path, size);
	return B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	// The paths are worked out in strings: running out of memory is a
	// status, never an exception.
	try {
		return _Resolve(ref, traverse);
	} catch (const std::bad_alloc&) {
		fMode = 0;
		return fCStatus = B_NO_MEMORY;
	}
}

namespace
{

// The host path of what the link name in folder leads to, as the system
// names the descriptor of its target. -1 and errno on failure.
int link_target(int folder, const char* name, std::string* target)
{
	int fd = openat(folder, name, O_PATH | O_CLOEXEC);
	if (fd < 0)
		return -1;
	char text[PATH_MAX];
	std::string link = "/proc/self/fd/" + std::to_string(fd);
	ssize_t length = readlink(link.c_str(), text, sizeof text - 1);
	int error = BPrivate::proc_call_errno(errno);
	close(fd);
	if (length < 0 || text[0] != '/') {
		errno = length < 0 ? error : ENOENT;
		return -1;
	}
	target->assign(text, (size_t)length);
	return 0;
}

} // namespace

// Set the entry to where the link name of the pinned folder leads: the
// system follows the chain to its end, and the target is then named by its
// own folder. B_OK or the failing step's status.
status_t BEntry::_FollowLink(const char* name)
{
	std::string target;
	if (link_target(fFolder->fd, name, &target) != 0)
		return status_from_errno(errno);
	// Its folder is pinned as it is opened: a folder swapped in between is
	// the one named, never mistaken for the one seen.
	size_t slash = target.rfind('/');
	std::string leaf = target.substr(slash + 1);
	BPrivate::pinned_folder* targetFolder = NULL;
	status_t status = BPrivate::pin_folder_at_path(
	    slash == 0 ? std::string("/") : target.substr(0, slash), &targetFolder);
	entry_ref found;
	if (status == B_OK)
		status = found.set(targetFolder->device, targetFolder->inode,
		                   leaf.empty() ? "." : leaf.c_str());
	if (status != B_OK) {
		BPrivate::release_folder(targetFolder);
		return status;
	}
	BPrivate::release_folder(fFolder);
	fFolder = targetFolder;
	// What the target's folder holds under its name now: a chain changed in
	// between is followed where it now leads, as the path of the target was.
	struct stat st;
	if (BPrivate::entry_stat(targetFolder->fd, found.name, &st) != 0)
		return status_from_errno(errno);
	status = _SetPath(target.c_str());
	if (status != B_OK)
		return status;
	fRef = std::move(found);
	fMode = st.st_mode;
	return B_OK;
}

status_t BEntry::_Resolve(const entry_ref* ref, bool traverse)
{
	fCStatus = B_NO_INIT;
	fMode = 0;
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	if (ref->name == NULL || ref->name[0] == '\0' || strchr(ref->name, '/'))
		return fCStatus = B_BAD_VALUE;
	BPrivate::pinned_folder* folder = NULL;
	status_t status =
	    BPrivate::pin_seen_folder(ref->device, ref->directory, &folder);
	if (status != B_OK)
		return fCStatus = status;
	BPrivate::release_folder(fFolder);
	fFolder = folder;

	// One stat names what is there; only a link needs more.
	struct stat st;
	mode_t mode = 0;
	if (BPrivate::entry_stat(folder->fd, ref->name, &st) == 0)
		mode = st.st_mode;
	else if (errno != ENOENT)
		return fCStatus = status_from_errno(errno);

	if (traverse && S_ISLNK(mode))
		return fCStatus = _FollowLink(ref->name);

	// The path the folder was last seen at, not where it was pinned: one
	// moved and named again by its new path is shown there.
	std::string seen;
	status = fRef.set(ref->device, ref->directory, ref->name);
	if (status == B_OK)
		status =
		    BPrivate::last_seen_folder_path(ref->device, ref->directory, &seen);
	if (status == B_OK)
		status = _SetPath(seen.c_str(), ref->name);
	if (status != B_OK)
		return fCStatus = status;
	fMode = mode;
	return fCStatus = B_OK;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	entry_ref ref;
	status_t status = get_ref_for_path(path, &ref);
	if (status != B_OK)
		return fCStatus = status;
	return SetTo(&ref, traverse);
}

void BEntry::Unset()
{
	fRef = entry_ref();
	free(fPath);
	fPath = NULL;
	BPrivate::release_folder(fFolder);
	fFolder = NULL;
	fCStatus = B_NO_INIT;
	fMode = 0;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (ref == NULL)
		return B_BAD_VALUE;
	return ref->set(fRef.device, fRef.directory, fRef.name);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	sOriginalLeft = 0;
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	const char* name = path != NULL ? path : fRef.name;
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;

	std::string target;
	if (name[0] == '/') {
		target = BPrivate::host_path_for(name);
	} else {
		target = dir->fPath;
		if (target != "/")
			target += '/';
		target += name;
	}

	int result;
	if (clobber) {
		result = rename(fPath, target.c_str());
		// With replacing allowed, EEXIST can only mean a folder that is not
		// empty stands there: nothing moved.
		if (result != 0 && errno == EEXIST)
			return B_DIRECTORY_NOT_EMPTY;
	} else {
		result = renameat2(AT_FDCWD, fPath, AT_FDCWD, target.c_str(),
		                   RENAME_NOREPLACE);
		if (result != 0 && errno == EINVAL) {
			// A file system without the no-replace flag.
			struct stat st;
			if (lstat(target.c_str(), &st) == 0)
				return B_FILE_EXISTS;
			result = rename(fPath, target.c_str());
		}
	}
	// Another file system: copied and renamed into place, as mv does.
	if (result != 0 && errno == EXDEV) {
		result = BPrivate::move_across_file_systems(fPath, target, clobber);
		if (result == BPrivate::kOriginalLeft)
			sOriginalLeft = errno;
	}
	if (result != 0)
		return status_from_errno(errno);

	entry_ref moved;
	BPrivate::pinned_folder* folder = NULL;
	status_t status = BPrivate::ref_for_host_path(target, &moved);
	if (status == B_OK)
		status =
		    BPrivate::pin_seen_folder(moved.device, moved.directory, &folder);
	if (status == B_OK)
		status = _SetPath(target.c_str());
	if (status != B_OK) {
		BPrivate::release_folder(folder);
		return status;
	}
	BPrivate::release_folder(fFolder);
	fFolder = folder;
	fRef = std::move(moved);
	return B_OK;
}

status_t BEntry::Remove()
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	struct stat st;
	if (BPrivate::entry_stat(fFolder->fd, fRef.name, &st) != 0)
		return status_from_errno(errno);
	if (unlinkat(fFolder->fd, fRef.name,
	             S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
		return status_from_errno(errno);
	return B_OK;
}

int move_left_original()
{
	return sOriginalLeft;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (st == NULL)
		return B_BAD_VALUE;
	if (BPrivate::entry_stat(fFolder->fd, fRef.name, st) != 0)
		return status_from_errno(errno);
	return B_OK;
}

// What SetTo saw, with no further system call: an entry walk asks IsFile
// of every entry.
status_t BEntry::_GetMode(mode_t* mode) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (fMode == 0)
		return B_ENTRY_NOT_FOUND;
	*mode = fMode;
	return B_OK;
}

BEntry& BEntry::operator=(const BEntry& entry)
{
	if (&entry == this)
		return *this;
	Unset();
	if (entry.fCStatus != B_OK) {
		fCStatus = entry.fCStatus;
		return *this;
	}
	status_t status =
	    fRef.set(entry.fRef.device, entry.fRef.directory, entry.fRef.name);
	if (status == B_OK)
		status = _SetPath(entry.fPath);
	if (status == B_OK) {
		BPrivate::hold_folder(entry.fFolder);
		fFolder = entry.fFolder;
	}
	fCStatus = status;
	fMode = status == B_OK ? entry.fMode : 0;
	return *this;
}
