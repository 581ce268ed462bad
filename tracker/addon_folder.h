// Where the user's Tracker add-ons live, and the host paths the loader needs.
#ifndef TRACKER_ADDON_FOLDER_H
#define TRACKER_ADDON_FOLDER_H

#include <string>

#include <Path.h>

// Set path to the user Tracker add-on folder,
// "/boot/home/config/add-ons/Tracker", without making it. B_OK, or the
// status of find_directory or of joining the name.
status_t tracker_addon_folder(BPath* path);

// The host path for a path text of the platform: "/boot/..." maps into the
// boot volume, anything else stays as it is.
std::string host_path(const char* path);

#endif
