#include "menu_formats.h"

// Dolphin starts a service menu's command in the folder of the first
// selected file, which the host takes as the folder when none is given.
std::string dolphin_menu_text(const entry_command& command,
                              const std::string& entry, const std::string& name)
{
	return std::string(kEntryMarkLine) + "[Desktop Entry]\n" +
	       "Type=Service\n" + "MimeType=all/all;\n" +
	       "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n" +
	       "Actions=typeclipRun;\n" + "\n" + "[Desktop Action typeclipRun]\n" +
	       "Name=" + key_value(label_of(name)) + "\n" +
	       "Icon=" + icon_of(name) + "\n" +
	       "Exec=" + key_value(exec_start(command, entry, name)) + " -- %F\n";
}
