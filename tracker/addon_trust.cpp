#include "addon_trust.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "folder_walk.h"
#include "tool_support.h"

namespace
{

// The user Tracker add-on folder below the boot volume.
const char* const kAddonFolder[] = {"home", "config", "add-ons", "Tracker"};

bool refuse(const char* addon, const BPrivate::FolderWalk& walk)
{
	fprintf(stderr, "tracker: %s: %s, so %s is not loaded\n",
	        walk.RefusedPath().c_str(), walk.Reason().c_str(), addon);
	return false;
}

// The file's folder and the file, at the path with every link resolved
// (in *checked).
bool open_by_path(const char* addon, const std::string& path, int* fd,
                  std::string* checked)
{
	char resolved[PATH_MAX];
	if (realpath(path.c_str(), resolved) == NULL) {
		fprintf(stderr, "tracker: %s: cannot load: %s\n", addon,
		        strerror(errno));
		return false;
	}
	std::string file = resolved;
	size_t slash = file.rfind('/');
	BPrivate::FolderWalk walk(slash == 0 ? "/" : file.substr(0, slash));
	if (walk.InitCheck() != B_OK ||
	    walk.OpenFile(file.c_str() + slash + 1, O_RDONLY, fd) != B_OK)
		return refuse(addon, walk);
	*checked = file;
	return true;
}

// The add-on folder from the boot volume's root down, then the add-on; a
// link there (placed by the caller or root) is checked where it leads.
bool open_by_name(const char* addon, const std::string& image, int* fd,
                  std::string* checked)
{
	std::string boot;
	if (BPrivate::boot_volume_folder(&boot) != B_OK) {
		fprintf(stderr, "tracker: %s: the boot volume cannot be used\n",
		        boot.c_str());
		return false;
	}
	BPrivate::FolderWalk walk(boot);
	for (const char* name : kAddonFolder)
		walk.Enter(name);
	status_t status = walk.OpenFile(addon, O_RDONLY, fd);
	if (status == B_NOT_ALLOWED && walk.Reason() == "a symbolic link" &&
	    walk.RefusedPath() == walk.Path() + "/" + addon)
		return open_by_path(addon, image, fd, checked);
	if (status != B_OK)
		return refuse(addon, walk);
	*checked = walk.Path() + "/" + addon;
	return true;
}

} // namespace

bool trust_addon(const char* addon, std::string* image)
{
	int fd = -1;
	std::string checked;
	bool trusted = strchr(addon, '/') != NULL
	                   ? open_by_path(addon, *image, &fd, &checked)
	                   : open_by_name(addon, *image, &fd, &checked);
	if (!trusted)
		return false;
	// Loaded by the path checked, so the image keeps its name for the
	// loader, debuggers and dladdr; every folder on that path was found to
	// be the caller's or root's, so nobody else can swap the file between
	// the check and the load.
	close(fd);
	*image = checked;
	return true;
}
