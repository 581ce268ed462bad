// An X server of the test's own (Xvfb), the one way a test starts one: it
// picks a free display itself, and it and all it started end with the test,
// passes or fails, even when the test process is killed (the watchdog).
// As root it has a /tmp of its own (a mount namespace), so its socket and
// lock files never reach the system's.
#ifndef TYPECLIP_TEST_X_SERVER_H
#define TYPECLIP_TEST_X_SERVER_H

#include <string>

#include "process.h"

class x_server
{
public:
	// Start the server. Empty when it runs, else why not: Xvfb missing, or
	// what it said before it gave up.
	std::string start();
	// ":N", once started.
	const std::string& display() const
	{
		return fDisplay;
	}
	void stop();

private:
	child_process fServer;
	std::string fDisplay;
};

#endif
