// entry_ref and BEntry over Linux: an entry is a name in a folder known by
// its device and inode; a BEntry holds that folder pinned (pinned_entry).
#include <Entry.h>

#include <HostSupport.h>

#include <errno.h>
#include <fcntl.h>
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
#include "pinned_entry.h"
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

using BPrivate::pinned_entry;
using BPrivate::pinned_folder;

BEntry::BEntry() : fEntry(NULL), fCStatus(B_NO_INIT), fMode(0) {}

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
	delete fEntry;
}

status_t BEntry::InitCheck() const
{
	return fCStatus;
}

bool BEntry::Exists() const
{
	struct stat st;
	return fCStatus == B_OK && fEntry->Stat(&st) == 0;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	// The paths are worked out in strings: running out of memory is a
	// status, never an exception. An entry that is not set holds nothing.
	try {
		if (_Resolve(ref, traverse) == B_OK)
			return B_OK;
	} catch (const std::bad_alloc&) {
		fCStatus = B_NO_MEMORY;
	}
	fMode = 0;
	if (fEntry != NULL)
		fEntry->Unset();
	return fCStatus;
}

// Set the entry to where the link name of its folder leads: the system
// follows the chain to its end, and the target is then named by its own
// folder. B_OK or the failing step's status.
status_t BEntry::_FollowLink(const char* name)
{
	std::string target;
	int fd = openat(fEntry->Folder(), name, O_PATH | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	int result = BPrivate::descriptor_path(fd, &target);
	int error = errno;
	close(fd);
	if (result != 0)
		return status_from_errno(error);
	// Its folder is pinned as it is opened: a folder swapped in between is
	// the one named, never mistaken for the one seen.
	size_t slash = target.rfind('/');
	std::string leaf = target.substr(slash + 1);
	pinned_folder* targetFolder = NULL;
	status_t status = BPrivate::pin_folder_at(
	    AT_FDCWD, slash == 0 ? "/" : target.substr(0, slash).c_str(),
	    &targetFolder);
	if (status == B_OK)
		status = fEntry->Adopt(targetFolder, leaf.empty() ? "." : leaf.c_str());
	if (status != B_OK)
		return status;
	// What the target's folder holds under its name now: a chain changed in
	// between is followed where it now leads, as the path of the target was.
	struct stat st;
	if (fEntry->Stat(&st) != 0)
		return status_from_errno(errno);
	fMode = st.st_mode;
	return B_OK;
}

status_t BEntry::_Resolve(const entry_ref* ref, bool traverse)
{
	fCStatus = B_NO_INIT;
	fMode = 0;
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	status_t status = BPrivate::make_pinned_entry(&fEntry);
	if (status == B_OK)
		status = BPrivate::pin_entry_of_ref(*ref, fEntry);
	if (status != B_OK)
		return fCStatus = status;

	// One stat names what is there; only a link needs more.
	struct stat st;
	mode_t mode = 0;
	if (fEntry->Stat(&st) == 0)
		mode = st.st_mode;
	else if (errno != ENOENT)
		return fCStatus = status_from_errno(errno);

	if (traverse && S_ISLNK(mode))
		return fCStatus = _FollowLink(ref->name);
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
	if (fEntry != NULL)
		fEntry->Unset();
	fCStatus = B_NO_INIT;
	fMode = 0;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (ref == NULL)
		return B_BAD_VALUE;
	return fEntry->GetRef(ref);
}

namespace
{

// Move the entry name of folder to leaf in target (replacing an entry
// there only with clobber), as rename(2) and, across file systems, mv do.
// B_OK or the failing call's status.
status_t move_entry(int folder, const char* name, const pinned_folder* target,
                    const char* leaf, bool clobber)
{
	int result;
	if (clobber) {
		result = renameat(folder, name, target->fd, leaf);
		// With replacing allowed, EEXIST can only mean a folder that is not
		// empty stands there: nothing moved.
		if (result != 0 && errno == EEXIST)
			return B_DIRECTORY_NOT_EMPTY;
	} else {
		result = renameat2(folder, name, target->fd, leaf, RENAME_NOREPLACE);
		if (result != 0 && errno == EINVAL) {
			// A file system without the no-replace flag.
			struct stat st;
			if (fstatat(target->fd, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0)
				return B_FILE_EXISTS;
			result = renameat(folder, name, target->fd, leaf);
		}
	}
	// Another file system: copied and renamed into place, as mv does.
	if (result != 0 && errno == EXDEV) {
		result = BPrivate::move_across_file_systems(folder, name, target->fd,
		                                            leaf, clobber);
		if (result == BPrivate::kOriginalLeft)
			sOriginalLeft = errno;
	}
	return result == 0 ? B_OK : status_from_errno(errno);
}

// The folder an entry moved to name goes into, pinned for the caller, and
// its name there: a relative name starts at the folder that dir (a
// directory's entry) names, which for the directory itself needs no call;
// an absolute one ("/boot/..." mapped) at the root. B_OK; B_BAD_VALUE
// for the root itself; or the failing call's status.
status_t pin_move_target(const pinned_entry& dir, const char* name,
                         pinned_folder** into, std::string* leaf)
{
	pinned_folder* base = NULL;
	std::string target;
	status_t status = BPrivate::path_start(dir, name, &base, &target);
	// A final '/' stays on the name for the rename, which then takes it
	// as rename(2) does (for a folder only).
	size_t end = target.find_last_not_of('/');
	if (status == B_OK && end == std::string::npos)
		status = B_BAD_VALUE;
	if (status != B_OK) {
		BPrivate::release_folder(base);
		return status;
	}
	size_t slash = target.rfind('/', end);
	*leaf = target.substr(slash + 1);
	if (slash == std::string::npos) {
		*into = base;
		return B_OK;
	}
	status = BPrivate::pin_folder_at(
	    BPrivate::start_descriptor(base),
	    slash == 0 ? "/" : target.substr(0, slash).c_str(), into);
	BPrivate::release_folder(base);
	return status;
}

} // namespace

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	sOriginalLeft = 0;
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	const char* name = path != NULL ? path : fEntry->Name();
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;

	// The folder it goes into is pinned before the move: the entry then
	// names the very place it was moved to.
	pinned_folder* into = NULL;
	std::string leaf;
	status_t status;
	try {
		status = pin_move_target(*dir->fEntry, name, &into, &leaf);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status == B_OK)
		status = move_entry(fEntry->Folder(), fEntry->Name(), into,
		                    leaf.c_str(), clobber);
	if (status != B_OK) {
		BPrivate::release_folder(into);
		return status;
	}
	return fEntry->Adopt(into, leaf.substr(0, leaf.find('/')).c_str());
}

status_t BEntry::Remove()
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	struct stat st;
	if (fEntry->Stat(&st) != 0)
		return status_from_errno(errno);
	if (unlinkat(fEntry->Folder(), fEntry->Name(),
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
	if (fEntry->Stat(st) != 0)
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
	status_t status = BPrivate::make_pinned_entry(&fEntry);
	if (status == B_OK)
		status = fEntry->SetTo(*entry.fEntry);
	fCStatus = status;
	fMode = status == B_OK ? entry.fMode : 0;
	return *this;
}
