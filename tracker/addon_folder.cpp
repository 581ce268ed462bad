#include "addon_folder.h"

#include <FindDirectory.h>

status_t tracker_addon_folder(BPath* path)
{
	status_t status = find_directory(B_USER_ADDONS_DIRECTORY, path, false);
	if (status != B_OK)
		return status;
	return path->Append("Tracker");
}
