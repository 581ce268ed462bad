// Tool-private API of the layer (not installed): reaching a folder or file
// below a root one component at a time, never through a link, and trusting
// each step only as far as it is the caller's.
#ifndef LIBBE_TOOL_FOLDER_WALK_H
#define LIBBE_TOOL_FOLDER_WALK_H

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

// Each folder and file on the way must be owned by the caller (the
// effective user) or by root, and writable by nobody else (no group or
// other write bit). A folder that others may write into passes only with
// the sticky bit, and only above the first folder of the caller's own: in
// such a folder nobody else can rename or remove what the caller owns, so
// the names below it stay the caller's. These are the checks secure shells
// make of the folders above the files they trust.
class FolderWalk
{
public:
	// Start at the folder rootPath, an absolute host path that may hold
	// links (it comes from the settings); the root is checked like any
	// folder below it. With checkAbove, rootPath may also be relative to
	// the current folder; its links are resolved
	// first and every folder from "/" down to it is reached the same way,
	// one component at a time without following a link, and checked too
	// (a sticky folder that others may write passes there), so that the
	// root the walk holds is one nobody else could have swapped.
	explicit FolderWalk(const std::string& rootPath, bool checkAbove = false);
	~FolderWalk();

	// B_OK when the root is open and passed the check; else as Enter.
	status_t InitCheck() const
	{
		return fStatus;
	}

	// Go down into the folder name. When it is missing and mode is not 0,
	// make it with exactly mode, whatever the umask. B_OK;
	// B_NOT_ALLOWED when it fails the check (RefusedPath and Reason say
	// which and why; a link is refused so); or the failing call's status
	// (B_ENTRY_NOT_FOUND, B_PERMISSION_DENIED, B_NO_MORE_FDS, ...). After
	// a failure the walk stays unset.
	status_t Enter(const char* name, mode_t mode = 0);

	// Open the plain file name of the current folder with flags (O_NOFOLLOW
	// and O_CLOEXEC added) and check it as the folders are. B_OK and *fd,
	// owned by the caller; otherwise as Enter.
	status_t OpenFile(const char* name, int flags, int* fd);

	// The current folder's descriptor, owned by the walk; -1 when unset.
	int Folder() const
	{
		return fFolder;
	}
	// Hand the current folder's descriptor to the caller.
	int DetachFolder();
	// The host path of the current folder.
	const std::string& Path() const
	{
		return fPath;
	}

	// The host path of what was refused, and why ("owned by uid 1001",
	// "writable by others", ...); empty while nothing was refused.
	const std::string& RefusedPath() const
	{
		return fRefusedPath;
	}
	const std::string& Reason() const
	{
		return fReason;
	}

private:
	FolderWalk(const FolderWalk&);
	FolderWalk& operator=(const FolderWalk&);

	int _OpenFromTop(const std::string& rootPath);
	status_t _OpenFailed(int parent, const char* name, const std::string& path,
	                     int error);
	status_t _Check(int fd, const std::string& path, bool folder);
	status_t _Refuse(const std::string& path, const std::string& reason);
	status_t _Fail(status_t status);

	int fFolder;
	std::string fPath;
	status_t fStatus;
	bool fCallersOwnSeen; // a folder of the caller's own is passed
	std::string fRefusedPath;
	std::string fReason;
};

// Whether code may be put into or loaded from the folder path (a platform
// path: "/boot/..." maps into the boot volume): the folder and every one
// from "/" down to it pass the check above, each reached without following
// a link (the links of path itself are resolved first). B_OK;
// B_NOT_ALLOWED with refusedPath and reason set; or the failing call's
// status, with them set too.
status_t check_code_folder(const char* path, std::string* refusedPath,
                           std::string* reason);

} // namespace BPrivate

#endif
