#include "addon_trust.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "folder_walk.h"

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

// The add-on in the folder that walk has reached; a link there (placed by
// the caller or root) is checked where it leads.
bool open_in_walk(const char* addon, const std::string& image,
                  BPrivate::FolderWalk& walk, int* fd, std::string* checked)
{
	status_t status = walk.OpenFile(addon, O_RDONLY, fd);
	if (status == B_NOT_ALLOWED && walk.Reason() == "a symbolic link" &&
	    walk.RefusedPath() == walk.Path() + "/" + addon)
		return open_by_path(addon, image, fd, checked);
	if (status != B_OK)
		return refuse(addon, walk);
	*checked = walk.Path() + "/" + addon;
	return true;
}

// The user add-on folder from the boot volume's root down, then the add-on.
bool open_by_name(const char* addon, const std::string& image, int* fd,
                  std::string* checked)
{
	std::string boot;
	if (BPrivate::boot_volume_root(&boot) != B_OK) {
		fprintf(stderr, "tracker: %s: the boot volume cannot be used\n",
		        boot.c_str());
		return false;
	}
	BPrivate::FolderWalk walk(boot);
	for (const char* name : kAddonFolder)
		walk.Enter(name);
	return open_in_walk(addon, image, walk, fd, checked);
}

// The system add-on folder (LIBDIR/typeclip/add-ons/Tracker, a host path
// without links) from the library folder down, then the add-on. The walk
// starts where the layer itself was loaded from: whoever could change the
// folders above it could change the layer, which already runs.
bool open_in_system_folder(const char* addon, const std::string& folder,
                           const std::string& image, int* fd,
                           std::string* checked)
{
	std::string root = folder;
	std::vector<std::string> below;
	for (int i = 0; i < 3 && root.rfind('/') != std::string::npos; i++) {
		size_t slash = root.rfind('/');
		below.insert(below.begin(), root.substr(slash + 1));
		root.erase(slash == 0 ? 1 : slash);
	}
	BPrivate::FolderWalk walk(root);
	for (const std::string& name : below)
		walk.Enter(name.c_str());
	return open_in_walk(addon, image, walk, fd, checked);
}

} // namespace

bool trust_addon(const char* addon, const char* systemFolder,
                 std::string* image)
{
	int fd = -1;
	std::string checked;
	bool trusted =
	    strchr(addon, '/') != NULL ? open_by_path(addon, *image, &fd, &checked)
	    : systemFolder != NULL
	        ? open_in_system_folder(addon, systemFolder, *image, &fd, &checked)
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
