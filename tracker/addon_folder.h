// Where the Tracker add-ons live: the user's folder on the boot volume and
// the system's folder of the install.
#ifndef TRACKER_ADDON_FOLDER_H
#define TRACKER_ADDON_FOLDER_H

#include <string>
#include <vector>

#include <Path.h>

// Set path to the user Tracker add-on folder,
// "/boot/home/config/add-ons/Tracker", without making it. B_OK, or the
// status of find_directory or of joining the name.
status_t tracker_addon_folder(BPath* path);

// Set path to the system Tracker add-on folder, a host path under the
// install's prefix (PREFIX/lib/typeclip/add-ons/Tracker). B_OK, or the
// status of find_directory or of joining the name.
status_t system_tracker_addon_folder(BPath* path);

// One add-on the host can run by name.
struct installed_addon {
	std::string name;
	std::string folder; // the folder's path: "/boot/..." or a host path
	bool system;        // found in the system's folder
};

// A folder (or an entry of one) that is there but cannot be read, and why.
struct unread_folder {
	std::string folder;
	status_t status;
};

// The add-ons Tracker's menu would offer, sorted by name: executable plain
// files, or links that lead to one, whose names are not hidden (a leading
// '.'), in the user's folder and then in the system's. A name in the user's
// folder hides the same name in the system's. A folder that cannot be read
// (or listed to its end), or an entry of it that cannot be examined, is
// added to unread, when given; a missing folder holds nothing.
std::vector<installed_addon>
installed_addons(std::vector<unread_folder>* unread = NULL);

// The add-on called name, as installed_addons() would list it. False when
// neither folder holds it.
bool find_installed_addon(const std::string& name, installed_addon* addon);

// Both add-on folders for messages: "USER (HOST) or SYSTEM".
std::string addon_folders_text();

#endif
