// entry_ref and BEntry over Linux: an entry is a name in a folder handle.
#include <Entry.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <Directory.h>
#include <Path.h>
#include <StorageDefs.h>

#include "boot_volume.h"
#include "entry_folder.h"
#include "errno_status.h"

using BPrivate::entry_location;
using BPrivate::EntryFolder;
using BPrivate::EntryRefAccess;
using BPrivate::status_from_errno;

namespace
{

// name copied exactly, so a million refs cost their names and no more.
char* copy_name(const char* name)
{
	// NULL comes back both for a missing name and when memory runs out; BEntry::SetTo and GetRef
	// test for it after copying a ref.
	return name != NULL ? strdup(name) : NULL;
}

int compare_names(const char* a, const char* b)
{
	// A missing name sorts before any text and equals another missing one: the subtraction gives
	// -1, 0 or 1. Equality and ordering of refs both rest on this.
	if (a == NULL || b == NULL)
		return (a != NULL) - (b != NULL);
	return strcmp(a, b);
}

bool is_dot_name(const std::string& name)
{
	return name == "." || name == "..";
}

} // namespace

namespace BPrivate
{

// The ref for an absolute or relative host path: its folder's handle and
// its last component. "." and ".." are resolved on the disk; the root is
// the folder "/" itself, named ".".
status_t ref_for_host_path(std::string path, entry_ref* ref)
{
	// "/a/b//" becomes "/a/b", which splits into the folder "/a" and the name "b". The size test
	// keeps a lone "/" from being emptied.
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();

	std::string folderText;
	std::string name;
	size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		folderText = ".";
		name = path;
	} else {
		// For "/a" the text before the slash is empty, so the root has to be named outright.
		folderText = slash == 0 ? "/" : path.substr(0, slash);
		name = path.substr(slash + 1);
	}

	if (path == "/") {
		name = ".";
	} else if (is_dot_name(name)) {
		// The folder this names, by the path the system gives it.
		int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return status_from_errno(errno);
		std::string resolved;
		status_t status = descriptor_path(fd, &resolved);
		close(fd);
		if (status != B_OK)
			return status;
		// Calling this function again with a path that still ends in a dot name could go on
		// without end. Any other resolved path, the root included, takes the ordinary route in the
		// second call.
		if (is_dot_name(resolved.substr(resolved.rfind('/') + 1)))
			return B_BAD_VALUE;
		return ref_for_host_path(resolved, ref);
	}

	status_t status;
	// Only the folder is opened; the last component is not looked up, so a ref can name something
	// that does not exist yet. Set takes over the reference that Open returns, hence no Release
	// here.
	EntryFolder* folder = EntryFolder::Open(folderText, &status);
	if (folder == NULL)
		return status;
	return EntryRefAccess::Set(ref, folder, name.c_str());
}

} // namespace BPrivate

// #pragma mark - entry_ref

entry_ref::entry_ref() : device(-1), directory(-1), name(NULL), fFolder(NULL) {}

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* name)
    : device(dev), directory(dir), name(copy_name(name)),
      fFolder(EntryFolder::Find(dev, dir))
{
}

entry_ref::entry_ref(const entry_ref& ref)
    : device(ref.device), directory(ref.directory), name(copy_name(ref.name)),
      fFolder(ref.fFolder)
{
	if (fFolder != NULL)
		fFolder->Acquire();
}

entry_ref::~entry_ref()
{
	free(name);
	if (fFolder != NULL)
		fFolder->Release();
}

// The new text is copied before the old one is freed, so newName may point into the current name,
// and running out of memory leaves the ref as it was.
status_t entry_ref::set_name(const char* newName)
{
	char* copy = NULL;
	if (newName != NULL) {
		copy = strdup(newName);
		if (copy == NULL)
			return B_NO_MEMORY;
	}
	free(name);
	name = copy;
	return B_OK;
}

bool entry_ref::operator==(const entry_ref& ref) const
{
	// The handle takes no part: refs that reach one folder through different handles are equal
	// when device, directory number and name agree.
	return device == ref.device && directory == ref.directory &&
	       compare_names(name, ref.name) == 0;
}

bool entry_ref::operator!=(const entry_ref& ref) const
{
	return !(*this == ref);
}

entry_ref& entry_ref::operator=(const entry_ref& ref)
{
	if (&ref == this)
		return *this;
	// The name goes first because its copy is the only step that can fail. The fallback assigns a
	// ref without a name, which needs no memory, so the nested assignment cannot fail and come
	// back here.
	if (set_name(ref.name) != B_OK) {
		// Out of memory: an empty ref rather than half of one.
		*this = entry_ref();
		return *this;
	}
	device = ref.device;
	directory = ref.directory;
	if (ref.fFolder != NULL)
		ref.fFolder->Acquire();
	if (fFolder != NULL)
		fFolder->Release();
	fFolder = ref.fFolder;
	return *this;
}

bool operator<(const entry_ref& a, const entry_ref& b)
{
	// Device, then directory, then name: refs into one folder sort next to each other, and the
	// order agrees with operator==.
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	return compare_names(a.name, b.name) < 0;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || path[0] == '\0' || ref == NULL)
		return B_BAD_VALUE;
	return BPrivate::ref_for_host_path(BPrivate::host_path_for(path), ref);
}

// #pragma mark - BEntry

BEntry::BEntry() : fCStatus(B_NO_INIT), fMode(0) {}

BEntry::BEntry(const entry_ref* ref, bool traverse) : BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
    : BEntry()
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const BEntry& entry)
    : BStatable(), fRef(entry.fRef), fCStatus(entry.fCStatus),
      fMode(entry.fMode)
{
}

BEntry::~BEntry() {}

status_t BEntry::InitCheck() const
{
	return fCStatus;
}

bool BEntry::Exists() const
{
	if (fCStatus != B_OK)
		return false;
	entry_location where;
	if (EntryRefAccess::Locate(fRef, &where) != B_OK)
		return false;
	struct stat st;
	// This asks the disk anew instead of using the mode SetTo kept. A link counts by itself, even
	// when its target is gone.
	return fstatat(where.folder, where.name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	entry_location where;
	status_t status = EntryRefAccess::Locate(*ref, &where);
	if (status != B_OK)
		return fCStatus = status;

	// One stat names what is there; only a link needs more.
	struct stat st;
	// A missing entry is no error: the object is still set, with fMode 0, so that it can name
	// something to be created later. Other failures, such as a folder that may not be searched,
	// leave it unset.
	if (fstatat(where.folder, where.name, &st, AT_SYMLINK_NOFOLLOW) == 0)
		fMode = st.st_mode;
	else if (errno != ENOENT)
		return fCStatus = status_from_errno(errno);

	// A missing entry has mode 0 and is not taken for a link. A link whose target is missing does
	// fail here, since the open cannot reach the end of the chain.
	if (traverse && S_ISLNK(fMode)) {
		// The system follows the chain; the descriptor tells where it ended.
		int fd = openat(where.folder, where.name, O_PATH | O_CLOEXEC);
		if (fd < 0) {
			fMode = 0;
			return fCStatus = status_from_errno(errno);
		}
		std::string target;
		status = BPrivate::descriptor_path(fd, &target);
		// st still describes the link, so it is filled again from the descriptor; fMode must give
		// the target's kind, to match the ref set below.
		if (status == B_OK && fstat(fd, &st) != 0)
			status = status_from_errno(errno);
		close(fd);
		if (status == B_OK)
			status = BPrivate::ref_for_host_path(target, &fRef);
		if (status != B_OK) {
			Unset();
			return fCStatus = status;
		}
		fMode = st.st_mode;
		return fCStatus = B_OK;
	}

	fRef = *ref;
	// Copying a ref reports no status, so a missing name is the sign that memory ran out.
	if (fRef.name == NULL) {
		Unset();
		return fCStatus = B_NO_MEMORY;
	}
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

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	Unset();
	if (dir == NULL || path == NULL || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	// Handled before dir is used, so an absolute path works even with a directory that was never
	// set.
	if (path[0] == '/')
		return SetTo(path, traverse);

	status_t status;
	EntryFolder* folder = EntryRefAccess::Folder(*dir, &status);
	if (folder == NULL)
		return fCStatus = status;

	entry_ref ref;
	// A plain name can share the directory's handle with no further lookup. Anything else is
	// joined and split again, because its folder may be another one: "sub/x" in "/a" becomes the
	// name "x" in "/a/sub".
	if (strchr(path, '/') == NULL && !is_dot_name(path)) {
		folder->Acquire();
		status = EntryRefAccess::Set(&ref, folder, path);
	} else {
		std::string joined = folder->Path();
		if (joined != "/")
			joined += '/';
		status = BPrivate::ref_for_host_path(joined + path, &ref);
	}
	if (status != B_OK)
		return fCStatus = status;
	return SetTo(&ref, traverse);
}

void BEntry::Unset()
{
	fRef = entry_ref();
	fCStatus = B_NO_INIT;
	fMode = 0;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (ref == NULL)
		return B_BAD_VALUE;
	*ref = fRef;
	return ref->name != NULL ? B_OK : B_NO_MEMORY;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (path == NULL)
		return B_BAD_VALUE;
	return path->SetTo(this);
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (entry == NULL)
		return B_BAD_VALUE;
	EntryFolder* folder = EntryRefAccess::Folder(fRef);
	std::string parent = folder->Path();
	// Normally the folder's path is already the answer: for "b" in "/a" the parent is "/a". A walk
	// upwards ends at the root, which has no parent and gives B_ENTRY_NOT_FOUND.
	if (strcmp(fRef.name, ".") == 0) {
		// The entry is the folder itself: go one up from its path.
		if (parent == "/")
			return B_ENTRY_NOT_FOUND;
		// "/a/b" is cut to "/a", while "/a" has its slash at 0 and keeps that one character,
		// giving "/" and not an empty path.
		size_t slash = parent.rfind('/');
		parent.resize(slash == 0 ? 1 : slash);
	}
	entry_ref ref;
	status_t status = BPrivate::ref_for_host_path(parent, &ref);
	if (status != B_OK)
		return status;
	return entry->SetTo(&ref, false);
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (dir == NULL)
		return B_BAD_VALUE;
	BEntry parent;
	status_t status = GetParent(&parent);
	if (status != B_OK)
		return status;
	return dir->SetTo(&parent);
}

status_t BEntry::GetName(char* buffer) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (buffer == NULL)
		return B_BAD_VALUE;
	const char* name = fRef.name;
	// The folder itself ("/" only) has no name of its own.
	if (strcmp(name, ".") == 0) {
		const std::string& folder = EntryRefAccess::Folder(fRef)->Path();
		name = folder.c_str() + folder.rfind('/') + 1;
	}
	// The buffer must have room for B_FILE_NAME_LENGTH bytes. A name of exactly that length is
	// refused because the terminating zero would not fit.
	if (strlen(name) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	strcpy(buffer, name);
	return B_OK;
}

// Move the entry to toName in toFolder (a descriptor or AT_FDCWD).
// Without clobber an entry already there is kept: B_FILE_EXISTS.
status_t BEntry::_Rename(int toFolder, const char* toName, bool clobber)
{
	entry_location where;
	status_t status = EntryRefAccess::Locate(fRef, &where);
	if (status != B_OK)
		return status;

	int result;
	if (clobber) {
		result = renameat(where.folder, where.name, toFolder, toName);
		// With replacing allowed, EEXIST can only mean a folder that is not
		// empty stands there: nothing moved.
		if (result != 0 && errno == EEXIST)
			return B_DIRECTORY_NOT_EMPTY;
	} else {
		// The flag lets the system test for an existing target and move in one step.
		result = renameat2(where.folder, where.name, toFolder, toName,
		                   RENAME_NOREPLACE);
		// EINVAL also answers an attempt to move a folder into itself. The plain rename below then
		// fails the same way, and that status is returned.
		if (result != 0 && errno == EINVAL) {
			// A file system without the no-replace flag.
			struct stat st;
			if (fstatat(toFolder, toName, &st, AT_SYMLINK_NOFOLLOW) == 0)
				return B_FILE_EXISTS;
			result = renameat(where.folder, where.name, toFolder, toName);
		}
	}
	if (result != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;

	// A relative path starts at the entry's own folder, not at the working directory: "x" for an
	// entry in "/a" means "/a/x".
	EntryFolder* folder = EntryRefAccess::Folder(fRef);
	std::string target;
	if (path[0] == '/') {
		target = BPrivate::host_path_for(path);
	} else {
		target = folder->Path();
		if (target != "/")
			target += '/';
		target += path;
	}
	// A single plain name stays in the same folder, so the handle's descriptor serves for the
	// move, provided it has one. Other paths go by their full text.
	bool simple = path[0] != '/' && strchr(path, '/') == NULL &&
	              !is_dot_name(path) && folder->Descriptor() >= 0;
	status_t status = simple ? _Rename(folder->Descriptor(), path, clobber)
	                         : _Rename(AT_FDCWD, target.c_str(), clobber);
	if (status != B_OK)
		return status;

	// The disk has already changed here, so an error from either return means only that the ref
	// could not be updated. In the simple case the folder is the same and just the name is
	// replaced.
	if (simple)
		return fRef.set_name(path);
	return BPrivate::ref_for_host_path(target, &fRef);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	if (path != NULL && path[0] == '/')
		return Rename(path, clobber);

	status_t status;
	EntryFolder* folder = EntryRefAccess::Folder(*dir, &status);
	if (folder == NULL)
		return status;
	const char* name = path != NULL ? path : fRef.name;
	if (name[0] == '\0')
		return B_BAD_VALUE;
	// Without a path the name points into fRef, which Set below replaces, so it needs a copy that
	// outlives the old ref.
	std::string keptName = name;

	status =
	    _Rename(EntryRefAccess::Descriptor(*dir), keptName.c_str(), clobber);
	if (status != B_OK)
		return status;

	// A plain name sits directly in dir and can share its handle, with a reference acquired for
	// the ref. A longer path such as "sub/x" ends in another folder, which is found from the
	// joined text.
	if (strchr(keptName.c_str(), '/') == NULL && !is_dot_name(keptName)) {
		folder->Acquire();
		return EntryRefAccess::Set(&fRef, folder, keptName.c_str());
	}
	std::string target = folder->Path();
	if (target != "/")
		target += '/';
	return BPrivate::ref_for_host_path(target + keptName, &fRef);
}

status_t BEntry::Remove()
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	entry_location where;
	status_t status = EntryRefAccess::Locate(fRef, &where);
	if (status != B_OK)
		return status;
	// Folders and other entries need different calls, chosen by the mode seen in SetTo. An entry
	// that was missing then has mode 0 and is tried as a file first.
	int flags = S_ISDIR(fMode) ? AT_REMOVEDIR : 0;
	if (unlinkat(where.folder, where.name, flags) != 0) {
		// The entry changed kind since SetTo: try the other way once.
		if (errno != EISDIR && errno != ENOTDIR)
			return status_from_errno(errno);
		// The exclusive or turns the folder flag on if it was off and off if it was on. A second
		// failure is final.
		if (unlinkat(where.folder, where.name, flags ^ AT_REMOVEDIR) != 0)
			return status_from_errno(errno);
	}
	// From now on _GetMode reports the entry as not found. The ref stays, so the object still
	// names the place and can be used to create something there.
	fMode = 0;
	return B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (st == NULL)
		return B_BAD_VALUE;
	entry_location where;
	status_t status = EntryRefAccess::Locate(fRef, &where);
	if (status != B_OK)
		return status;
	// Read from the disk at each call and without following a link; the mode kept for _GetMode is
	// not refreshed.
	if (fstatat(where.folder, where.name, st, AT_SYMLINK_NOFOLLOW) != 0)
		return status_from_errno(errno);
	return B_OK;
}

// What SetTo saw, with no further system call: an entry walk asks IsFile
// of every entry.
status_t BEntry::_GetMode(mode_t* mode) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	// Zero can stand for "nothing there" because the mode of an existing entry has file type bits
	// set. The answer is as old as the last SetTo, and later changes by others do not show.
	if (fMode == 0)
		return B_ENTRY_NOT_FOUND;
	*mode = fMode;
	return B_OK;
}

BEntry& BEntry::operator=(const BEntry& entry)
{
	if (&entry != this) {
		fRef = entry.fRef;
		fCStatus = entry.fCStatus;
		fMode = entry.fMode;
	}
	return *this;
}

bool BEntry::operator==(const BEntry& entry) const
{
	// Two unset entries are equal, and an unset one differs from a set one. Set entries compare by
	// place, so two names for the same file are different.
	if (fCStatus != B_OK || entry.fCStatus != B_OK)
		return fCStatus != B_OK && entry.fCStatus != B_OK;
	return fRef == entry.fRef;
}

bool BEntry::operator!=(const BEntry& entry) const
{
	return !(*this == entry);
}
