// BDirectory over Linux: a folder named by its host path, and its listing.
#include <Directory.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include <Entry.h>

#include "boot_volume.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "host_folders.h"

using BPrivate::status_from_errno;

BDirectory::BDirectory()
    : fListing(NULL), fListedPath(NULL), fDevice(-1), fInode(-1)
{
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
	_CloseListing();
}

void BDirectory::_CloseListing()
{
	if (fListing != NULL)
		closedir((DIR*)fListing);
	fListing = NULL;
	free(fListedPath);
	fListedPath = NULL;
}

// Open the listing of the folder the node names now, and remember that
// folder, so the refs of the listing resolve.
status_t BDirectory::_OpenListing()
{
	_CloseListing();
	struct stat st;
	char resolved[PATH_MAX];
	if (realpath(fPath, resolved) == NULL || stat(resolved, &st) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	status_t status =
	    BPrivate::note_folder_path(st.st_dev, st.st_ino, resolved);
	if (status != B_OK)
		return status;
	fListedPath = strdup(fPath);
	if (fListedPath == NULL)
		return B_NO_MEMORY;
	fListing = opendir(resolved);
	if (fListing == NULL) {
		status = status_from_errno(errno);
		_CloseListing();
		return status;
	}
	fDevice = st.st_dev;
	fInode = st.st_ino;
	return B_OK;
}

// Set the object to the folder at host path, following links; it is kept
// by its path without links.
status_t BDirectory::_SetFolder(const char* path)
{
	_CloseListing();
	Unset();
	if (path[0] == '\0')
		return fCStatus = B_ENTRY_NOT_FOUND;
	struct stat st;
	if (stat(path, &st) != 0)
		return fCStatus = status_from_errno(errno);
	if (!S_ISDIR(st.st_mode))
		return fCStatus = B_NOT_A_DIRECTORY;
	char resolved[PATH_MAX];
	if (realpath(path, resolved) == NULL)
		return fCStatus = status_from_errno(errno);
	return _SetPath(resolved);
}

status_t BDirectory::SetTo(const char* path)
{
	if (path == NULL || path[0] == '\0') {
		_CloseListing();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	try {
		return _SetFolder(BPrivate::host_path_for(path).c_str());
	} catch (const std::bad_alloc&) {
		return fCStatus = B_NO_MEMORY;
	}
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == NULL || path == NULL || path[0] == '\0' ||
	    dir->InitCheck() != B_OK) {
		_CloseListing();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	if (path[0] == '/')
		return SetTo(path);
	std::string joined = dir->fPath;
	if (joined != "/")
		joined += '/';
	joined += path;
	return _SetFolder(joined.c_str());
}

namespace
{

// The host path of the entry path: relative to the folder at folder, or
// absolute ("/boot/..." mapped into the boot volume).
std::string host_entry_path(const char* folder, const char* path)
{
	if (path[0] == '/')
		return BPrivate::host_path_for(path);
	std::string target = folder;
	if (target != "/")
		target += '/';
	return target + path;
}

} // namespace

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	std::string target = host_entry_path(fPath, path);
	if (BPrivate::make_folder_at(AT_FDCWD, target.c_str(), 0755) != 0)
		return status_from_errno(errno);
	if (dir == NULL)
		return B_OK;
	return dir->_SetFolder(target.c_str());
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath,
                                   BSymLink* link)
{
	(void)link; // the platform's link object is not part of this layer
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (path == NULL || path[0] == '\0' || linkToPath == NULL ||
	    linkToPath[0] == '\0')
		return B_BAD_VALUE;
	std::string target = host_entry_path(fPath, path);
	if (symlink(BPrivate::host_path_for(linkToPath).c_str(), target.c_str()) !=
	    0)
		return status_from_errno(errno);
	return B_OK;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (fListing == NULL || strcmp(fListedPath, fPath) != 0) {
		status_t status = _OpenListing();
		if (status != B_OK)
			return status;
	}
	for (;;) {
		errno = 0;
		struct dirent* entry = readdir((DIR*)fListing);
		if (entry == NULL)
			return errno != 0 ? status_from_errno(errno) : B_ENTRY_NOT_FOUND;
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		return ref->set(fDevice, fInode, entry->d_name);
	}
}

BDirectory& BDirectory::operator=(const BDirectory& dir)
{
	if (&dir == this)
		return *this;
	_CloseListing();
	BNode::operator=(dir);
	return *this;
}
