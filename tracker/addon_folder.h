// Where the user's Tracker add-ons live.
#ifndef TRACKER_ADDON_FOLDER_H
#define TRACKER_ADDON_FOLDER_H

#include <Path.h>

// Set path to the user Tracker add-on folder,
// "/boot/home/config/add-ons/Tracker", without making it. B_OK, or the
// status of find_directory or of joining the name.
status_t tracker_addon_folder(BPath* path);

#endif
