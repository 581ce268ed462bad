#include "menu_formats.h"

// A key file that the extensions read (extensions/type_menu.c): the
// add-on (or undo), its label, tooltip and icon, the tracker to run and
// its boot volume, and the file managers whose extension shows it.
std::string extension_entry_text(const entry_command& command,
                                 const std::string&, const std::string& name)
{
	std::string text = std::string(kEntryMarkLine) + "[typeclip entry]\n" +
	                   "AddOn=" + key_value(name) + "\n" +
	                   "Name=" + key_value(label_of(name)) + "\n" +
	                   "Tooltip=" + key_value(tooltip_of(name)) + "\n" +
	                   "Icon=" + icon_of(name) + "\n" +
	                   "Tracker=" + key_value(command.tracker) + "\n";
	if (!command.bootVolume.empty())
		text += "BootVolume=" + key_value(command.bootVolume) + "\n";
	// The undo entry runs tracker undo, which takes no selection.
	if (name == kUndoEntry)
		text += "Command=undo\n";
	return text + "FileManagers=" + command.extensionManagers + "\n";
}
