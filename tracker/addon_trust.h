// The host loads an add-on only when nobody but the caller and root could
// have put it there or changed it, and loads exactly the file it checked.
#ifndef TRACKER_ADDON_TRUST_H
#define TRACKER_ADDON_TRUST_H

#include <string>

// Open the add-on name for loading, the way secure shells check the files
// they trust: folder is a host path whose own links are resolved (it comes
// from the settings, the install or the command line); every folder from
// "/" down to it, the folders of below (a relative path, entered without
// following any link) and the add-on itself are reached one component at
// a time through descriptors and must be owned by the caller or root and
// writable by nobody else. A folder others may write into passes only with
// the sticky bit and above the caller's own folders. A link in the last
// folder is checked again where it leads. True with *fd open on the file
// checked (load it as /proc/self/fd/N, never by its path again); false
// after a one-line message on standard error that names the path refused,
// why, and label, the add-on as the user named it.
bool trust_addon(const std::string& folder, const std::string& below,
                 const std::string& name, const std::string& label, int* fd);

// The name the loader takes for the descriptor fd: "/proc/self/fd/N".
std::string descriptor_path(int fd);

#endif
