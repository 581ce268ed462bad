#include "menu_formats.h"

// A file-manager action (the format PCManFM and PCManFM-Qt read): one
// profile for any selection of any type, without a tooltip (PCManFM
// labels the entry with it; without one the label is the name). Its command
// holds only the plural %F: a singular code (%d, the folder) before it would
// run the command once for each selected file. The folder is then the one it is
// started in.
std::string file_manager_action_text(const entry_command& command,
                                     const std::string& entry,
                                     const std::string& name)
{
	return std::string(kEntryMarkLine) + "[Desktop Entry]\n" + "Type=Action\n" +
	       "Name=" + key_value(label_of(name)) + "\n" +
	       "Icon=" + icon_of(name) + "\n" + "Profiles=typeclip;\n" + "\n" +
	       "[X-Action-Profile typeclip]\n" + "MimeTypes=all/all;\n" +
	       "Exec=" + key_value(exec_start(command, entry, name)) + " -- %F\n";
}
