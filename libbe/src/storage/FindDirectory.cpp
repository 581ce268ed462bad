// find_directory: the well-known folders, all on the boot volume.
#include <FindDirectory.h>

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

} // namespace

status_t find_directory(directory_which which, BPath* path, bool create,
                        BVolume* volume)
{
	(void)volume; // the boot volume is the only one
	if (path == NULL)
		return B_BAD_VALUE;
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
