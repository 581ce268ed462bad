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
#include <stdint.h>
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
#include "file_manager_extensions.h"
#include "folder_names.h"
#include "status_text.h"
#include "thunar_actions.h"
#include "tool_support.h"
#include "user_folders.h"
#include "visible_text.h"

namespace fs = std::filesystem;

namespace
{

const char kMark[] = "typeclip: made by tracker integrate";
const char kMarkLine[] = "# typeclip: made by tracker integrate; "
                         "'tracker integrate --remove' deletes it.\n";
const char kThunarIdPrefix[] = "typeclip-";
// The start of the mark of a uca.xml this command made (a comment line),
// and the mark in each action it made.
const char kThunarFileMark[] = "<!-- typeclip: made by tracker integrate";
const char kThunarActionMark[] = "typeclip: made by tracker integrate";

// What an entry runs.
struct entry_command {
	std::string tracker;    // this executable's host path
	std::string bootVolume; // BE_BOOT_VOLUME to run with, or empty
};

int failures = 0;

// What each known tool does, for its menu label and icon.
struct tool_words {
	const char* name;
	const char* action; // the label's start: "Copy type"
	const char* icon;   // a freedesktop icon name
	const char* what;   // the tooltip
};

const tool_words kTools[] = {
    {"Lodestrel", "Copy type", "edit-copy",
     "Copy the first selected file's type to the clipboard"},
    {"Harrowin", "Cut type", "edit-cut",
     "Copy the first selected file's type to the clipboard and remove the "
     "type from the selected files"},
    {"Quennick", "Paste type", "edit-paste",
     "Give the selected files the type on the clipboard"},
};

const tool_words* words_of(const std::string& name)
{
	for (const tool_words& words : kTools) {
		if (name == words.name)
			return &words;
	}
	return NULL;
}

// The entry's label: what the tool does, with its name, such as
// "Copy type (Lodestrel)"; another add-on is named as it is.
std::string label_of(const std::string& name)
{
	const tool_words* words = words_of(name);
	return words != NULL ? std::string(words->action) + " (" + name + ")"
	                     : name;
}

std::string icon_of(const std::string& name)
{
	const tool_words* words = words_of(name);
	return words != NULL ? words->icon : "system-run";
}

std::string tooltip_of(const std::string& name)
{
	const tool_words* words = words_of(name);
	return words != NULL
	           ? std::string(words->what) + " (typeclip)"
	           : "Run the Tracker add-on " + name + " on the selected files";
}

// What became of each entry, told one a line as "WORD ENTRY": "made",
// "changed", "unchanged" or "removed".
std::vector<std::pair<std::string, std::string>> outcomes;
bool thunarChanged = false;

void note(const char* word, const std::string& entry)
{
	outcomes.push_back({word, entry});
}

void report(const std::string& path, const std::string& problem)
{
	fprintf(stderr, "tracker: %s: %s\n", visible_text(path).c_str(),
	        problem.c_str());
	failures++;
}

// A line that names its path itself.
void report(const std::string& line)
{
	fprintf(stderr, "tracker: %s\n", visible_text(line).c_str());
	failures++;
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

// The few lines of sh that start the host. The tools' trace goes nowhere:
// a file manager's standard output ends in the session's log, and the
// notification is the one report of a run. When the host is gone (moved,
// or its package removed since the entry was made), the person is told on
// the desktop how to mend or delete the entry. $0 is the host, $1 the
// entry's file, the rest the host's arguments.
const char kLauncher[] =
    "t=$0; e=$1; shift; if [ -x \"$t\" ]; then exec \"$t\" \"$@\" "
    ">/dev/null; fi; "
    "notify-send --app-name=typeclip --icon=dialog-warning -- "
    "\"typeclip cannot run\" "
    "\"$t is gone: install typeclip again and run tracker integrate, or "
    "delete $e\" "
    "2>/dev/null || echo \"tracker: $t: gone; install typeclip again and run "
    "tracker integrate, or delete $e\" >&2; exit 127";

// The start of an Exec line: "[env BE_BOOT_VOLUME=...] sh -c LAUNCHER
// TRACKER ENTRY run --notify NAME".
std::string exec_start(const entry_command& command, const std::string& entry,
                       const std::string& name)
{
	std::string start;
	if (!command.bootVolume.empty())
		start =
		    "env " + exec_quoted("BE_BOOT_VOLUME=" + command.bootVolume) + " ";
	return start + "sh -c " + exec_quoted(kLauncher) + " " +
	       exec_quoted(command.tracker) + " " + exec_quoted(entry) +
	       " run --notify " + exec_quoted(name);
}

// A script for the file managers that run scripts (GNOME Files, Caja): they
// start it in the window's folder with the selected names as arguments.
std::string script_text(const entry_command& command, const std::string&,
                        const std::string& name)
{
	std::string text = "#!/bin/sh\n";
	text += kMarkLine;
	text += "# Runs the Tracker add-on " + name +
	        " on the selected files; the window's folder is the current one.\n"
	        "# The tools' trace goes nowhere; the notification tells the "
	        "outcome.\n";
	if (!command.bootVolume.empty())
		text += "BE_BOOT_VOLUME=" + shell_quoted(command.bootVolume) +
		        "\nexport BE_BOOT_VOLUME\n";
	text += "tracker=" + shell_quoted(command.tracker) + "\n";
	text += std::string("if [ ! -x \"$tracker\" ]; then\n"
	                    "\tnotify-send --app-name=typeclip "
	                    "--icon=dialog-warning -- \"typeclip cannot run\" "
	                    "\"$tracker is gone: install typeclip again and run "
	                    "tracker integrate, or delete $0\" 2>/dev/null ||\n"
	                    "\t\techo \"tracker: $tracker: gone; install typeclip "
	                    "again and run tracker integrate, or delete $0\" >&2\n"
	                    "\texit 127\n"
	                    "fi\n");
	text += "exec \"$tracker\" run --notify " + shell_quoted(name) +
	        " --folder . -- \"$@\" >/dev/null\n";
	return text;
}

std::string nemo_action_text(const entry_command& command,
                             const std::string& entry, const std::string& name)
{
	// Folders may be among the selection: the tools skip them.
	return std::string(kMarkLine) + "[Nemo Action]\n" + "Active=true\n" +
	       "Name=" + key_value(label_of(name)) + "\n" +
	       "Comment=" + key_value(tooltip_of(name)) + "\n" +
	       "Icon-Name=" + icon_of(name) + "\n" +
	       "Exec=" + key_value(exec_start(command, entry, name)) +
	       " --folder %P -- %F\n" + "Selection=notnone\n" + "Extensions=any;\n";
}

// Dolphin starts a service menu's command in the folder of the first
// selected file, which the host takes as the folder when none is given.
std::string dolphin_menu_text(const entry_command& command,
                              const std::string& entry, const std::string& name)
{
	return std::string(kMarkLine) + "[Desktop Entry]\n" + "Type=Service\n" +
	       "MimeType=all/all;\n" + "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n" +
	       "Actions=typeclipRun;\n" + "\n" + "[Desktop Action typeclipRun]\n" +
	       "Name=" + key_value(label_of(name)) + "\n" +
	       "Icon=" + icon_of(name) + "\n" +
	       "Exec=" + key_value(exec_start(command, entry, name)) + " -- %F\n";
}

// A file-manager action (the format PCManFM and PCManFM-Qt read): one
// profile for any selection of any type. Its command holds only the plural
// %F: a singular code (%d, the folder) before it would run the command
// once for each selected file. The folder is then the one it is started
// in.
std::string file_manager_action_text(const entry_command& command,
                                     const std::string& entry,
                                     const std::string& name)
{
	return std::string(kMarkLine) + "[Desktop Entry]\n" + "Type=Action\n" +
	       "Name=" + key_value(label_of(name)) + "\n" +
	       "Tooltip=" + key_value(tooltip_of(name)) + "\n" +
	       "Icon=" + icon_of(name) + "\n" + "Profiles=typeclip;\n" + "\n" +
	       "[X-Action-Profile typeclip]\n" + "MimeTypes=all/all;\n" +
	       "Exec=" + key_value(exec_start(command, entry, name)) + " -- %F\n";
}

std::string thunar_action_text(const entry_command& command,
                               const std::string& entry,
                               const std::string& name)
{
	return std::string("<action>\n\t<!-- ") + kThunarActionMark +
	       " -->\n"
	       "\t<icon>" +
	       icon_of(name) +
	       "</icon>\n"
	       "\t<name>" +
	       xml_text(label_of(name)) +
	       "</name>\n"
	       "\t<submenu></submenu>\n"
	       "\t<unique-id>" +
	       kThunarIdPrefix + xml_text(name) +
	       "</unique-id>\n"
	       "\t<command>" +
	       xml_text(exec_start(command, entry, name)) +
	       " --folder %d -- %F</command>\n"
	       "\t<description>" +
	       xml_text(tooltip_of(name)) +
	       "</description>\n"
	       "\t<range>*</range>\n"
	       "\t<patterns>*</patterns>\n"
	       "\t<directories/>\n"
	       "\t<audio-files/>\n"
	       "\t<image-files/>\n"
	       "\t<other-files/>\n"
	       "\t<text-files/>\n"
	       "\t<video-files/>\n"
	       "</action>\n";
}

// What read_plain_file found.
enum read_result { kRead, kMissing, kUnread };

// The whole of the plain file at path, and its mode. kMissing when nothing
// is there; kUnread with *why for anything else that is not a plain file
// read to its end: a file that may not be read, a FIFO (opened without
// waiting for a writer, then refused), a folder, a read that fails
// halfway, no descriptor left.
read_result read_plain_file(const std::string& path, std::string* text,
                            mode_t* mode, std::string* why)
{
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		if (errno == ENOENT)
			return kMissing;
		*why = errno_text(errno);
		return kUnread;
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		*why = errno_text(errno);
		close(fd);
		return kUnread;
	}
	if (!S_ISREG(st.st_mode)) {
		*why = "not a plain file";
		close(fd);
		return kUnread;
	}
	*mode = st.st_mode & 07777;
	text->clear();
	char buffer[65536];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			*why = errno_text(errno);
			close(fd);
			return kUnread;
		}
		if (got == 0)
			break;
		text->append(buffer, (size_t)got);
	}
	close(fd);
	return kRead;
}

// Write text to path through a new file renamed over it, so that a reader
// never sees half of it. The new file is made afresh (a stale one, or
// anything planted at its name, is unlinked first, never written through).
// False, with errno set, on failure.
bool write_whole(const std::string& path, const std::string& text, mode_t mode)
{
	std::string temporary = path + ".typeclip-new";
	if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
		return false;
	int fd = open(temporary.c_str(),
	              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
	if (fd < 0)
		return false;
	if (BPrivate::write_all(fd, text.data(), text.size()) != 0) {
		int error = errno;
		close(fd);
		unlink(temporary.c_str());
		errno = error;
		return false;
	}
	// The mode as asked, whatever the umask took away. The descriptor is
	// closed whatever fchmod says.
	bool ok = fchmod(fd, mode) == 0;
	int error = errno;
	if (close(fd) != 0 && ok) {
		ok = false;
		error = errno;
	}
	if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
		ok = false;
		error = errno;
	}
	if (!ok) {
		unlink(temporary.c_str());
		errno = error;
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
};

bool has_affixes(const std::string& name, const file_menu& menu)
{
	return name.size() >= menu.prefix.size() + menu.suffix.size() &&
	       name.compare(0, menu.prefix.size(), menu.prefix) == 0 &&
	       name.compare(name.size() - menu.suffix.size(), menu.suffix.size(),
	                    menu.suffix) == 0;
}

// Bring the files of menu in line with addons: each made, changed or left
// unchanged; the marked files of add-ons that are gone removed. The user's
// own files stay.
void update_files(const std::string& home, const file_menu& menu,
                  const entry_command& command,
                  const std::vector<std::string>& addons)
{
	reached_folder folder;
	bool missing;
	std::string why;
	if (!folder.Reach(home, menu.base, menu.relative, !addons.empty(), &missing,
	                  &why)) {
		if (!missing)
			report(why);
		return; // no folder: nothing was made there
	}
	std::vector<std::string> wanted;
	for (const std::string& name : addons)
		wanted.push_back(menu.prefix + (menu.labelled ? label_of(name) : name) +
		                 menu.suffix);

	std::error_code error;
	std::vector<std::string> gone;
	for (const fs::directory_entry& entry :
	     fs::directory_iterator(folder.reach(), error)) {
		std::string name = entry.path().filename();
		// Only plain files were made; a link is the user's.
		if (!has_affixes(name, menu) ||
		    std::find(wanted.begin(), wanted.end(), name) != wanted.end() ||
		    !entry.is_regular_file(error) || entry.is_symlink(error) ||
		    !is_marked(folder.file(name)))
			continue;
		gone.push_back(name);
	}
	std::sort(gone.begin(), gone.end());
	for (const std::string& name : gone) {
		if (unlink(folder.file(name).c_str()) != 0)
			report(folder.shown() + "/" + name, errno_text(errno));
		else
			note("removed", folder.shown() + "/" + name);
	}

	for (size_t i = 0; i < addons.size(); i++) {
		std::string shown = folder.shown() + "/" + wanted[i];
		std::string path = folder.file(wanted[i]);
		std::string text = menu.text(command, shown, addons[i]);
		struct stat st;
		bool exists = lstat(path.c_str(), &st) == 0;
		if (exists && (!S_ISREG(st.st_mode) || !is_marked(path))) {
			report(shown, "not made by tracker integrate; left as it is");
			continue;
		}
		std::string old, why;
		mode_t mode;
		if (exists && read_plain_file(path, &old, &mode, &why) == kRead &&
		    old == text && mode == menu.mode) {
			note("unchanged", shown);
			continue;
		}
		if (!write_whole(path, text, menu.mode))
			report(shown, errno_text(errno));
		else
			note(exists ? "changed" : "made", shown);
	}
}

// Thunar keeps all custom actions in one file, uca.xml, with the user's
// own. Ours are the <action> elements of the list that carry our mark
// (kThunarActionMark, or a command that starts our launcher); the rest of
// the file is kept byte for byte.
struct thunar_actions {
	std::string before; // up to the end of the list, without our actions
	std::string after;  // the list's end tag and what follows
	// The add-ons of our actions found, and each one's bytes.
	std::vector<std::pair<std::string, std::string>> ours;
	// The ids of the user's own actions.
	std::vector<std::string> otherIds;
};

// A fingerprint of text (64-bit FNV-1a), to tell later whether a copy was
// edited since it was made.
std::string fingerprint(const std::string& text)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	for (unsigned char c : text)
		hash = (hash ^ c) * 0x100000001b3ull;
	char hex[17];
	snprintf(hex, sizeof hex, "%016llx", (unsigned long long)hash);
	return hex;
}

// The mark of a file this command made, on a line of its own: with the
// fingerprint of what it held besides our actions and the mark.
std::string thunar_file_mark(const std::string& rest)
{
	return std::string(kThunarFileMark) + "; unedited " + fingerprint(rest) +
	       " -->\n";
}

// Where the file's mark line stands in text, or npos.
size_t thunar_file_mark_at(const std::string& text, size_t* length)
{
	size_t at = text.find(kThunarFileMark);
	size_t end = at == std::string::npos ? at : text.find("-->", at);
	if (end == std::string::npos)
		return std::string::npos;
	*length = end + 3 - at;
	if (at + *length < text.size() && text[at + *length] == '\n')
		++*length;
	return at;
}

// Whether rest (a file without our actions) is one this command made and
// nobody has edited since: its mark's fingerprint is that of the rest
// without the mark. A mark of an earlier version, without a fingerprint,
// counts when no action of the user's is there.
bool is_unedited_copy(const std::string& rest, bool othersThere)
{
	size_t length;
	size_t at = thunar_file_mark_at(rest, &length);
	if (at == std::string::npos)
		return false;
	std::string mark = rest.substr(at, length);
	size_t sum = mark.find("; unedited ");
	if (sum == std::string::npos)
		return !othersThere;
	std::string without = rest.substr(0, at) + rest.substr(at + length);
	return mark.compare(sum + strlen("; unedited "), 16,
	                    fingerprint(without)) == 0;
}

// Read the actions of text; false with *why for a file left as it is.
bool parse_thunar_actions(const std::string& text, thunar_actions* actions,
                          std::string* why)
{
	thunar_layout layout;
	if (!read_thunar_layout(text, kThunarActionMark,
	                        "sh -c " + exec_quoted(kLauncher), kThunarIdPrefix,
	                        &layout, why))
		return false;
	*actions = thunar_actions();
	actions->otherIds = layout.otherIds;
	size_t pos = 0;
	for (const thunar_layout::block& block : layout.ours) {
		actions->before += text.substr(pos, block.start - pos);
		actions->ours.push_back(
		    {block.id, text.substr(block.start, block.end - block.start)});
		pos = block.end;
	}
	if (layout.emptyRoot) {
		// <actions/> opens up to take ours.
		actions->before +=
		    text.substr(pos, layout.rootStart - pos) + "<actions>\n";
		actions->after = "</actions>" + text.substr(layout.rootEnd);
	} else {
		actions->before += text.substr(pos, layout.insertAt - pos);
		actions->after = text.substr(layout.insertAt);
	}
	return true;
}

// What Thunar shows while the user has no file of their own: the first
// Thunar/uca.xml of the system's configuration folders ($XDG_CONFIG_DIRS,
// by default /etc/xdg) that holds a list, with our mark after its XML
// declaration. Without one, a file of our own actions only.
std::string thunar_start_text()
{
	std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	                   "<actions>\n</actions>\n";
	for (const std::string& dir : BPrivate::xdg_config_dirs()) {
		std::string system, why;
		mode_t mode;
		thunar_actions actions;
		if (read_plain_file(dir + "/Thunar/uca.xml", &system, &mode, &why) ==
		        kRead &&
		    parse_thunar_actions(system, &actions, &why)) {
			text = system;
			break;
		}
	}
	size_t at = 0;
	if (text.compare(0, 5, "<?xml") == 0 &&
	    text.find('\n') != std::string::npos)
		at = text.find('\n') + 1;
	return text.insert(at, thunar_file_mark(text));
}

// Where uca.xml is read and written: in the Thunar folder, or where it
// leads when it is a link (as into a dotfiles repository), after the same
// checks of that folder; the link itself stays. Anything but a plain file
// there is refused. False after a report.
bool reach_thunar_file(const std::string& home, const reached_folder& thunar,
                       reached_folder* target, std::string* io, bool* linked)
{
	std::string shown = thunar.shown() + "/uca.xml";
	*io = thunar.file("uca.xml");
	*linked = false;
	struct stat st;
	if (lstat(io->c_str(), &st) != 0) {
		if (errno == ENOENT)
			return true;
		report(shown, std::string(errno_text(errno)) + "; left as it is");
		return false;
	}
	if (S_ISREG(st.st_mode))
		return true;
	if (!S_ISLNK(st.st_mode)) {
		report(shown, "not a plain file; left as it is");
		return false;
	}
	char buffer[PATH_MAX];
	ssize_t length = readlink(io->c_str(), buffer, sizeof buffer - 1);
	if (length <= 0) {
		report(shown, errno_text(errno));
		return false;
	}
	std::string to(buffer, (size_t)length);
	if (to[0] != '/')
		to = thunar.shown() + "/" + to;
	fs::path where = fs::path(to).lexically_normal();
	bool missing;
	std::string why;
	if (!target->Reach(home, where.parent_path(), "", false, &missing, &why)) {
		report(missing ? shown + ": a link into a folder that is missing; "
		                         "left as it is"
		               : why);
		return false;
	}
	*io = target->file(where.filename());
	*linked = true;
	if (lstat(io->c_str(), &st) == 0 &&
	    (!S_ISREG(st.st_mode) || (st.st_uid != geteuid() && st.st_uid != 0) ||
	     (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
		report(shown, "leads to " + where.string() +
		                  ", not a plain file of the caller's own that only "
		                  "they may write; left as it is");
		return false;
	}
	return true;
}

void update_thunar(const std::string& home, const std::string& config,
                   const entry_command& command,
                   const std::vector<std::string>& addons)
{
	reached_folder thunar;
	bool missing;
	std::string why;
	if (!thunar.Reach(home, config, "Thunar", !addons.empty(), &missing,
	                  &why)) {
		if (!missing)
			report(why);
		return;
	}
	const std::string path = thunar.shown() + "/uca.xml";
	reached_folder target;
	std::string io;
	bool linked;
	if (!reach_thunar_file(home, thunar, &target, &io, &linked))
		return;
	// Only a file read whole is ever replaced.
	std::string text;
	mode_t mode = 0644;
	read_result read = read_plain_file(io, &text, &mode, &why);
	if (read == kUnread)
		return report(path, "cannot be read (" + why + "); left as it is");
	bool exists = read == kRead;
	if (!exists)
		text = thunar_start_text();
	thunar_actions actions;
	if (!parse_thunar_actions(text, &actions, &why))
		return report(path, why);
	std::string rest = actions.before + actions.after;
	bool unedited =
	    !linked && is_unedited_copy(rest, !actions.otherIds.empty());

	std::vector<std::pair<const char*, std::string>> told;
	bool changed = false;
	// A copy of the system's actions that nobody edited follows the
	// system's file: after an upgrade of it, the copy is made again.
	if (exists && unedited && !addons.empty() && rest != thunar_start_text()) {
		std::vector<std::pair<std::string, std::string>> ours = actions.ours;
		if (!parse_thunar_actions(thunar_start_text(), &actions, &why))
			return report(path, why);
		actions.ours = ours;
		told.push_back({"changed", "the system's actions, as they are now"});
		changed = true;
	}
	auto old_block = [&](const std::string& name) -> const std::string* {
		for (const auto& [ours, block] : actions.ours) {
			if (ours == name)
				return &block;
		}
		return NULL;
	};
	std::string added;
	for (const auto& [name, block] : actions.ours) {
		if (std::find(addons.begin(), addons.end(), name) == addons.end()) {
			told.push_back({"removed", label_of(name)});
			changed = true;
		}
	}
	for (const std::string& name : addons) {
		std::string id = kThunarIdPrefix + name;
		if (std::find(actions.otherIds.begin(), actions.otherIds.end(), id) !=
		    actions.otherIds.end()) {
			report(path, "the action " + id +
			                 " is not one tracker integrate made; left as "
			                 "it is");
			continue;
		}
		std::string block = thunar_action_text(command, path, name);
		const std::string* old = old_block(name);
		const char* word = old == NULL     ? "made"
		                   : *old == block ? "unchanged"
		                                   : "changed";
		changed = changed || old == NULL || *old != block;
		told.push_back({word, label_of(name)});
		added += block;
	}
	auto tell = [&]() {
		for (const auto& [word, what] : told)
			note(word, path + ": " + what);
		thunarChanged = thunarChanged || changed;
	};
	if (!changed)
		return tell();

	// A file this command made, that nobody edited, goes whole with our
	// last action: the user had none.
	if (addons.empty() && exists && unedited) {
		if (unlink(io.c_str()) != 0)
			return report(path, errno_text(errno));
		return tell();
	}
	if (addons.empty() && !exists)
		return;
	// The file keeps its mode.
	if (!write_whole(io, actions.before + added + actions.after, mode))
		return report(path, errno_text(errno));
	tell();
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

} // namespace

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
void remove_system_tool_links()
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
			report(shown, errno_text(errno));
		else
			note("removed", shown);
	}
	std::string boot;
	if (!links.empty() && BPrivate::boot_volume_folder(&boot) == B_OK)
		remove_empty_folders(boot, "home/config/add-ons/Tracker");
}

int integrate_command(bool remove)
{
	failures = 0;
	outcomes.clear();
	thunarChanged = false;
	entry_command command;
	if (!own_path(&command.tracker)) {
		report("/proc/self/exe", errno_text(errno));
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
	bool unread = false;
	if (!remove) {
		std::vector<unread_folder> folders;
		for (const installed_addon& addon : installed_addons(&folders)) {
			if (fits_in_menus(addon.name))
				addons.push_back(addon.name);
			else
				report(addon.name,
				       "a menu entry cannot name this add-on; skipped");
		}
		// A folder that cannot be read (no descriptor left, no right to
		// list it) is told with its cause; no entry is removed for it.
		for (const unread_folder& folder : folders) {
			fprintf(
			    stderr, "tracker: %s: cannot be read: %s; nothing changed\n",
			    folder_text(folder.folder).c_str(), status_text(folder.status));
			unread = true;
		}
		if (unread)
			return kExitFailed;
	}

	// Every folder is reached below a home that is the caller's own: run
	// as root with another user's HOME (sudo -E), it writes nothing.
	std::string home, why;
	if (!own_home(&home, &why)) {
		report(why);
		return kExitFailed;
	}
	std::string data = BPrivate::xdg_data_home();
	std::string config = BPrivate::xdg_config_home();
	const file_menu menus[] = {
	    {"GNOME Files",
	     {"nautilus"},
	     data,
	     "nautilus/scripts",
	     "",
	     "",
	     0755,
	     script_text,
	     true},
	    {"Caja",
	     {"caja"},
	     config,
	     "caja/scripts",
	     "",
	     "",
	     0755,
	     script_text,
	     true},
	    {"Nemo",
	     {"nemo"},
	     data,
	     "nemo/actions",
	     "typeclip-",
	     ".nemo_action",
	     0644,
	     nemo_action_text,
	     false},
	    {"Dolphin",
	     {"dolphin"},
	     data,
	     "kio/servicemenus",
	     "typeclip-",
	     ".desktop",
	     0755,
	     dolphin_menu_text,
	     false},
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
	// Entries only for the file managers that are installed; those of one
	// that is gone go with it.
	std::vector<std::string> absent;
	const std::vector<std::string> none;
	for (const file_menu& menu : menus) {
		if (!remove && !fits_in_menus(menu.base)) {
			report(menu.base, "a menu entry cannot name this path");
			continue;
		}
		bool installed = is_installed(menu.programs);
		if (!installed)
			absent.push_back(menu.manager);
		update_files(home, menu, command, installed ? addons : none);
		if (remove)
			remove_empty_folders(menu.base, menu.relative);
	}
	bool thunar = is_installed({"thunar"});
	if (!thunar)
		absent.push_back("Thunar");
	if (remove || fits_in_menus(config))
		update_thunar(home, config, command, thunar ? addons : none);
	else
		report(config, "a menu entry cannot name this path");
	if (remove) {
		remove_empty_folders(config, "Thunar");
		remove_system_tool_links();
	}

	for (const auto& [word, entry] : outcomes)
		printf("%s %s\n", word.c_str(), visible_text(entry).c_str());
	if (!remove && addons.empty())
		printf("No add-on is installed in %s: no entries made. Install a "
		       "tool by starting it on its own and choosing \"Move\", or "
		       "install the typeclip package, then run tracker integrate "
		       "again.\n",
		       addon_folders_text().c_str());
	if (!remove && !addons.empty() && !absent.empty()) {
		std::string names;
		for (const std::string& name : absent)
			names += (names.empty() ? "" : ", ") + name;
		printf("No entries for %s: not installed (run tracker integrate "
		       "again after installing one).\n",
		       names.c_str());
	}
	if (!remove)
		report_file_manager_extensions();
	// Caja, Nemo, GNOME Files, Dolphin and PCManFM see the change at once;
	// Thunar reads its actions when it starts.
	if (thunarChanged && thunar)
		printf("Restart Thunar to see the change: thunar -q\n");
	return failures == 0 ? kExitOK : kExitFailed;
}
