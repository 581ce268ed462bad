// A desktop session of the test's own: an X server, a session bus, a
// notification server (dunst) and a monitor that logs every call made on
// the bus, so that a test sees the notifications that reach the server.
#ifndef TYPECLIP_TEST_DESKTOP_SESSION_H
#define TYPECLIP_TEST_DESKTOP_SESSION_H

#include <string>
#include <vector>

#include "desktop/background.h"

class desktop_session
{
public:
	// Start what is asked for in folder (for the sockets and logs). Empty
	// when all started, else why not: a program missing or one that does
	// not come up.
	std::string start(const std::string& folder, bool notifications = true);

	// The environment a program of the session runs with.
	std::vector<std::string> env() const;

	// Wait until the bus log holds text; true when it did in time.
	bool wait_for_call(const std::string& text, int seconds = 20) const;
	// The bus log: every message seen on the bus, as dbus-monitor prints it.
	std::string calls() const;

	const std::string& display() const
	{
		return fDisplay;
	}

private:
	std::string fFolder;
	std::string fDisplay;
	std::string fBus;
	background_process fX;
	background_process fDaemon;
	background_process fMonitor;
	background_process fDunst;
};

// Whether the file at path exists and holds text.
bool file_holds(const std::string& path, const std::string& text);

#endif
