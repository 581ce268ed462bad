// The text of one menu entry file in each file manager's format, for the
// add-on name run by command; entry is the file's own path, which the
// entry names when its tracker is gone. Each format is a file of its own.
#ifndef TRACKER_MENU_FORMATS_H
#define TRACKER_MENU_FORMATS_H

#include <string>

#include "menu_entry.h"

// A script for GNOME Files and Caja, named after the entry's label.
std::string script_text(const entry_command& command, const std::string& entry,
                        const std::string& name);
// A Nemo action.
std::string nemo_action_text(const entry_command& command,
                             const std::string& entry, const std::string& name);
// A Dolphin service menu.
std::string dolphin_menu_text(const entry_command& command,
                              const std::string& entry,
                              const std::string& name);
// A file-manager action, as PCManFM and PCManFM-Qt read them.
std::string file_manager_action_text(const entry_command& command,
                                     const std::string& entry,
                                     const std::string& name);

// An entry for the file managers' own extensions (extensions/type_menu.c),
// which hand the selection to tracker through its standard input.
std::string extension_entry_text(const entry_command& command,
                                 const std::string& entry,
                                 const std::string& name);

#endif
