/*
 * Opens an add-on's file for reading by way of a FolderWalk, which can refuse a folder or the file
 * itself. trust_addon starts open_checked, which enters the folders through walk_to and then opens
 * the file. If the file is a symbolic link, its resolved target goes through the same steps once
 * more. Failures are printed to stderr and come back as false.
 */
#include "addon_trust.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "folder_walk.h"
#include "status_text.h"
#include "visible_text.h"

namespace
{

bool refuse(const std::string& label, const std::string& path,
            const std::string& reason)
{
	fprintf(stderr, "tracker: %s: %s, so %s is not loaded\n",
	        visible_text(path).c_str(), visible_text(reason).c_str(),
	        visible_text(label).c_str());
	return false;
}

// A refusal by the check, or a call that failed on the way.
bool walk_failed(const std::string& label, const BPrivate::FolderWalk& walk,
                 status_t status)
{
	// B_NOT_ALLOWED means that the check said no; other statuses are failed calls and get a
	// different message.
	if (status == B_NOT_ALLOWED)
		return refuse(label, walk.RefusedPath(), walk.Reason());
	fprintf(stderr, "tracker: %s: cannot load: %s\n",
	        visible_text(walk.RefusedPath()).c_str(),
	        visible_text(walk.Reason()).c_str());
	return false;
}

// The folder walked from "/" down, then below; false after a refusal.
bool walk_to(BPrivate::FolderWalk* walk, const std::string& below,
             const std::string& label)
{
	// Enters one component at a time, "a/b" as a and then b, and stops at the first failure. An
	// empty below enters nothing.
	size_t start = 0;
	while (walk->InitCheck() == B_OK && start < below.size()) {
		size_t end = below.find('/', start);
		if (end == std::string::npos)
			end = below.size();
		walk->Enter(below.substr(start, end - start).c_str());
		start = end + 1;
	}
	if (walk->InitCheck() != B_OK)
		return walk_failed(label, *walk, walk->InitCheck());
	return true;
}

bool open_checked(const std::string& folder, const std::string& below,
                  const std::string& name, const std::string& label, int* fd,
                  bool followLink)
{
	BPrivate::FolderWalk walk(folder, true);
	if (!walk_to(&walk, below, label))
		return false;
	status_t status = walk.OpenFile(name.c_str(), O_RDONLY, fd);
	// No second slash at the root, or the comparison with RefusedPath() below would not match.
	std::string file = walk.Path() + (walk.Path() == "/" ? "" : "/") + name;
	// Only a link in the file's own place is followed, not one among the folders. The test depends
	// on the exact wording of Reason().
	if (status == B_NOT_ALLOWED && followLink &&
	    walk.Reason() == "a symbolic link" && walk.RefusedPath() == file) {
		// A link placed by the caller or root: checked where it leads.
		char resolved[PATH_MAX];
		if (realpath(file.c_str(), resolved) == NULL) {
			fprintf(stderr, "tracker: %s: cannot load: %s\n",
			        visible_text(file).c_str(), errno_text(errno));
			return false;
		}
		std::string target = resolved;
		// "/lib/x" splits into "/lib" and "x"; for "/x" the folder part would be empty, so "/" is
		// passed. With followLink false, a link found at the target is refused.
		size_t slash = target.rfind('/');
		return open_checked(slash == 0 ? "/" : target.substr(0, slash), "",
		                    target.substr(slash + 1), label, fd, false);
	}
	if (status != B_OK)
		return walk_failed(label, walk, status);
	return true;
}

} // namespace

bool trust_addon(const std::string& folder, const std::string& below,
                 const std::string& name, const std::string& label, int* fd)
{
	return open_checked(folder, below, name, label, fd, true);
}

// Names the file already open as fd, and holds only in this process while fd stays open.
std::string descriptor_path(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}
