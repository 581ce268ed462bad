// BDirectory over Linux: a folder held by its pinned descriptor (its node's
// entry is the folder itself, "."), and its listing. Every call reaches the
// folder through that descriptor, wherever the folder now is.
#include <Directory.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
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
#include "pinned_entry.h"

using BPrivate::pinned_folder;
using BPrivate::status_from_errno;

// The other constructors delegate here first, because SetTo and operator= run _CloseListing, which
// reads fListing and fListed and needs them to be NULL or valid.
BDirectory::BDirectory()
    : fListing(NULL), fListed(NULL), fDevice(-1), fInode(-1)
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
	// Must come before the delete, since _CloseListing still calls Unset on fListed.
	_CloseListing();
	delete fListed;
}

void BDirectory::_CloseListing()
{
	if (fListing != NULL)
		closedir((DIR*)fListing);
	fListing = NULL;
	// Emptied but not deleted here; the destructor does that.
	if (fListed != NULL)
		fListed->Unset();
}

// Open the listing of the folder the node names now, on a descriptor
// opened in its pinned folder; the folder is pinned, so the refs of the
// listing resolve.
status_t BDirectory::_OpenListing()
{
	_CloseListing();
	pinned_folder* folder = NULL;
	status_t status = BPrivate::make_pinned_entry(&fListed);
	// fListed records which folder the listing belongs to; GetNextRef compares it with fEntry to
	// notice that the node has moved on to another one.
	if (status == B_OK)
		status = fListed->SetTo(*fEntry);
	if (status == B_OK)
		status = fEntry->PinNamedFolder(&folder);
	if (status != B_OK) {
		_CloseListing();
		return status;
	}
	// Opening "." anew gives the listing a read position of its own, which a dup of the pinned
	// descriptor would share.
	int fd = openat(folder->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	// Copied out while the pin is still held; GetNextRef builds every ref of this listing from
	// these two numbers.
	fDevice = folder->device;
	fInode = folder->inode;
	BPrivate::release_folder(folder);
	if (fd >= 0)
		fListing = fdopendir(fd);
	if (fListing == NULL) {
		status = status_from_errno(errno);
		// fdopendir takes over the descriptor only when it succeeds, after which closedir closes
		// it; on failure it is still ours to close.
		if (fd >= 0)
			close(fd);
		_CloseListing();
		return status;
	}
	return B_OK;
}

// Set the object to the folder at path (relative to the folder at, or
// AT_FDCWD), following links: pinned as it is opened.
status_t BDirectory::_SetFolder(int at, const char* path)
{
	_CloseListing();
	Unset();
	// The callers refuse an empty argument themselves, so this catches a path that came out empty
	// from host_path_for or path_start.
	if (path[0] == '\0')
		return fCStatus = B_ENTRY_NOT_FOUND;
	pinned_folder* folder = NULL;
	status_t status = BPrivate::pin_folder_at(at, path, &folder);
	if (status != B_OK)
		return fCStatus = status;
	status = BPrivate::make_pinned_entry(&fEntry);
	if (status != B_OK) {
		// The pin is still ours until Adopt is called; after that call this method no longer
		// releases it.
		BPrivate::release_folder(folder);
		return fCStatus = status;
	}
	return fCStatus = fEntry->Adopt(folder, ".");
}

status_t BDirectory::SetTo(const char* path)
{
	if (path == NULL || path[0] == '\0') {
		_CloseListing();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	try {
		return _SetFolder(AT_FDCWD, BPrivate::host_path_for(path).c_str());
	} catch (const std::bad_alloc&) {
		return fCStatus = B_NO_MEMORY;
	}
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == NULL || path == NULL || path[0] == '\0' ||
	    dir->InitCheck() != B_OK) {
		// Bad arguments also drop the folder held so far, so the object does not go on naming the
		// old one after a failed call.
		_CloseListing();
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	pinned_folder* base = NULL;
	std::string text;
	status_t status = BPrivate::path_start(*dir->fEntry, path, &base, &text);
	if (status == B_OK)
		status = _SetFolder(BPrivate::start_descriptor(base), text.c_str());
	else
		fCStatus = status;
	// Released only after _SetFolder has used its descriptor: dir may be this very object, whose
	// own hold is dropped by the Unset in there.
	BPrivate::release_folder(base);
	return status;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	pinned_folder* base = NULL;
	std::string text;
	status_t status = BPrivate::path_start(*fEntry, path, &base, &text);
	if (status == B_OK &&
	    BPrivate::make_folder_at(BPrivate::start_descriptor(base), text.c_str(),
	                             0755) != 0)
		status = status_from_errno(errno);
	// dir is touched only once the folder has been made. If opening it then fails, the new folder
	// stays on the disk and the caller gets that status.
	if (status == B_OK && dir != NULL)
		status =
		    dir->_SetFolder(BPrivate::start_descriptor(base), text.c_str());
	BPrivate::release_folder(base);
	return status;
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
	pinned_folder* base = NULL;
	std::string text;
	status_t status = BPrivate::path_start(*fEntry, path, &base, &text);
	try {
		// The link stores the mapped host path of linkToPath, and symlinkat does not check that
		// anything exists there.
		if (status == B_OK &&
		    symlinkat(BPrivate::host_path_for(linkToPath).c_str(),
		              BPrivate::start_descriptor(base), text.c_str()) != 0)
			status = status_from_errno(errno);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	BPrivate::release_folder(base);
	return status;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// The listing is opened on the first call and again whenever the node names another folder
	// than the one listed; otherwise reading goes on where the last call stopped.
	if (fListing == NULL || !(*fListed == *fEntry)) {
		status_t status = _OpenListing();
		if (status != B_OK)
			return status;
	}
	for (;;) {
		// readdir returns NULL both at the end and on an error, and only errno tells them apart,
		// so it is cleared before each read. A folder holding just "a" gives "a" once, then
		// B_ENTRY_NOT_FOUND.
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
	// The read position is not copied: the next GetNextRef opens a new listing and starts from the
	// first entry.
	_CloseListing();
	BNode::operator=(dir);
	return *this;
}
