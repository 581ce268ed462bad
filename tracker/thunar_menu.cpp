#include "thunar_menu.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "entry_files.h"
#include "status_text.h"
#include "thunar_actions.h"
#include "tool_support.h"
#include "user_folders.h"

namespace fs = std::filesystem;

namespace
{

const char kThunarIdPrefix[] = "typeclip-";
// The start of the mark of a uca.xml this command made (a comment line),
// and the mark in each action it made.
const char kThunarFileMark[] = "<!-- typeclip: made by tracker integrate";
const char kThunarActionMark[] = "typeclip: made by tracker integrate";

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
	if (!read_thunar_layout(text, kThunarActionMark, launcher_call(),
	                        kThunarIdPrefix, &layout, why))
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
                       reached_folder* target, std::string* io, bool* linked,
                       integrate_report* report)
{
	std::string shown = thunar.shown() + "/uca.xml";
	*io = thunar.file("uca.xml");
	*linked = false;
	struct stat st;
	if (lstat(io->c_str(), &st) != 0) {
		if (errno == ENOENT)
			return true;
		report->Fail(shown, std::string(errno_text(errno)) + "; left as it is");
		return false;
	}
	if (S_ISREG(st.st_mode))
		return true;
	if (!S_ISLNK(st.st_mode)) {
		report->Fail(shown, "not a plain file; left as it is");
		return false;
	}
	char buffer[PATH_MAX];
	ssize_t length = readlink(io->c_str(), buffer, sizeof buffer - 1);
	if (length <= 0) {
		report->Fail(shown, errno_text(errno));
		return false;
	}
	std::string to(buffer, (size_t)length);
	if (to[0] != '/')
		to = thunar.shown() + "/" + to;
	fs::path where = fs::path(to).lexically_normal();
	bool missing;
	std::string why;
	if (!target->Reach(home, where.parent_path(), "", false, &missing, &why)) {
		report->Fail(missing
		                 ? shown + ": a link into a folder that is missing; "
		                           "left as it is"
		                 : why);
		return false;
	}
	*io = target->file(where.filename());
	*linked = true;
	if (lstat(io->c_str(), &st) == 0 &&
	    (!S_ISREG(st.st_mode) || (st.st_uid != geteuid() && st.st_uid != 0) ||
	     (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
		report->Fail(shown,
		             "leads to " + where.string() +
		                 ", not a plain file of the caller's own that only "
		                 "they may write; left as it is");
		return false;
	}
	return true;
}

} // namespace

bool update_thunar(const std::string& home, const std::string& config,
                   const entry_command& command,
                   const std::vector<std::string>& addons,
                   integrate_report* report)
{
	reached_folder thunar;
	bool missing;
	std::string why;
	if (!thunar.Reach(home, config, "Thunar", !addons.empty(), &missing,
	                  &why)) {
		if (!missing)
			report->Fail(why);
		return false;
	}
	const std::string path = thunar.shown() + "/uca.xml";
	reached_folder target;
	std::string io;
	bool linked;
	if (!reach_thunar_file(home, thunar, &target, &io, &linked, report))
		return false;
	// Only a file read whole is ever replaced.
	std::string text;
	mode_t mode = 0644;
	read_result read = read_plain_file(io, &text, &mode, &why);
	if (read == kUnread) {
		report->Fail(path, "cannot be read (" + why + "); left as it is");
		return false;
	}
	bool exists = read == kRead;
	if (!exists)
		text = thunar_start_text();
	thunar_actions actions;
	if (!parse_thunar_actions(text, &actions, &why)) {
		report->Fail(path, why);
		return false;
	}
	std::string rest = actions.before + actions.after;
	bool unedited =
	    !linked && is_unedited_copy(rest, !actions.otherIds.empty());

	std::vector<std::pair<const char*, std::string>> told;
	bool changed = false;
	// A copy of the system's actions that nobody edited follows the
	// system's file: after an upgrade of it, the copy is made again.
	if (exists && unedited && !addons.empty() && rest != thunar_start_text()) {
		std::vector<std::pair<std::string, std::string>> ours = actions.ours;
		if (!parse_thunar_actions(thunar_start_text(), &actions, &why)) {
			report->Fail(path, why);
			return false;
		}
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
			report->Fail(path,
			             "the action " + id +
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
			report->Note(word, path + ": " + what);
		return changed;
	};
	if (!changed)
		return tell();

	// A file this command made, that nobody edited, goes whole with our
	// last action: the user had none.
	if (addons.empty() && exists && unedited) {
		if (unlink(io.c_str()) != 0) {
			report->Fail(path, errno_text(errno));
			return false;
		}
		return tell();
	}
	if (addons.empty() && !exists)
		return false;
	// The file keeps its mode.
	if (!write_whole(io, actions.before + added + actions.after, mode)) {
		report->Fail(path, errno_text(errno));
		return false;
	}
	return tell();
}
