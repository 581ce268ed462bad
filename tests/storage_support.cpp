#include "storage_support.h"

#include <dirent.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

ScratchMount::ScratchMount(const std::string& type, const std::string& folder)
    : fFolder(folder)
{
	if (mount("none", folder.c_str(), type.c_str(), 0, nullptr) == 0)
		fMounted = true;
	else
		fFailure = "cannot mount " + type + ": " + strerror(errno);
}

ScratchMount::~ScratchMount()
{
	if (fMounted)
		umount2(fFolder.c_str(), MNT_DETACH);
}

int open_descriptor_count()
{
	DIR* folder = opendir("/proc/self/fd");
	if (folder == nullptr)
		return -1;
	int count = 0;
	while (struct dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			count++;
	}
	closedir(folder);
	return count - 1; // the listing's own descriptor
}
