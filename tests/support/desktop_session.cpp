#include "desktop_session.h"

#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{

std::string log_text(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Checks about every 50 ms, 20 times a second, so 20 seconds mean 400 checks and then a final one
// after the last pause. Time spent inside check comes on top of that.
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
	return log_text(path).find(text) != std::string::npos;
}

std::string desktop_session::start(const std::string& folder,
                                   bool notifications)
{
	fFolder = folder;
	std::vector<std::string> programs = {"dbus-daemon", "dbus-monitor",
	                                     "dbus-send"};
	if (notifications)
		programs.push_back("dunst");
	for (const std::string& name : programs) {
		if (find_program(name).empty())
			return name + " is not installed (scripts/setup installs it)";
	}

	std::string problem = fX.start();
	if (!problem.empty())
		return problem;
	for (const char* made :
	     {"/home/.config", "/home/.local/share", "/home/.local/state",
	      "/home/.cache", "/runtime", "/tmp"})
		std::filesystem::create_directories(folder + made);
	chmod((folder + "/runtime").c_str(), 0700);

	// A bus of the session's own, with the system's services (the
	// accessibility bus, the file managers' settings) started on demand
	// with the session's environment; all but a notification server, which
	// runs only when asked for, and the document portal, which mounts a
	// file system in the runtime folder that outlives it (Debian 13's
	// zenity starts it).
	std::string services = folder + "/services";
	std::filesystem::create_directories(services);
	std::error_code none;
	for (const auto& entry : std::filesystem::directory_iterator(
	         "/usr/share/dbus-1/services", none)) {
		if (!file_holds(entry.path(), "Name=org.freedesktop.Notifications\n") &&
		    !file_holds(entry.path(),
		                "Name=org.freedesktop.portal.Documents\n"))
			std::filesystem::create_symlink(
			    entry.path(), services + "/" + entry.path().filename().string(),
			    none);
	}
	std::string socket = folder + "/bus";
	std::string config = folder + "/bus.conf";
	std::ofstream(config)
	    << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
	       "Configuration 1.0//EN\"\n"
	       " \"http://www.freedesktop.org/standards/dbus/1.0/"
	       "busconfig.dtd\">\n"
	       "<busconfig>\n"
	       "  <type>session</type>\n"
	       "  <listen>unix:path="
	    << socket
	    << "</listen>\n"
	       "  <servicedir>"
	    << services
	    << "</servicedir>\n"
	       "  <policy context=\"default\">\n"
	       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
	       "    <allow eavesdrop=\"true\"/>\n"
	       "    <allow own=\"*\"/>\n"
	       "  </policy>\n"
	       "</busconfig>\n";
	if (!fDaemon.start({find_program("dbus-daemon"), "--config-file=" + config,
	                    "--nofork", "--nopidfile", "--print-address=1"},
	                   folder + "/bus.log", env()))
		return "dbus-daemon does not start";
	if (!wait_for(20, [&] { return file_holds(folder + "/bus.log", "\n"); }))
		return "the session bus does not come up: " +
		       log_text(folder + "/bus.log");
	std::string printed = log_text(folder + "/bus.log");
	fBus = printed.substr(0, printed.find('\n'));
	if (fBus.rfind("unix:path=" + socket, 0) != 0)
		return "the session bus does not come up: " + printed;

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
		       log_text(folder + "/dunst.log");
	return "";
}

// TMPDIR: what the session's programs leave there when they are ended
// (Debian 13's Dolphin leaves folders) goes with the session's folder.
// GVFS_DISABLE_FUSE: gvfs, which a file manager's bus starts, would mount
// a file system in the runtime folder that outlives the session.
std::vector<std::string> desktop_session::env() const
{
	return {"DISPLAY=" + fX.display(),
	        "DBUS_SESSION_BUS_ADDRESS=" + fBus,
	        "HOME=" + home(),
	        "XDG_CONFIG_HOME=" + home() + "/.config",
	        "XDG_DATA_HOME=" + home() + "/.local/share",
	        "XDG_STATE_HOME=" + home() + "/.local/state",
	        "XDG_CACHE_HOME=" + home() + "/.cache",
	        "XDG_RUNTIME_DIR=" + fFolder + "/runtime",
	        "TMPDIR=" + fFolder + "/tmp",
	        "GVFS_DISABLE_FUSE=1"};
}

// Searches the log from its beginning each time, so text left by an earlier call matches at once.
bool desktop_session::wait_for_call(const std::string& text, int seconds) const
{
	std::string log = fFolder + "/calls.log";
	return wait_for(seconds, [&] { return file_holds(log, text); });
}

std::string desktop_session::calls() const
{
	return log_text(fFolder + "/calls.log");
}

size_t desktop_session::notification_count() const
{
	const std::string notify = "member=Notify\n";
	std::string log = calls();
	size_t count = 0;
	for (size_t at = log.find(notify); at != std::string::npos;
	     at = log.find(notify, at + 1))
		count++;
	return count;
}
