/*
 * Brings up a private X server, session bus, bus monitor and, on request, dunst, then lets a test
 * search what the monitor logged. The programs start in dependency order, and each wait looks for
 * evidence of readiness in a log, a socket or a bus reply before going on. The display and bus
 * address found on the way reach later programs through env(), and the log readers rely on the
 * folder that start stored.
 */
#include "desktop_session.h"

#include <sys/stat.h>
#include <time.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "process.h"

namespace
{

std::string read_whole(const std::string& path)
{
	// A file that cannot be opened reads as empty text, so callers can poll a log before its
	// program has created it.
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Checks about every 50 ms, so 20 seconds means 400 tries and a last one after the final pause.
// Time spent inside check is not counted, so a slow check lengthens the wait.
bool wait_for(int seconds, const std::function<bool()>& check)
{
	for (int waited = 0; waited < seconds * 20; waited++) {
		if (check())
			return true;
		struct timespec pause = {0, 50 * 1000 * 1000};
		nanosleep(&pause, NULL);
	}
	return check();
}

} // namespace

bool file_holds(const std::string& path, const std::string& text)
{
	return read_whole(path).find(text) != std::string::npos;
}

std::string desktop_session::start(const std::string& folder,
                                   bool notifications)
{
	fFolder = folder;
	std::vector<std::string> programs = {"Xvfb", "dbus-daemon", "dbus-monitor",
	                                     "dbus-send"};
	if (notifications)
		programs.push_back("dunst");
	for (const std::string& name : programs) {
		if (find_program(name).empty())
			return name + " is not installed (scripts/setup installs it)";
	}

	// The X server picks a free display itself and prints its number, on a
	// line of its own among its warnings.
	std::string xLog = folder + "/x.log";
	// Descriptor 1 is standard output, which goes to xLog, where the wait below looks for the
	// number.
	if (!fX.start({find_program("Xvfb"), "-displayfd", "1", "-screen", "0",
	               "1024x768x24", "-nolisten", "tcp"},
	              xLog))
		return "Xvfb does not start";
	if (!wait_for(20, [&] {
		    std::istringstream lines(read_whole(xLog));
		    std::string line;
		    while (std::getline(lines, line)) {
			    // getline reaches the end of input only on a line without its newline, so a
			    // half-written number is refused: "9" is passed over, while "99" and a newline
			    // gives ":99".
			    if (!line.empty() &&
			        line.find_first_not_of("0123456789") == std::string::npos &&
			        !lines.eof()) {
				    fDisplay = ":" + line;
				    return true;
			    }
		    }
		    return false;
	    }))
		return "Xvfb gives no display: " + read_whole(xLog);

	std::string socket = folder + "/bus";
	fBus = "unix:path=" + socket;
	if (!fDaemon.start({find_program("dbus-daemon"), "--session", "--nofork",
	                    "--nopidfile", "--address=" + fBus},
	                   folder + "/bus.log"))
		return "dbus-daemon does not start";
	if (!wait_for(20, [&] {
		    struct stat st;
		    return stat(socket.c_str(), &st) == 0;
	    }))
		return "the session bus does not come up";

	// The monitor logs every message; its own name on the bus shows that
	// it listens.
	std::string monitorLog = folder + "/calls.log";
	if (!fMonitor.start({find_program("dbus-monitor"), "--address", fBus},
	                    monitorLog, env()))
		return "dbus-monitor does not start";
	if (!wait_for(20, [&] { return file_holds(monitorLog, "NameAcquired"); }))
		return "dbus-monitor does not listen";

	if (!notifications)
		return "";
	if (!fDunst.start({find_program("dunst")}, folder + "/dunst.log", env()))
		return "dunst does not start";
	// A started dunst may not have claimed its name yet, so the bus itself is asked on each try.
	bool owned = wait_for(20, [&] {
		process_options options;
		options.env = env();
		process_result r = run_process(
		    {find_program("dbus-send"), "--session", "--print-reply",
		     "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
		     "org.freedesktop.DBus.NameHasOwner",
		     "string:org.freedesktop.Notifications"},
		    options);
		return r.out.find("boolean true") != std::string::npos;
	});
	if (!owned)
		return "dunst does not take the notification service: " +
		       read_whole(folder + "/dunst.log");
	return "";
}

std::vector<std::string> desktop_session::env() const
{
	return {"DISPLAY=" + fDisplay, "DBUS_SESSION_BUS_ADDRESS=" + fBus,
	        "XDG_RUNTIME_DIR=" + fFolder};
}

// The search covers the whole log since the session began, so text from an earlier call matches at
// once.
bool desktop_session::wait_for_call(const std::string& text, int seconds) const
{
	std::string log = fFolder + "/calls.log";
	return wait_for(seconds, [&] { return file_holds(log, text); });
}

std::string desktop_session::calls() const
{
	return read_whole(fFolder + "/calls.log");
}
