// find_directory: the well-known folders. The user's live on the boot
// volume; the system's add-ons live beside the layer itself, so that a
// package or an install into any prefix brings its own.
#include <FindDirectory.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include <Path.h>

#include "boot_volume.h"
#include "host_folders.h"

namespace
{

struct known_folder {
	directory_which which;
	const char* path;
};

const known_folder kKnownFolders[] = {
    {B_USER_ADDONS_DIRECTORY, "/boot/home/config/add-ons"},
};

// The system add-on folder: typeclip/add-ons in the folder that libbe.so
// was loaded from (LIBDIR under the install prefix), with every link
// resolved. Found from the library's own place rather than from the
// prefix given when building, so that an install moved to another prefix
// (cmake --install --prefix, a package unpacked into another root) finds
// the add-ons it brought. "" when the library's place is unknown.
std::string system_addons_folder()
{
	Dl_info info;
	if (dladdr((void*)&find_directory, &info) == 0 || info.dli_fname == NULL)
		return "";
	char resolved[PATH_MAX];
	if (realpath(info.dli_fname, resolved) == NULL)
		return "";
	std::string folder = resolved;
	folder.erase(folder.rfind('/'));
	return (folder.empty() ? "" : folder) + "/typeclip/add-ons";
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool create,
                        BVolume* volume)
{
	(void)volume; // the boot volume is the only one
	if (path == NULL)
		return B_BAD_VALUE;
	if (which == B_BEOS_ADDONS_DIRECTORY) {
		// The system's folder is the install's: it is never made here.
		(void)create;
		std::string folder = system_addons_folder();
		if (folder.empty())
			return B_ENTRY_NOT_FOUND;
		return path->SetTo(folder.c_str());
	}
	for (const known_folder& folder : kKnownFolders) {
		if (folder.which != which)
			continue;
		std::string host = BPrivate::host_path_for(folder.path);
		if (host.empty())
			return B_BAD_VALUE;
		if (create) {
			status_t status = BPrivate::make_host_folders(host, 0755);
			if (status != B_OK)
				return status;
		}
		return path->SetTo(folder.path);
	}
	return B_BAD_VALUE;
}
