// The host loads an add-on only when nobody but the caller and root could
// have put it there or changed it.
#ifndef TRACKER_ADDON_TRUST_H
#define TRACKER_ADDON_TRUST_H

#include <string>

// Check the add-on that tracker run was asked for (addon: a name in the
// user Tracker add-on folder, or with systemFolder in that system add-on
// folder, a host path without links; or a path when it holds '/'; image:
// its host path) the way secure shells check the files they trust: the
// add-on and every folder from the boot volume down to it (for the system
// folder: from /; for a path: its folder) are
// owned by the caller or root and writable by nobody else, a folder others
// may write into passes only with the sticky bit and above the caller's own
// folders, and no link is followed on the way (a link in the add-on folder
// is checked again where it leads). True with image set to the path that
// was checked, without links; false after a one-line message on standard
// error that names the path refused and why.
bool trust_addon(const char* addon, const char* systemFolder,
                 std::string* image);

#endif
