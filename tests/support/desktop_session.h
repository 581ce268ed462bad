// A desktop session of the test's own in a scratch folder: an X server, a
// session bus, a notification server (dunst) and a monitor that logs every
// call made on the bus, so that a test sees the notifications that reach
// the server. Every program of the session, and every service the bus
// starts, gets the session's own HOME and XDG_* folders, so that nothing is
// written outside the folder; all of it ends with the test (the watchdog).
#ifndef TYPECLIP_TEST_DESKTOP_SESSION_H
#define TYPECLIP_TEST_DESKTOP_SESSION_H

#include <string>
#include <vector>

#include "process.h"
#include "x_server.h"

class desktop_session
{
public:
	// Start what is asked for in folder (for the sockets, logs and the
	// session's home). Empty when all started, else why not: a program
	// missing or one that does not come up.
	std::string start(const std::string& folder, bool notifications = true);

	// The environment a program of the session runs with.
	std::vector<std::string> env() const;

	// Wait until the bus log holds text; true when it did in time.
	bool wait_for_call(const std::string& text, int seconds = 20) const;
	// The bus log: every message seen on the bus, as dbus-monitor prints it.
	std::string calls() const;
	// How many notifications reached the server.
	size_t notification_count() const;

	const std::string& display() const
	{
		return fX.display();
	}
	// The session user's home folder.
	std::string home() const
	{
		return fFolder + "/home";
	}

private:
	std::string fFolder;
	std::string fBus;
	x_server fX;
	background_process fDaemon;
	background_process fMonitor;
	background_process fDunst;
};

// Whether the file at path exists and holds text.
bool file_holds(const std::string& path, const std::string& text);

#endif
