// tracker integrate: menu entries in the Linux file managers that run the
// installed add-ons on the selected files, as Tracker's add-on menu does.
//
// Every entry calls this very tracker executable with "run NAME". The
// selection reaches it as separate arguments, never as text for a shell:
// a script entry hands on "$@", an Exec line uses the file manager's %F.
// Each file made here carries a mark, so that --remove deletes exactly
// those and nothing the user made.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "addon_folder.h"
#include "commands.h"
#include "status_text.h"
#include "tool_support.h"

namespace fs = std::filesystem;

namespace
{

const char kMark[] = "typeclip: made by tracker integrate";
const char kMarkLine[] = "# typeclip: made by tracker integrate; "
                         "'tracker integrate --remove' deletes it.\n";
const char kThunarIdPrefix[] = "typeclip-";
const char kThunarFileMark[] = "<!-- typeclip: made by tracker integrate -->";

// What an entry runs.
struct entry_command {
	std::string tracker;    // this executable's host path
	std::string bootVolume; // BE_BOOT_VOLUME to run with, or empty
};

int failures = 0;

void report(const std::string& path, const std::string& problem)
{
	fprintf(stderr, "tracker: %s: %s\n", path.c_str(), problem.c_str());
	failures++;
}

// The add-ons Tracker's menu would offer: executable plain files in the user
// Tracker add-on folder, or links that lead to one, sorted by name.
std::vector<std::string> installed_addons()
{
	std::vector<std::string> names;
	BPath path;
	BDirectory folder;
	if (tracker_addon_folder(&path) != B_OK ||
	    folder.SetTo(path.Path()) != B_OK)
		return names;
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		BEntry target(&ref, true);
		struct stat st;
		if (target.InitCheck() == B_OK && target.GetStat(&st) == B_OK &&
		    S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0)
			names.push_back(ref.name);
	}
	std::sort(names.begin(), names.end());
	return names;
}

// Text for sh in single quotes, which keep every byte as it is.
std::string shell_quoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}

// One argument of an Exec line. Both the desktop entry rules and the shell
// rules of GLib, which Nemo and Thunar parse their commands with, take a
// double-quoted argument with \ before ", `, $ and \.
std::string exec_quoted(const std::string& text)
{
	if (!text.empty() && text.find_first_not_of(
	                         "abcdefghijklmnopqrstuvwxyz"
	                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-,:@=") ==
	                         std::string::npos)
		return text;
	std::string quoted = "\"";
	for (char c : text) {
		if (c == '"' || c == '`' || c == '$' || c == '\\')
			quoted += '\\';
		quoted += c;
	}
	return quoted + "\"";
}

// A value of a desktop entry (or Nemo action) key: backslashes doubled.
std::string key_value(const std::string& text)
{
	std::string value;
	for (char c : text) {
		if (c == '\\')
			value += '\\';
		value += c;
	}
	return value;
}

std::string xml_text(const std::string& text)
{
	std::string escaped;
	for (char c : text) {
		switch (c) {
		case '&':
			escaped += "&amp;";
			break;
		case '<':
			escaped += "&lt;";
			break;
		case '>':
			escaped += "&gt;";
			break;
		case '"':
			escaped += "&quot;";
			break;
		default:
			escaped += c;
		}
	}
	return escaped;
}

// The start of an Exec line: "[env BE_BOOT_VOLUME=...] TRACKER run NAME".
std::string exec_start(const entry_command& command, const std::string& name)
{
	std::string start;
	if (!command.bootVolume.empty())
		start =
		    "env " + exec_quoted("BE_BOOT_VOLUME=" + command.bootVolume) + " ";
	return start + exec_quoted(command.tracker) + " run " + exec_quoted(name);
}

// A script for the file managers that run scripts (GNOME Files, Caja): they
// start it in the window's folder with the selected names as arguments.
std::string script_text(const entry_command& command, const std::string& name)
{
	std::string text = "#!/bin/sh\n";
	text += kMarkLine;
	text += "# Runs the Tracker add-on " + name +
	        " on the selected files; the window's folder is the current one.\n";
	if (!command.bootVolume.empty())
		text += "BE_BOOT_VOLUME=" + shell_quoted(command.bootVolume) +
		        "\nexport BE_BOOT_VOLUME\n";
	text += "exec " + shell_quoted(command.tracker) + " run " +
	        shell_quoted(name) + " --folder . -- \"$@\"\n";
	return text;
}

std::string nemo_action_text(const entry_command& command,
                             const std::string& name)
{
	return std::string(kMarkLine) + "[Nemo Action]\n" + "Active=true\n" +
	       "Name=" + key_value(name) + "\n" +
	       "Comment=Run the Tracker add-on " + key_value(name) +
	       " on the selected files\n" +
	       "Exec=" + key_value(exec_start(command, name)) +
	       " --folder %P -- %F\n" + "Selection=notnone\n" +
	       "Extensions=nodirs;\n";
}

// Dolphin starts a service menu's command in the folder of the first
// selected file, which the host takes as the folder when none is given.
std::string dolphin_menu_text(const entry_command& command,
                              const std::string& name)
{
	return std::string(kMarkLine) + "[Desktop Entry]\n" + "Type=Service\n" +
	       "MimeType=all/allfiles;\n" +
	       "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n" +
	       "Actions=typeclipRun;\n" + "\n" + "[Desktop Action typeclipRun]\n" +
	       "Name=" + key_value(name) + "\n" +
	       "Exec=" + key_value(exec_start(command, name)) + " -- %F\n";
}

std::string thunar_action_text(const entry_command& command,
                               const std::string& name)
{
	return "<action>\n"
	       "\t<icon></icon>\n"
	       "\t<name>" +
	       xml_text(name) +
	       "</name>\n"
	       "\t<submenu></submenu>\n"
	       "\t<unique-id>" +
	       kThunarIdPrefix + xml_text(name) +
	       "</unique-id>\n"
	       "\t<command>" +
	       xml_text(exec_start(command, name)) +
	       " --folder %d -- %F</command>\n"
	       "\t<description>Run the Tracker add-on " +
	       xml_text(name) +
	       " on the selected files</description>\n"
	       "\t<range>*</range>\n"
	       "\t<patterns>*</patterns>\n"
	       "\t<audio-files/>\n"
	       "\t<image-files/>\n"
	       "\t<other-files/>\n"
	       "\t<text-files/>\n"
	       "\t<video-files/>\n"
	       "</action>\n";
}

bool read_whole(const std::string& path, std::string* text)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream content;
	content << in.rdbuf();
	*text = content.str();
	return !in.bad();
}

// Write text to path through a new file renamed over it, so that a reader
// never sees half of it. False, with errno set, on failure.
bool write_whole(const std::string& path, const std::string& text, mode_t mode)
{
	std::string temporary = path + ".typeclip-new";
	int fd = open(temporary.c_str(),
	              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
	if (fd < 0)
		return false;
	if (BPrivate::write_all(fd, text.data(), text.size()) != 0) {
		int error = errno;
		close(fd);
		unlink(temporary.c_str());
		errno = error;
		return false;
	}
	// The mode as asked, whatever the umask took away.
	if (fchmod(fd, mode) != 0 || close(fd) != 0 ||
	    rename(temporary.c_str(), path.c_str()) != 0) {
		int error = errno;
		unlink(temporary.c_str());
		errno = error;
		return false;
	}
	return true;
}

bool make_folders(const std::string& folder)
{
	std::error_code error;
	fs::create_directories(folder, error);
	if (error) {
		report(folder, error.message());
		return false;
	}
	return true;
}

// Whether the file at path is one this command made: its mark stands in
// its first lines.
bool is_marked(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	char start[256];
	in.read(start, sizeof start);
	return std::string(start, (size_t)in.gcount()).find(kMark) !=
	       std::string::npos;
}

// The entries of one kind of file-manager menu: one file per add-on in a
// folder.
struct file_menu {
	std::string folder;
	std::string prefix; // of the file name, before the add-on's name
	std::string suffix; // after it
	mode_t mode;
	std::string (*text)(const entry_command&, const std::string&);
};

// Remove the marked files of menu; the user's own files stay.
void remove_files(const file_menu& menu)
{
	std::error_code error;
	fs::directory_iterator it(menu.folder, error);
	if (error)
		return; // no folder: nothing was made there
	for (const fs::directory_entry& entry : it) {
		std::string name = entry.path().filename();
		if (name.size() < menu.prefix.size() + menu.suffix.size() ||
		    name.compare(0, menu.prefix.size(), menu.prefix) != 0 ||
		    name.compare(name.size() - menu.suffix.size(), menu.suffix.size(),
		                 menu.suffix) != 0)
			continue;
		// Only plain files were made; a link is the user's.
		if (!entry.is_regular_file(error) || entry.is_symlink(error) ||
		    !is_marked(entry.path()))
			continue;
		if (unlink(entry.path().c_str()) != 0)
			report(entry.path(), strerror(errno));
	}
}

void make_files(const file_menu& menu, const entry_command& command,
                const std::vector<std::string>& addons)
{
	if (addons.empty() || !make_folders(menu.folder))
		return;
	for (const std::string& name : addons) {
		std::string path = menu.folder + "/" + menu.prefix + name + menu.suffix;
		struct stat st;
		if (lstat(path.c_str(), &st) == 0 && !is_marked(path)) {
			report(path, "not made by tracker integrate; left as it is");
			continue;
		}
		if (!write_whole(path, menu.text(command, name), menu.mode))
			report(path, strerror(errno));
	}
}

// Thunar keeps all custom actions in one file, uca.xml, with the user's
// own. Ours are the <action> blocks whose unique-id starts with
// "typeclip-"; the rest of the file is kept byte for byte.
struct thunar_actions {
	std::string before; // up to the closing </actions>, without our blocks
	std::string after;  // the closing </actions> and what follows
	bool madeByUs;      // the file was made by this command
};

bool read_thunar_actions(const std::string& path, thunar_actions* actions,
                         bool* exists)
{
	std::string text;
	*exists = read_whole(path, &text);
	if (!*exists) {
		actions->before = std::string("<?xml version=\"1.0\" "
		                              "encoding=\"UTF-8\"?>\n") +
		                  kThunarFileMark + "\n<actions>\n";
		actions->after = "</actions>\n";
		actions->madeByUs = true;
		return true;
	}
	size_t close = text.rfind("</actions>");
	if (close == std::string::npos) {
		report(path, "holds no <actions> list; left as it is");
		return false;
	}
	std::string body = text.substr(0, close);
	actions->after = text.substr(close);
	actions->madeByUs = text.find(kThunarFileMark) != std::string::npos;
	actions->before.clear();
	size_t pos = 0;
	while (true) {
		size_t start = body.find("<action>", pos);
		if (start == std::string::npos)
			break;
		size_t end = body.find("</action>", start);
		if (end == std::string::npos)
			break;
		end += strlen("</action>");
		std::string block = body.substr(start, end - start);
		bool ours = block.find(std::string("<unique-id>") + kThunarIdPrefix) !=
		            std::string::npos;
		actions->before += body.substr(pos, start - pos);
		if (ours) {
			// Its line goes with it.
			if (end < body.size() && body[end] == '\n')
				end++;
		} else {
			actions->before += block;
		}
		pos = end;
	}
	actions->before += body.substr(pos);
	return true;
}

void update_thunar(const std::string& path, const entry_command& command,
                   const std::vector<std::string>& addons, bool remove)
{
	thunar_actions actions;
	bool exists;
	if (!read_thunar_actions(path, &actions, &exists))
		return;
	if (remove || addons.empty()) {
		if (!exists)
			return;
		// A file this command made, with no action but ours, goes whole.
		if (actions.madeByUs &&
		    actions.before.find("<action>") == std::string::npos) {
			if (unlink(path.c_str()) != 0)
				report(path, strerror(errno));
			return;
		}
	} else {
		if (!make_folders(fs::path(path).parent_path()))
			return;
		for (const std::string& name : addons)
			actions.before += thunar_action_text(command, name);
	}
	struct stat st;
	mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
	if (!write_whole(path, actions.before + actions.after, mode))
		report(path, strerror(errno));
}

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
// line, and '%' would start a file manager's code.
bool fits_in_menus(const std::string& text)
{
	for (unsigned char c : text) {
		if (c < 0x20 || c == 0x7f || c == '%')
			return false;
	}
	return true;
}

} // namespace

int integrate_command(bool remove)
{
	failures = 0;
	entry_command command;
	if (!own_path(&command.tracker)) {
		report("/proc/self/exe", strerror(errno));
		return kExitFailed;
	}
	if (!remove && !fits_in_menus(command.tracker)) {
		report(command.tracker, "a menu entry cannot name this path");
		return kExitFailed;
	}
	// Entries reach the same boot volume, and so the same add-ons and
	// clipboard, as this command when it was given one.
	const char* boot = BPrivate::setting("BE_BOOT_VOLUME");
	if (boot != NULL) {
		status_t status = BPrivate::boot_volume_folder(&command.bootVolume);
		if (status != B_OK) {
			report(boot, status_text(status));
			return kExitFailed;
		}
		if (!remove && !fits_in_menus(command.bootVolume)) {
			report(command.bootVolume, "a menu entry cannot name this path");
			return kExitFailed;
		}
	}

	std::vector<std::string> addons;
	if (!remove) {
		for (const std::string& name : installed_addons()) {
			if (fits_in_menus(name))
				addons.push_back(name);
			else
				report(name, "a menu entry cannot name this add-on; skipped");
		}
	}

	std::string data = BPrivate::xdg_data_home();
	std::string config = BPrivate::xdg_config_home();
	const file_menu menus[] = {
	    {data + "/nautilus/scripts", "", "", 0755, script_text},
	    {config + "/caja/scripts", "", "", 0755, script_text},
	    {data + "/nemo/actions", "typeclip-", ".nemo_action", 0644,
	     nemo_action_text},
	    {data + "/kio/servicemenus", "typeclip-", ".desktop", 0755,
	     dolphin_menu_text},
	};
	// Entries of add-ons that are gone go too: every entry is made anew.
	for (const file_menu& menu : menus) {
		remove_files(menu);
		if (!remove)
			make_files(menu, command, addons);
	}
	update_thunar(config + "/Thunar/uca.xml", command, addons, remove);

	if (!remove && addons.empty())
		printf("No add-on is installed in /boot/home/config/add-ons/Tracker: "
		       "no entries made.\n");
	return failures == 0 ? kExitOK : kExitFailed;
}
