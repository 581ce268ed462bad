// Servers that the desktop tests start and stop themselves (a web server,
// an X server), and what the tests need around them.
#ifndef TYPECLIP_TEST_DESKTOP_BACKGROUND_H
#define TYPECLIP_TEST_DESKTOP_BACKGROUND_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "process.h"

// A child that runs beside the test in a process group of its own, with
// its output in a log file, until stop() or the end of the object (the
// test support's one runner).
class background_process : public child_process
{
public:
	// Start argv[0] (a path) with env added to the environment and the
	// names in unset taken out of it. False when it cannot be started.
	bool start(const std::vector<std::string>& argv, const std::string& log,
	           const std::vector<std::string>& env = {},
	           const std::vector<std::string>& unset = {})
	{
		process_options options;
		options.env = env;
		options.unset = unset;
		return child_process::start(argv, options, log);
	}
	// Wait up to seconds for the child to end: its exit status (128 + the
	// signal that ended it), or -1 when it still runs.
	int wait(int seconds)
	{
		return wait_for(seconds * 1000);
	}
};

// The path of program in PATH (or in the usual system folders), or empty.
std::string find_program(const std::string& name);

// A TCP port on 127.0.0.1 that nothing listens on right now.
int free_loopback_port();

// Wait until something accepts connections on 127.0.0.1:port.
bool wait_for_port(int port, int seconds);

#endif
