#include "menu_formats.h"

std::string nemo_action_text(const entry_command& command,
                             const std::string& entry, const std::string& name)
{
	// Folders may be among the selection: the tools skip them.
	return std::string(kEntryMarkLine) + "[Nemo Action]\n" + "Active=true\n" +
	       "Name=" + key_value(label_of(name)) + "\n" +
	       "Comment=" + key_value(tooltip_of(name)) + "\n" +
	       "Icon-Name=" + icon_of(name) + "\n" +
	       "Exec=" + key_value(exec_start(command, entry, name)) +
	       " --folder %P -- %F\n" + "Selection=notnone\n" + "Extensions=any;\n";
}
