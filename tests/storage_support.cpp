/*
 * Counts this process's open descriptors by listing /proc/self/fd, or gives -1 when that folder
 * cannot be opened.
 */
#include "storage_support.h"

#include <dirent.h>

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
