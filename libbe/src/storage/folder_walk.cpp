#include "folder_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "boot_volume.h"
#include "errno_status.h"

namespace BPrivate
{

namespace
{

// One component: nothing that leads out of the folder or stays in it.
bool plain_name(const char* name)
{
	return name != NULL && name[0] != '\0' && strchr(name, '/') == NULL &&
	       strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

std::string joined(const std::string& folder, const char* name)
{
	return folder == "/" ? std::string("/") + name : folder + "/" + name;
}

// A folder below another, never through a link.
const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

FolderWalk::FolderWalk(const std::string& rootPath, bool checkAbove)
    : fFolder(-1), fPath(rootPath), fStatus(B_NO_INIT), fCallersOwnSeen(false)
{
	if (rootPath.empty() || (rootPath[0] != '/' && !checkAbove)) {
		fStatus = _Refuse(rootPath, "not an absolute path");
		return;
	}
	int fd = checkAbove
	             ? _OpenFromTop(rootPath)
	             : open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		if (!checkAbove) {
			fRefusedPath = rootPath;
			fReason = strerror(errno);
			fStatus = status_from_errno(errno);
		}
		return;
	}
	fFolder = fd;
	fStatus = _Check(fd, fPath, true);
	if (fStatus != B_OK)
		_Fail(fStatus);
}

// The root, reached from "/" through its resolved path; each folder above
// it is checked as it is passed. Its descriptor, or -1 with fStatus set.
int FolderWalk::_OpenFromTop(const std::string& rootPath)
{
	char resolved[PATH_MAX];
	if (realpath(rootPath.c_str(), resolved) == NULL) {
		fRefusedPath = rootPath;
		fReason = strerror(errno);
		fStatus = status_from_errno(errno);
		return -1;
	}
	fPath.assign(1, '/'); // not = "/": GCC 12 warns wrongly of it
	int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		fRefusedPath = fPath;
		fReason = strerror(errno);
		fStatus = status_from_errno(errno);
		return -1;
	}
	const char* next = resolved + 1;
	while (*next != '\0') {
		// A folder above the root: a sticky one others may write passes,
		// as it would above the caller's own folders.
		fCallersOwnSeen = false;
		fStatus = _Check(fd, fPath, true);
		if (fStatus != B_OK) {
			close(fd);
			return -1;
		}
		const char* end = strchrnul(next, '/');
		std::string name(next, end - next);
		next = *end == '/' ? end + 1 : end;
		std::string path = joined(fPath, name.c_str());
		int child = openat(fd, name.c_str(), kFolderFlags);
		if (child < 0)
			fStatus = _OpenFailed(fd, name.c_str(), path, errno);
		close(fd);
		if (child < 0)
			return -1;
		fd = child;
		fPath = path;
	}
	fCallersOwnSeen = false;
	return fd;
}

FolderWalk::~FolderWalk()
{
	if (fFolder >= 0)
		close(fFolder);
}

status_t FolderWalk::Enter(const char* name, mode_t mode)
{
	if (fFolder < 0)
		return fStatus;
	if (!plain_name(name))
		return _Fail(_Refuse(fPath, "a name that leads elsewhere"));
	std::string path = joined(fPath, name);

	int next = openat(fFolder, name, kFolderFlags);
	bool made = false;
	if (next < 0 && errno == ENOENT && mode != 0) {
		made = mkdirat(fFolder, name, mode) == 0;
		if (!made && errno != EEXIST)
			next = -1;
		else
			next = openat(fFolder, name, kFolderFlags);
	}
	if (next < 0)
		return _Fail(_OpenFailed(fFolder, name, path, errno));
	// mkdir takes the umask off the mode: set it again, exactly.
	if (made && fchmod(next, mode) != 0) {
		int error = errno;
		close(next);
		fRefusedPath = path;
		fReason = strerror(error);
		return _Fail(status_from_errno(error));
	}
	status_t status = _Check(next, path, true);
	close(fFolder);
	fFolder = next;
	fPath = path;
	return status == B_OK ? B_OK : _Fail(status);
}

status_t FolderWalk::OpenFile(const char* name, int flags, int* fd)
{
	if (fFolder < 0)
		return fStatus;
	if (fd == NULL)
		return B_BAD_VALUE;
	if (!plain_name(name))
		return _Refuse(fPath, "a name that leads elsewhere");
	std::string path = joined(fPath, name);
	int file = openat(fFolder, name, flags | O_NOFOLLOW | O_CLOEXEC);
	if (file < 0)
		return _OpenFailed(fFolder, name, path, errno);
	status_t status = _Check(file, path, false);
	if (status != B_OK) {
		close(file);
		return status;
	}
	*fd = file;
	return B_OK;
}

int FolderWalk::DetachFolder()
{
	int fd = fFolder;
	fFolder = -1;
	fStatus = B_NO_INIT;
	return fd;
}

// Why the folder name of parent (at path) did not open with error: a link
// (opened without following, it fails as ELOOP or ENOTDIR) is refused so.
status_t FolderWalk::_OpenFailed(int parent, const char* name,
                                 const std::string& path, int error)
{
	struct stat st;
	if ((error == ELOOP || error == ENOTDIR) &&
	    fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
	    S_ISLNK(st.st_mode))
		return _Refuse(path, "a symbolic link");
	fRefusedPath = path;
	fReason = strerror(error);
	return status_from_errno(error);
}

status_t FolderWalk::_Check(int fd, const std::string& path, bool folder)
{
	struct stat st;
	if (fstat(fd, &st) != 0) {
		fRefusedPath = path;
		fReason = strerror(errno);
		return status_from_errno(errno);
	}
	if (folder && !S_ISDIR(st.st_mode))
		return _Refuse(path, "not a folder");
	if (!folder && !S_ISREG(st.st_mode))
		return _Refuse(path, "not a plain file");

	uid_t caller = geteuid();
	if (st.st_uid != caller && st.st_uid != 0) {
		return _Refuse(path, "owned by uid " + std::to_string(st.st_uid) +
		                         ", neither the caller nor root");
	}
	if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
		// Others may add names here but never take the caller's away.
		bool sticky = folder && (st.st_mode & S_ISVTX) != 0;
		if (sticky && !fCallersOwnSeen)
			return B_OK;
		std::string who = (st.st_mode & S_IWOTH) != 0 ? "others" : "its group";
		if (sticky)
			return _Refuse(path, "writable by " + who +
			                         " below a folder of the caller's own");
		return _Refuse(path, "writable by " + who);
	}
	if (st.st_uid == caller)
		fCallersOwnSeen = true;
	return B_OK;
}

status_t FolderWalk::_Refuse(const std::string& path, const std::string& reason)
{
	fRefusedPath = path;
	fReason = reason;
	return B_NOT_ALLOWED;
}

status_t FolderWalk::_Fail(status_t status)
{
	if (fFolder >= 0)
		close(fFolder);
	fFolder = -1;
	fStatus = status;
	return status;
}

status_t check_code_folder(const char* path, std::string* refusedPath,
                           std::string* reason)
{
	FolderWalk walk(host_path_for(path), true);
	*refusedPath = walk.RefusedPath();
	*reason = walk.Reason();
	return walk.InitCheck();
}

} // namespace BPrivate
