// tracker list: the add-ons that Tracker's add-on menu would offer.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "addon_folder.h"
#include "commands.h"
#include "folder_names.h"
#include "status_text.h"

namespace
{

// An add-on is a plain file, or a link that leads to one, that someone may
// execute: what the loader can take. Folders and other entries are left out.
bool is_addon(const entry_ref& ref)
{
	BEntry target(&ref, true);
	struct stat st;
	return target.InitCheck() == B_OK && target.GetStat(&st) == B_OK &&
	       S_ISREG(st.st_mode) &&
	       (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

} // namespace

int list_command()
{
	BPath path;
	status_t status = tracker_addon_folder(&path);
	BDirectory folder;
	if (status == B_OK)
		status = folder.SetTo(path.Path());
	// No folder yet: nothing is installed.
	if (status == B_ENTRY_NOT_FOUND)
		return kExitOK;
	if (status != B_OK) {
		fprintf(stderr, "tracker: %s: %s\n",
		        path.Path() != NULL ? folder_text(path.Path()).c_str()
		                            : "add-ons",
		        status_text(status));
		return kExitFailed;
	}

	std::vector<std::string> names;
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		if (is_addon(ref))
			names.push_back(ref.name);
	}
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
		printf("%s\n", name.c_str());
	return kExitOK;
}
