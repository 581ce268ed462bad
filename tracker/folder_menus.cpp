/*
 * Brings one menu folder in line with the add-ons in two passes: marked files whose names are no
 * longer wanted go first, then each wanted file is compared and, where it differs, written. An
 * empty add-on list makes the first pass remove every marked file with the menu's affixes. One
 * file's failure is reported and the rest still run.
 */
#include "folder_menus.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "entry_files.h"
#include "status_text.h"
#include "user_folders.h"

namespace fs = std::filesystem;

namespace
{

bool has_affixes(const std::string& name, const file_menu& menu)
{
	// The size test comes first so that the subtraction below cannot wrap and the affixes cannot
	// overlap: "typeclip-" and ".desktop" need at least 9 + 8 = 17 characters.
	return name.size() >= menu.prefix.size() + menu.suffix.size() &&
	       name.compare(0, menu.prefix.size(), menu.prefix) == 0 &&
	       name.compare(name.size() - menu.suffix.size(), menu.suffix.size(),
	                    menu.suffix) == 0;
}

} // namespace

void update_files(const std::string& home, const file_menu& menu,
                  const entry_command& command,
                  const std::vector<std::string>& addons,
                  integrate_report* report)
{
	reached_folder folder;
	bool missing;
	std::string why;
	if (!folder.Reach(home, menu.base, menu.relative, !addons.empty(), &missing,
	                  &why)) {
		if (!missing)
			report->Fail(why);
		return; // no folder: nothing was made there
	}
	// wanted[i] is the file name for addons[i]; the writing loop below relies on the same order.
	std::vector<std::string> wanted;
	for (const std::string& name : addons)
		wanted.push_back(menu.prefix + (menu.labelled ? label_of(name) : name) +
		                 menu.suffix);

	std::error_code error;
	// Names are gathered first and unlinked after the walk, so the folder does not change while it
	// is listed.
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
			report->Fail(folder.shown() + "/" + name, errno_text(errno));
		else
			report->Note("removed", folder.shown() + "/" + name);
	}

	for (size_t i = 0; i < addons.size(); i++) {
		std::string shown = folder.shown() + "/" + wanted[i];
		std::string path = folder.file(wanted[i]);
		std::string text = menu.text(command, shown, addons[i]);
		struct stat st;
		// lstat, so that a link counts as existing, even a dangling one, and is refused below
		// rather than replaced.
		bool exists = lstat(path.c_str(), &st) == 0;
		if (exists && (!S_ISREG(st.st_mode) || !is_marked(path))) {
			report->Fail(shown, "not made by tracker integrate; left as it is");
			continue;
		}
		std::string old, why;
		mode_t mode;
		// mode is set only by a full read, so kRead is tested before it. The same text with
		// another mode, say 0644 where 0755 is asked, is written again.
		if (exists && read_plain_file(path, &old, &mode, &why) == kRead &&
		    old == text && mode == menu.mode) {
			report->Note("unchanged", shown);
			continue;
		}
		if (!write_whole(path, text, menu.mode))
			report->Fail(shown, errno_text(errno));
		else
			report->Note(exists ? "changed" : "made", shown);
	}
}
