// What every menu entry of tracker integrate holds, whatever its file
// manager's format: the command it runs (this very tracker, "run --notify
// NAME", the selection as separate arguments, never as text for a shell),
// its label, icon and tooltip, the mark that tells it from the user's own
// files, and the quoting each format takes.
#ifndef TRACKER_MENU_ENTRY_H
#define TRACKER_MENU_ENTRY_H

#include <string>

// The mark every entry file carries, and its line in a script or a key
// file.
extern const char kEntryMark[];
extern const char kEntryMarkLine[];

// What an entry runs.
struct entry_command {
	std::string tracker;    // this executable's host path
	std::string bootVolume; // BE_BOOT_VOLUME to run with, or empty
	// The file managers whose installed extension shows the entries
	// itself, "caja;nemo;" (as extensions/type_menu.c reads them).
	std::string extensionManagers;
};

// The name of the one entry that runs no add-on but "undo --notify": it
// stands beside the tools' entries.
extern const char kUndoEntry[];

// The entry's label: what the tool does, with its name, such as
// "Copy type (Lodestrel)"; another add-on is named as it is.
std::string label_of(const std::string& name);
// A freedesktop icon name for the add-on.
std::string icon_of(const std::string& name);
std::string tooltip_of(const std::string& name);
// Where the add-on's entry stands in a menu: the tools in the order Copy,
// Cut, Paste, then any other add-on.
int menu_rank(const std::string& name);

// Text for sh in single quotes, which keep every byte as it is.
std::string shell_quoted(const std::string& text);
// One argument of an Exec line (desktop entry and GLib shell rules).
std::string exec_quoted(const std::string& text);
// A value of a desktop entry (or Nemo action) key: backslashes doubled.
std::string key_value(const std::string& text);
// Text for an XML element or attribute.
std::string xml_text(const std::string& text);

// The start of an Exec line: "[env BE_BOOT_VOLUME=...] sh -c LAUNCHER
// TRACKER ENTRY run --notify NAME" ("undo --notify" for kUndoEntry); entry is
// the entry's own file, named when the tracker is gone.
std::string exec_start(const entry_command& command, const std::string& entry,
                       const std::string& name);
// "sh -c LAUNCHER", which every command of an entry holds.
std::string launcher_call();

#endif
