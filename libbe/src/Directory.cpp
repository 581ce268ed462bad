// BDirectory over Linux: an open folder, its listing, and the folder
// handle that refs into it share.
#include <Directory.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <Entry.h>

#include "boot_volume.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "host_folders.h"

using BPrivate::entry_location;
using BPrivate::EntryFolder;
using BPrivate::EntryRefAccess;

// Works on an open descriptor and builds two things on top of it when first needed: a listing
// stream, made by _ReadName, and a shared folder handle, made by EntryRefAccess::Folder. SetTo
// either opens the new folder through _OpenFolder or records an error in fCStatus, and drops the
// old stream and handle in both cases, so neither outlives the folder it belongs to. GetNextRef
// joins the two, pairing a name from the stream with the handle. Both pointers start as NULL here,
// and the other constructors delegate to this one because SetTo and assignment first release
// whatever the pointers hold.
BDirectory::BDirectory() : fDirStream(NULL), fFolder(NULL) {}

BDirectory::BDirectory(const entry_ref* ref) : BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path) : BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : BDirectory()
{
	SetTo(dir, path);
}

BDirectory::BDirectory(const BDirectory& dir) : BDirectory()
{
	*this = dir;
}

BDirectory::~BDirectory()
{
	_ForgetFolder();
}

// Drop the listing and the folder handle of the folder set before.
void BDirectory::_ForgetFolder()
{
	if (fDirStream != NULL)
		closedir((DIR*)fDirStream);
	fDirStream = NULL;
	if (fFolder != NULL)
		fFolder->Release();
	fFolder = NULL;
}

// Open name in folder (a descriptor or AT_FDCWD) as a folder, following
// links. A folder that may be searched but not read still serves for
// making and opening what is inside it.
status_t BDirectory::_OpenFolder(int folder, const char* name)
{
	// Opened before anything is let go: folder may be this object's own.
	int fd = openat(folder, name,
	                O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	// O_PATH needs no read permission on the folder itself. Names can still be opened relative to
	// such a descriptor, but _ReadName cannot list through it: its own open for reading fails with
	// the same permission error.
	bool pathOnly = false;
	if (fd < 0 && errno == EACCES) {
		fd = openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
		pathOnly = true;
	}
	// The status is taken before the old folder is let go, because the close calls in between may
	// change errno.
	status_t status = fd < 0 ? BPrivate::status_from_errno(errno) : B_OK;
	_ForgetFolder();
	Unset();
	if (fd < 0)
		return fCStatus = status;
	return _SetDescriptor(fd, pathOnly);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	if (ref == NULL) {
		_ForgetFolder();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	entry_location where;
	status_t status = EntryRefAccess::Locate(*ref, &where);
	if (status != B_OK) {
		_ForgetFolder();
		Unset();
		return fCStatus = status;
	}
	return _OpenFolder(where.folder, where.name);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	if (entry == NULL || entry->InitCheck() != B_OK) {
		_ForgetFolder();
		Unset();
		return fCStatus = entry == NULL ? B_BAD_VALUE : B_NO_INIT;
	}
	return SetTo(&EntryRefAccess::Ref(*entry));
}

status_t BDirectory::SetTo(const char* path)
{
	if (path == NULL || path[0] == '\0') {
		_ForgetFolder();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return _OpenFolder(AT_FDCWD, BPrivate::host_path_for(path).c_str());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == NULL || path == NULL || path[0] == '\0' ||
	    dir->InitCheck() != B_OK) {
		_ForgetFolder();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// An absolute path makes dir irrelevant as a starting point, yet dir must still be initialized
	// to get this far.
	if (path[0] == '/')
		return SetTo(path);
	return _OpenFolder(dir->fFd, path);
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (entry == NULL)
		return B_BAD_VALUE;
	status_t status;
	EntryFolder* folder = EntryRefAccess::Folder(*this, &status);
	if (folder == NULL)
		return status;
	// The folder becomes an entry through its own path: "/a/b" gives the name "b" in the folder
	// "/a", and the root gives "." in "/".
	entry_ref ref;
	status = BPrivate::ref_for_host_path(folder->Path(), &ref);
	if (status != B_OK)
		return status;
	return entry->SetTo(&ref);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	// Only the last component is made, so a missing parent is an error, and the umask narrows the
	// 0777. A relative path starts at this folder, not at the process's working directory.
	int result = path[0] == '/'
	                 ? mkdir(BPrivate::host_path_for(path).c_str(), 0777)
	                 : mkdirat(fFd, path, 0777);
	if (result != 0)
		return BPrivate::status_from_errno(errno);
	if (dir == NULL)
		return B_OK;
	// A failure here is about opening only: the new folder is already on the disk and stays there.
	return dir->SetTo(this, path);
}

bool BDirectory::Contains(const char* path) const
{
	if (InitCheck() != B_OK || path == NULL || path[0] == '\0')
		return false;
	struct stat st;
	if (path[0] != '/')
		return fstatat(fFd, path, &st, AT_SYMLINK_NOFOLLOW) == 0;

	// An absolute path counts when it exists below this folder.
	std::string host = BPrivate::host_path_for(path);
	if (lstat(host.c_str(), &st) != 0)
		return false;
	status_t status;
	EntryFolder* folder = EntryRefAccess::Folder(*this, &status);
	char resolved[PATH_MAX];
	// Links are resolved before comparing, so a link below this folder that leads elsewhere does
	// not count, nor does a dangling one.
	if (folder == NULL || realpath(host.c_str(), resolved) == NULL)
		return false;
	// The final '/' keeps a sibling from matching: for "/a/b" the prefix is "/a/b/", which "/a/bc"
	// does not start with. The root already ends in '/', and a second one would match nothing.
	std::string prefix = folder->Path();
	if (prefix != "/")
		prefix += '/';
	return strncmp(resolved, prefix.c_str(), prefix.size()) == 0;
}

// The next name of the listing, without "." and "..". B_OK;
// B_ENTRY_NOT_FOUND after the last one; or the failing call's status.
status_t BDirectory::_ReadName(const char** name)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (fDirStream == NULL) {
		// A listing of its own, so its position is not this node's.
		int fd = openat(fFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return BPrivate::status_from_errno(errno);
		fDirStream = fdopendir(fd);
		// fdopendir takes over fd only when it succeeds, after which closedir closes it. On
		// failure it must be closed here, after errno has been read.
		if (fDirStream == NULL) {
			status_t status = BPrivate::status_from_errno(errno);
			close(fd);
			return status;
		}
	}
	for (;;) {
		// readdir returns NULL both at the end and on an error, and leaves errno alone at the end,
		// so it must be zero before each call to tell the two apart.
		errno = 0;
		struct dirent* entry = readdir((DIR*)fDirStream);
		if (entry == NULL)
			return errno != 0 ? BPrivate::status_from_errno(errno)
			                  : B_ENTRY_NOT_FOUND;
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		*name = entry->d_name;
		// The name lies in the stream's own storage: use or copy it before the next read, and
		// before the stream is closed.
		return B_OK;
	}
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	entry_ref ref;
	status_t status = GetNextRef(&ref);
	if (status != B_OK)
		return status;
	return entry->SetTo(&ref, traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const char* name;
	status_t status = _ReadName(&name);
	if (status != B_OK)
		return status;
	EntryFolder* folder = EntryRefAccess::Folder(*this, &status);
	if (folder == NULL)
		return status;
	// Folder lends the handle this object keeps, while Set takes over a reference for the ref, so
	// one is acquired first. Without it the ref's destructor would release this object's
	// reference.
	folder->Acquire();
	return EntryRefAccess::Set(ref, folder, name);
}

status_t BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (fDirStream != NULL)
		rewinddir((DIR*)fDirStream);
	return B_OK;
}

// The return value is either the count or an error status. Counting uses the same stream as
// GetNextRef and rewinds it before and after, so a walk in progress starts over: after two of five
// names were read, this returns 5 and the next read gives the first name again.
int32 BDirectory::CountEntries()
{
	status_t status = Rewind();
	if (status != B_OK)
		return status;
	int32 count = 0;
	const char* name;
	while ((status = _ReadName(&name)) == B_OK)
		count++;
	Rewind();
	return status == B_ENTRY_NOT_FOUND ? count : status;
}

// The copy shares the folder handle under a reference of its own but not the listing, so its first
// read starts at the beginning whatever position dir had reached.
BDirectory& BDirectory::operator=(const BDirectory& dir)
{
	if (&dir == this)
		return *this;
	_ForgetFolder();
	BNode::operator=(dir);
	fFolder = dir.fFolder;
	if (fFolder != NULL)
		fFolder->Acquire();
	return *this;
}

EntryFolder* BPrivate::EntryRefAccess::Folder(const BDirectory& dir,
                                              status_t* status)
{
	if (dir.InitCheck() != B_OK) {
		*status = B_NO_INIT;
		return NULL;
	}
	// The handle is made once and kept in the directory, even a const one. Callers get it on loan:
	// it lasts until the directory is set anew, assigned to or destroyed, unless they acquire it.
	if (dir.fFolder == NULL)
		dir.fFolder = EntryFolder::FromDescriptor(dir.fFd, status);
	*status = dir.fFolder != NULL ? B_OK : *status;
	return dir.fFolder;
}

status_t create_directory(const char* path, mode_t mode)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	return BPrivate::make_host_folders(BPrivate::host_path_for(path), mode);
}
