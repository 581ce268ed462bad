// The file managers whose menu entries are files of their own in one
// folder (scripts, Nemo actions, service menus, file-manager actions):
// one file per add-on, brought in line with the add-ons installed.
#ifndef TRACKER_FOLDER_MENUS_H
#define TRACKER_FOLDER_MENUS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "integrate_report.h"
#include "menu_entry.h"

// The entries of one kind of file-manager menu: one file per add-on in a
// folder.
struct file_menu {
	const char* manager;               // the file manager, for messages
	std::vector<const char*> programs; // any one of them: it is installed
	std::string base;                  // an XDG base folder
	std::string relative;              // the menu's folder below it
	std::string prefix; // of the file name, before the add-on's name
	std::string suffix; // after it
	mode_t mode;
	std::string (*text)(const entry_command&, const std::string& entry,
	                    const std::string& name);
	bool labelled; // the file name is the label, as for scripts
	// The file manager's extension ("caja"): when it is installed, it
	// shows the entries instead of these files. NULL: none.
	const char* extension = NULL;
};

// Bring the files of menu in line with addons: each made, changed or left
// unchanged; the marked files of add-ons that are gone removed. The user's
// own files stay, and are reported where ours would go.
void update_files(const std::string& home, const file_menu& menu,
                  const entry_command& command,
                  const std::vector<std::string>& addons,
                  integrate_report* report);

#endif
