// Thunar's entries: custom actions in the one file uca.xml, beside the
// user's own, which stay byte for byte.
#ifndef TRACKER_THUNAR_MENU_H
#define TRACKER_THUNAR_MENU_H

#include <string>
#include <vector>

#include "integrate_report.h"
#include "menu_entry.h"

// Bring our actions in config/Thunar/uca.xml in line with addons (none:
// remove them, and the file when this command made it and nobody edited
// it). A file that cannot be read whole, or anything but a plain file in
// its place, is left as it is. True when the file changed, so that a
// running Thunar must restart to see it.
bool update_thunar(const std::string& home, const std::string& config,
                   const entry_command& command,
                   const std::vector<std::string>& addons,
                   integrate_report* report);

#endif
