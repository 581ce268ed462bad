// tracker integrate: menu entries in the Linux file managers that run the
// installed add-ons on the selected files, as Tracker's add-on menu does.
// This driver finds what to make (the add-ons, the file managers
// installed, the folders) and hands each format its part: folder_menus for
// the formats of one file per entry (menu_formats.h), thunar_menu for
// Thunar's one file. Each file made carries a mark, so that --remove
// deletes exactly those and nothing the user made.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <Path.h>

#include "addon_folder.h"
#include "commands.h"
#include "file_manager_extensions.h"
#include "folder_menus.h"
#include "folder_names.h"
#include "integrate_report.h"
#include "menu_formats.h"
#include "status_text.h"
#include "thunar_actions.h"
#include "thunar_menu.h"
#include "tool_support.h"
#include "user_folders.h"

namespace fs = std::filesystem;

namespace
{

// The absolute path of the running tracker executable.
bool own_path(std::string* path)
{
	char buffer[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
	if (length <= 0)
		return false;
	path->assign(buffer, (size_t)length);
	return true;
}

// Texts that no menu file can carry whole: control characters would end a
// line, '%' would start a file manager's code, and the files are UTF-8.
bool fits_in_menus(const std::string& text)
{
	if (!is_utf8_text(text))
		return false;
	for (unsigned char c : text) {
		if (c < 0x20 || c == 0x7f || c == '%')
			return false;
	}
	return true;
}

// Whether one of programs is on PATH (the default one when it is unset):
// the file manager is installed for this user's session.
bool is_installed(const std::vector<const char*>& programs)
{
	const char* path = getenv("PATH");
	std::istringstream folders(path != NULL ? path
	                                        : "/usr/local/bin:/usr/bin:/bin");
	for (std::string folder; std::getline(folders, folder, ':');) {
		for (const char* program : programs) {
			struct stat st;
			std::string file = (folder.empty() ? "." : folder) + "/" + program;
			if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
			    access(file.c_str(), X_OK) == 0)
				return true;
		}
	}
	return false;
}

// Remove the folder base + "/" + relative, and each folder above it up to
// base, while they are empty: the folders this command made for entries
// that are gone. A folder that holds anything stays.
void remove_empty_folders(const std::string& base, std::string relative)
{
	while (!relative.empty()) {
		if (rmdir((base + "/" + relative).c_str()) != 0)
			return;
		size_t slash = relative.rfind('/');
		relative = slash == std::string::npos ? "" : relative.substr(0, slash);
	}
}

// The links that a "Move" of a system tool put into the user's add-on
// folder, each leading to the system add-on folder (or, after the package
// went, to where it was): removed with the entries, then the add-on
// folders the move made, while empty.
void remove_system_tool_links(integrate_report* report)
{
	BPath user, system;
	if (tracker_addon_folder(&user) != B_OK ||
	    system_tracker_addon_folder(&system) != B_OK)
		return;
	std::string folder = BPrivate::host_path_for(user.Path());
	fs::path systemFolder = fs::path(system.Path()).lexically_normal();
	std::error_code error;
	std::vector<std::string> links;
	for (const fs::directory_entry& entry :
	     fs::directory_iterator(folder, error)) {
		if (!entry.is_symlink(error))
			continue;
		fs::path to = fs::read_symlink(entry.path(), error);
		if (error)
			continue;
		if (to.is_relative())
			to = folder / to;
		if (to.lexically_normal().parent_path() == systemFolder)
			links.push_back(entry.path().filename());
	}
	std::sort(links.begin(), links.end());
	for (const std::string& name : links) {
		std::string shown = std::string(user.Path()) + "/" + name + " (" +
		                    folder + "/" + name + ")";
		if (unlink((folder + "/" + name).c_str()) != 0)
			report->Fail(shown, errno_text(errno));
		else
			report->Note("removed", shown);
	}
	std::string boot;
	if (!links.empty() && BPrivate::boot_volume_folder(&boot) == B_OK)
		remove_empty_folders(boot, "home/config/add-ons/Tracker");
}

// What every entry runs: this tracker, with the boot volume this command
// was given, if any (so that entries reach the same add-ons and
// clipboard). False after a report.
bool entry_command_of(bool remove, entry_command* command,
                      integrate_report* report)
{
	if (!own_path(&command->tracker)) {
		report->Fail("/proc/self/exe", errno_text(errno));
		return false;
	}
	if (!remove && !fits_in_menus(command->tracker)) {
		report->Fail(command->tracker, "a menu entry cannot name this path");
		return false;
	}
	const char* boot = BPrivate::setting("BE_BOOT_VOLUME");
	if (boot == NULL)
		return true;
	status_t status = BPrivate::boot_volume_folder(&command->bootVolume);
	if (status != B_OK) {
		report->Fail(boot, status_text(status));
		return false;
	}
	if (!remove && !fits_in_menus(command->bootVolume)) {
		report->Fail(command->bootVolume, "a menu entry cannot name this path");
		return false;
	}
	return true;
}

// The add-ons to make entries for. A folder that cannot be read, or an
// entry of it that cannot be examined (no descriptor left, no right to
// list it), is told with its cause, and false: no entry is removed for an
// add-on that may well be there.
bool addons_to_offer(std::vector<std::string>* addons, integrate_report* report)
{
	std::vector<unread_folder> unread;
	for (const installed_addon& addon : installed_addons(&unread)) {
		if (fits_in_menus(addon.name))
			addons->push_back(addon.name);
		else
			report->Fail(addon.name,
			             "a menu entry cannot name this add-on; skipped");
	}
	// Where a change of types can be made, it can be undone.
	for (const char* tool : {"Harrowin", "Quennick"}) {
		if (std::find(addons->begin(), addons->end(), tool) != addons->end()) {
			addons->push_back(kUndoEntry);
			break;
		}
	}
	for (const unread_folder& folder : unread)
		report->FailShown(folder_text(folder.folder) + ": cannot be read: " +
		                  status_text(folder.status) + "; nothing changed");
	return unread.empty();
}

// The formats of one file per entry, each with the programs that tell
// that its file manager is installed.
std::vector<file_menu> folder_menus(const std::string& data,
                                    const std::string& config)
{
	return {
	    {"GNOME Files",
	     {"nautilus"},
	     data,
	     "nautilus/scripts",
	     "",
	     "",
	     0755,
	     script_text,
	     true,
	     "nautilus"},
	    {"Caja",
	     {"caja"},
	     config,
	     "caja/scripts",
	     "",
	     "",
	     0755,
	     script_text,
	     true,
	     "caja"},
	    {"Nemo",
	     {"nemo"},
	     data,
	     "nemo/actions",
	     "typeclip-",
	     ".nemo_action",
	     0644,
	     nemo_action_text,
	     false,
	     "nemo"},
	    {"Dolphin",
	     {"dolphin"},
	     data,
	     "kio/servicemenus",
	     "typeclip-",
	     ".desktop",
	     0755,
	     dolphin_menu_text,
	     false,
	     "dolphin"},
	    {"PCManFM",
	     {"pcmanfm", "pcmanfm-qt"},
	     data,
	     "file-manager/actions",
	     "typeclip-",
	     ".desktop",
	     0644,
	     file_manager_action_text,
	     false},
	};
}

// What to do next, said after the entries: how to install a tool when
// none is, which file managers got no entries, Thunar's restart.
void print_advice(const std::vector<std::string>& addons,
                  const std::vector<std::string>& absent, bool thunarChanged)
{
	if (addons.empty())
		printf("No add-on is installed in %s: no entries made. Install a "
		       "tool by starting it on its own and choosing \"Move\", or "
		       "install the typeclip package, then run tracker integrate "
		       "again.\n",
		       addon_folders_text().c_str());
	if (!addons.empty() && !absent.empty()) {
		std::string names;
		for (const std::string& name : absent)
			names += (names.empty() ? "" : ", ") + name;
		printf("No entries for %s: not installed (run tracker integrate "
		       "again after installing one).\n",
		       names.c_str());
	}
	report_file_manager_extensions();
	// Caja, Nemo, GNOME Files, Dolphin and PCManFM see the change at once;
	// Thunar reads its actions when it starts.
	if (thunarChanged)
		printf("Restart Thunar to see the change: thunar -q\n");
}

} // namespace

int integrate_command(bool remove)
{
	integrate_report report;
	entry_command command;
	std::vector<std::string> addons;
	if (!entry_command_of(remove, &command, &report) ||
	    (!remove && !addons_to_offer(&addons, &report)))
		return kExitFailed;
	// Every folder is reached below a home that is the caller's own: run
	// as root with another user's HOME (sudo -E), it writes nothing.
	std::string home, why;
	if (!own_home(&home, &why)) {
		report.Fail(why);
		return kExitFailed;
	}
	std::string data = BPrivate::xdg_data_home();
	std::string config = BPrivate::xdg_config_home();
	// The tools in one order everywhere: Copy, Cut, Paste.
	std::stable_sort(addons.begin(), addons.end(),
	                 [](const std::string& a, const std::string& b) {
		                 return menu_rank(a) < menu_rank(b);
	                 });

	// A file manager whose extension is installed shows the entries from
	// it (one entry file an add-on, which names the file managers), and
	// no script or action of its own beside them.
	if (!remove)
		command.extensionManagers = installed_extension_managers();
	auto shown_by_extension = [&](const char* manager) {
		return manager != NULL &&
		       command.extensionManagers.find(std::string(manager) + ";") !=
		           std::string::npos;
	};

	// Entries only for the file managers that are installed; those of one
	// that is gone go with it.
	std::vector<std::string> absent;
	const std::vector<std::string> none;
	for (const file_menu& menu : folder_menus(data, config)) {
		if (!remove && !fits_in_menus(menu.base)) {
			report.Fail(menu.base, "a menu entry cannot name this path");
			continue;
		}
		bool installed = is_installed(menu.programs);
		if (!installed)
			absent.push_back(menu.manager);
		update_files(home, menu, command,
		             installed && !shown_by_extension(menu.extension) ? addons
		                                                              : none,
		             &report);
		if (remove)
			remove_empty_folders(menu.base, menu.relative);
	}
	const file_menu extensionEntries = {"the file managers' extensions",
	                                    {},
	                                    data,
	                                    "typeclip/menu",
	                                    "",
	                                    ".entry",
	                                    0644,
	                                    extension_entry_text,
	                                    true};
	if (remove || fits_in_menus(data)) {
		update_files(home, extensionEntries, command,
		             command.extensionManagers.empty() ? none : addons,
		             &report);
		if (remove)
			remove_empty_folders(data, "typeclip/menu");
	}
	bool thunar = is_installed({"thunar"});
	bool thunarChanged = false;
	if (!thunar)
		absent.push_back("Thunar");
	if (remove || fits_in_menus(config))
		thunarChanged = update_thunar(
		    home, config, command,
		    thunar && !shown_by_extension("thunar") ? addons : none, &report);
	else
		report.Fail(config, "a menu entry cannot name this path");
	if (remove) {
		remove_empty_folders(config, "Thunar");
		remove_system_tool_links(&report);
	}

	report.PrintOutcomes();
	if (!remove)
		print_advice(addons, absent, thunarChanged && thunar);
	return report.Failed() ? kExitFailed : kExitOK;
}
