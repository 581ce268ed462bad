#include "addon_folder.h"

#include <sys/stat.h>

#include <algorithm>

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>

#include "folder_names.h"

namespace
{

// A hidden name is never an add-on: the move's temporaries (".NAME.link.*",
// ".NAME.XXXXXX") and whatever a killed move left are hidden.
bool is_addon_name(const char* name)
{
	return name != NULL && name[0] != '\0' && name[0] != '.';
}

// An add-on is a plain file, or a link that leads to one, that someone may
// execute: what the loader can take. Folders and other entries are left out.
bool is_addon(const BEntry& target)
{
	struct stat st;
	return target.InitCheck() == B_OK && target.GetStat(&st) == B_OK &&
	       S_ISREG(st.st_mode) &&
	       (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// Why an entry could not be examined, or B_OK when it could (an add-on or
// not): a link that leads nowhere is no add-on, but an entry that cannot
// be looked at (no descriptor left, no right to) is not known to be none.
status_t examine_failure(const BEntry& target)
{
	struct stat st;
	status_t status = target.InitCheck();
	if (status == B_OK)
		status = target.GetStat(&st);
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

// The add-ons of one folder, added to list unless a name is there already.
// A folder that cannot be read is noted in unread; a missing one holds
// nothing.
void add_addons(const BPath& folder, bool system,
                std::vector<installed_addon>* list,
                std::vector<unread_folder>* unread)
{
	BDirectory directory;
	if (folder.InitCheck() != B_OK)
		return;
	status_t status = directory.SetTo(folder.Path());
	if (status != B_OK) {
		if (status != B_ENTRY_NOT_FOUND && unread != NULL)
			unread->push_back({folder.Path(), status});
		return;
	}
	entry_ref ref;
	while ((status = directory.GetNextRef(&ref)) == B_OK) {
		if (!is_addon_name(ref.name))
			continue;
		BEntry target(&ref, true);
		status_t failure = examine_failure(target);
		if (failure != B_OK && unread != NULL) {
			unread->push_back(
			    {std::string(folder.Path()) + "/" + ref.name, failure});
			continue;
		}
		if (!is_addon(target) || std::any_of(list->begin(), list->end(),
		                                     [&](const installed_addon& addon) {
			                                     return addon.name == ref.name;
		                                     }))
			continue;
		list->push_back({ref.name, folder.Path(), system});
	}
	if (status != B_ENTRY_NOT_FOUND && unread != NULL)
		unread->push_back({folder.Path(), status});
}

} // namespace

status_t tracker_addon_folder(BPath* path)
{
	status_t status = find_directory(B_USER_ADDONS_DIRECTORY, path, false);
	if (status != B_OK)
		return status;
	return path->Append("Tracker");
}

status_t system_tracker_addon_folder(BPath* path)
{
	status_t status = find_directory(B_BEOS_ADDONS_DIRECTORY, path, false);
	if (status != B_OK)
		return status;
	return path->Append("Tracker");
}

std::vector<installed_addon>
installed_addons(std::vector<unread_folder>* unread)
{
	std::vector<installed_addon> list;
	BPath user, system;
	status_t status = tracker_addon_folder(&user);
	if (status == B_OK)
		add_addons(user, false, &list, unread);
	else if (unread != NULL)
		unread->push_back({"/boot/home/config/add-ons/Tracker", status});
	if (system_tracker_addon_folder(&system) == B_OK)
		add_addons(system, true, &list, unread);
	std::sort(list.begin(), list.end(),
	          [](const installed_addon& a, const installed_addon& b) {
		          return a.name < b.name;
	          });
	return list;
}

bool find_installed_addon(const std::string& name, installed_addon* addon)
{
	if (!is_addon_name(name.c_str()))
		return false;
	BPath folders[2];
	tracker_addon_folder(&folders[0]);
	system_tracker_addon_folder(&folders[1]);
	for (int i = 0; i < 2; i++) {
		BPath file = folders[i];
		if (file.InitCheck() != B_OK || file.Append(name.c_str()) != B_OK ||
		    !is_addon(BEntry(file.Path(), true)))
			continue;
		*addon = {name, folders[i].Path(), i == 1};
		return true;
	}
	return false;
}

std::string addon_folders_text()
{
	BPath user, system;
	std::string text = tracker_addon_folder(&user) == B_OK
	                       ? folder_text(user.Path())
	                       : "/boot/home/config/add-ons/Tracker";
	if (system_tracker_addon_folder(&system) == B_OK)
		text += " or " + folder_text(system.Path());
	return text;
}
