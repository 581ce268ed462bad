// Tool-private API of the layer (not installed): another program run to its
// end, for the alert's dialog and the host's notification. The support kit
// owns every program the layer or the host starts and waits for.
#ifndef LIBBE_TOOL_RUN_PROGRAM_H
#define LIBBE_TOOL_RUN_PROGRAM_H

#include <string>
#include <vector>

namespace BPrivate
{

struct program_result {
	bool started = false; // false: it could not be started
	bool exited = false;  // it ended by itself, not by a signal or deadline
	int status = -1;      // its exit status, when it exited
	std::string out;      // what it printed on standard output
	std::string err;      // and on standard error
};

// Run argv (argv[0] a path, or a name looked up in PATH), each text one
// argument and never through a shell, with standard input from /dev/null
// and both outputs collected. Wait for it to end; past timeoutMilliseconds
// (none when negative) it is killed. Signals this process ignores are the
// program's own again.
program_result run_program(const std::vector<std::string>& argv,
                           int timeoutMilliseconds);

} // namespace BPrivate

#endif
