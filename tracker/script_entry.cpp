/*
 * Builds a shell script that checks that the tracker program is still there and then hands it the
 * selected names.
 */
#include "menu_formats.h"

// A script for the file managers that run scripts (GNOME Files, Caja): they
// start it in the window's folder with the selected names as arguments.
std::string script_text(const entry_command& command, const std::string&,
                        const std::string& name)
{
	std::string text = "#!/bin/sh\n";
	text += kEntryMarkLine;
	text += "# Runs the Tracker add-on " + name +
	        " on the selected files; the window's folder is the current one.\n"
	        "# The tools' trace goes nowhere; the notification tells the "
	        "outcome.\n";
	// With no boot volume the lines are left out, and the script keeps any BE_BOOT_VOLUME it
	// inherits.
	if (!command.bootVolume.empty())
		text += "BE_BOOT_VOLUME=" + shell_quoted(command.bootVolume) +
		        "\nexport BE_BOOT_VOLUME\n";
	text += "tracker=" + shell_quoted(command.tracker) + "\n";
	// The echo runs only if notify-send fails or is not installed; 127 is the shell's own status
	// for a command not found.
	text += std::string("if [ ! -x \"$tracker\" ]; then\n"
	                    "\tnotify-send --app-name=typeclip "
	                    "--icon=dialog-warning -- \"typeclip cannot run\" "
	                    "\"$tracker is gone: install typeclip again and run "
	                    "tracker integrate, or delete $0\" 2>/dev/null ||\n"
	                    "\t\techo \"tracker: $tracker: gone; install typeclip "
	                    "again and run tracker integrate, or delete $0\" >&2\n"
	                    "\texit 127\n"
	                    "fi\n");
	// exec makes tracker's exit status the script's own, and "$@" passes each name as one
	// argument, spaces included.
	text += "exec \"$tracker\" " +
	        (name == kUndoEntry ? std::string("undo --notify")
	                            : "run --notify " + shell_quoted(name)) +
	        " --folder . -- \"$@\" >/dev/null\n";
	return text;
}
