#include "x_server.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "mount.h"

namespace
{

const char kSocketFolder[] = "/tmp/.X11-unix";

// The servers' socket folder, made once with its mode (1777) when missing.
// Servers that start at once would each try to make it, and all but one
// fail; here it is made under another name and moved into place, so it
// never shows without its mode.
void make_socket_folder()
{
	struct stat st;
	if (stat(kSocketFolder, &st) == 0)
		return;
	char made[] = "/tmp/.X11-unix-XXXXXX";
	if (mkdtemp(made) == NULL)
		return;
	if (chmod(made, 01777) != 0 ||
	    renameat2(AT_FDCWD, made, AT_FDCWD, kSocketFolder, RENAME_NOREPLACE) !=
	        0)
		rmdir(made);
}

} // namespace

std::string x_server::start()
{
	std::string xvfb = find_program("Xvfb");
	if (xvfb.empty())
		return "Xvfb is not installed (scripts/setup installs xvfb)";
	// Where it can, the server runs in a mount namespace of its own with a
	// /tmp of its own, so that its socket file and lock file never land in
	// the system's /tmp (nor stay there when it is killed); clients reach
	// it through its abstract socket, which Linux clients try first.
	// Elsewhere it uses the system's /tmp/.X11-unix.
	std::vector<std::string> argv;
	if (private_mount_namespace_failure().empty())
		argv = {find_program("unshare"),
		        "--mount",
		        "--propagation",
		        "private",
		        "/bin/sh",
		        "-c",
		        "mount -t tmpfs -o mode=1777 tmpfs /tmp && "
		        "mkdir -m 1777 /tmp/.X11-unix && exec \"$@\"",
		        "sh"};
	else
		make_socket_folder();
	process_options options;
	options.watched = true;
	// The server writes the display it took, then a line feed, to
	// -displayfd; its warnings go to standard error, kept apart. Without
	// -noreset the server resets when its last client leaves: a program
	// that connects at that moment (GNOME Files, as the accessibility
	// bus's launcher let go of the display) is dropped with "cannot open
	// display", and the root window's properties are gone.
	argv.insert(argv.end(), {xvfb, "-displayfd", "1", "-noreset", "-screen",
	                         "0", "1024x768x24", "-nolisten", "tcp"});
	if (!fServer.start(argv, options, "", true))
		return "Xvfb does not start";
	std::string line = fServer.read_line(30000);
	if (line.size() < 2 || line.back() != '\n' ||
	    line.find_first_not_of("0123456789") != line.size() - 1) {
		fServer.stop();
		return "Xvfb gives no display: " + line + fServer.errors();
	}
	fDisplay = std::string(":").append(line, 0, line.size() - 1);
	return "";
}

void x_server::stop()
{
	fServer.stop();
	fDisplay.clear();
}
