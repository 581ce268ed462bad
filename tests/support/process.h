// Running programs as child processes for tests that go through the real
// executables: to the end with everything they print captured, or in the
// background beside the test. Every child runs in a session and process
// group of its own, so that a timeout or a stop ends everything it started.
#ifndef TYPECLIP_TEST_PROCESS_H
#define TYPECLIP_TEST_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

struct process_result {
	std::string out; // everything on standard output
	std::string err; // everything on standard error
	int status = -1; // exit status, or 128 + the signal that ended it
};

struct process_options {
	std::vector<std::string> env;   // "NAME=VALUE" added to (or replacing in)
	                                // the environment
	std::vector<std::string> unset; // names removed from the environment
	std::string input;              // written to standard input, then closed
	std::string cwd;                // working folder; empty: the current one
	int timeout_seconds = 60; // the child's group is killed after this long
	// Run under the watchdog: the child and everything it starts, even in
	// sessions of their own, end when the test process ends, killed or not
	// (pid() is then the watchdog's). run_process always does.
	bool watched = false;
};

// Run argv[0] (a path) with the arguments argv[1...] to its end, under the
// watchdog.
process_result run_process(const std::vector<std::string>& argv,
                           const process_options& options = {});

// The path of a program in the build's bin folder.
std::string bin_path(const std::string& name);

// Run build/bin/tracker with args.
process_result run_tracker(const std::vector<std::string>& args,
                           const process_options& options = {});

// Check what a tracker run tells of its outcome: exit 0 for a run that did
// its job or 1 for one that failed, and at most one line, "tracker: ...",
// on standard error.
void expect_run_outcome(const process_result& result);

// "LD_PRELOAD=library", with the sanitizer's runtime before it in a
// sanitized build (the runtime must be the first library loaded).
std::string preload_setting(const std::string& library);
// A path of library that LD_PRELOAD can hold: the path itself, or, when
// it has a space or a colon (a clone in such a folder), a link to it.
std::string preloadable(const std::string& library);

// Leave this process no descriptor to open: its limit becomes its lowest
// free descriptor, whatever it inherited above that. False when the limit
// cannot be set. Called in a child that the test forked.
bool leave_no_descriptor();

// A program running beside the test in a session and process group of its
// own. Its standard input is a pipe (close_input() ends it); its standard
// output a pipe that read_line() reads, or with a log file both standard
// output and standard error go there. Ending the object ends the group.
class child_process
{
public:
	child_process() = default;
	child_process(const child_process&) = delete;
	child_process& operator=(const child_process&) = delete;
	~child_process();

	// Start argv[0] (a path) with the environment and folder of options
	// (its input and timeout are not used here). With log, standard output
	// and standard error are appended to that file; else standard output
	// is a pipe (capture_errors: standard error too, kept apart) and
	// standard error is the test's own. False when it cannot be started.
	bool start(const std::vector<std::string>& argv,
	           const process_options& options = {}, const std::string& log = "",
	           bool capture_errors = false);

	// The program's pid (under the watchdog, the watchdog's child's).
	pid_t pid();
	// Whether the child has not ended yet (reaping it when it has).
	bool running();
	// Read standard output up to and including the next line feed; "" when
	// it ends or timeout_ms passes first.
	std::string read_line(int timeout_ms = 10000);
	// Write to its standard input; false when the pipe is closed.
	bool write_input(const std::string& bytes);
	void close_input();
	// Send signal to the child's whole process group.
	void signal_group(int signal);
	// Wait up to timeout_ms for the child to end, reading its output
	// meanwhile (so it never blocks on a full pipe): its exit status (128 +
	// the signal that ended it), or -1 when it still runs.
	int wait_for(int timeout_ms);
	// End the group: SIGTERM, then SIGKILL after grace_ms; reaps the child.
	void stop(int grace_ms = 5000);

	// Everything it printed on standard output that read_line has not
	// returned, and on standard error when captured.
	const std::string& output() const
	{
		return fOutput;
	}
	const std::string& errors() const
	{
		return fErrors;
	}

private:
	friend process_result run_process(const std::vector<std::string>&,
	                                  const process_options&);

	// Read and write what can be within timeout_ms; false when nothing
	// could.
	bool _Read(int timeout_ms);
	int _Reaped(int wstatus);

	pid_t fPid = -1;
	bool fReaped = false;
	int fStatus = -1;
	int fInput = -1;
	int fOut = -1;
	int fErr = -1;
	int fLifeline = -1; // the watchdog's: it ends the child when closed
	// run_process's: the watchdog leaves what the child left once it ended.
	bool fLeaveWhenDone = false;
	pid_t fProgram = -1;  // under the watchdog: the program, once known
	std::string fPending; // input, of which fWritten bytes are written
	size_t fWritten = 0;
	bool fCloseWhenWritten = false;
	std::string fOutput;
	std::string fErrors;
};

// A server or a desktop program beside the test, under the watchdog, with
// its output in a log file, until stop() or the end of the object.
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
		options.watched = true;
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

#endif
