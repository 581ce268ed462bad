#include "menu_entry.h"

#include <iterator>

const char kEntryMark[] = "typeclip: made by tracker integrate";
const char kUndoEntry[] = "undo";
const char kEntryMarkLine[] = "# typeclip: made by tracker integrate; "
                              "'tracker integrate --remove' deletes it.\n";

namespace
{

// What each known tool does, for its menu label and icon, in menu order.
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
    {kUndoEntry, "Undo type change", "edit-undo",
     "Give back the types the last cut or paste changed"},
};

const tool_words* words_of(const std::string& name)
{
	for (const tool_words& words : kTools) {
		if (name == words.name)
			return &words;
	}
	return NULL;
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

} // namespace

int menu_rank(const std::string& name)
{
	const tool_words* words = words_of(name);
	return words != NULL ? (int)(words - kTools) : (int)std::size(kTools);
}

// The entry's label: what the tool does, with its name, such as
// "Copy type (Lodestrel)"; another add-on is named as it is.
std::string label_of(const std::string& name)
{
	const tool_words* words = words_of(name);
	if (name == kUndoEntry)
		return words->action;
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

std::string exec_start(const entry_command& command, const std::string& entry,
                       const std::string& name)
{
	std::string start;
	if (!command.bootVolume.empty())
		start =
		    "env " + exec_quoted("BE_BOOT_VOLUME=" + command.bootVolume) + " ";
	return start + launcher_call() + " " + exec_quoted(command.tracker) + " " +
	       exec_quoted(entry) +
	       (name == kUndoEntry ? std::string(" undo --notify")
	                           : " run --notify " + exec_quoted(name));
}

std::string launcher_call()
{
	return "sh -c " + exec_quoted(kLauncher);
}
