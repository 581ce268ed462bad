/*
 * Spawns programs with posix_spawn and moves their bytes through pipes with one poll round, _Read,
 * which read_line, write_input, wait_for and run_process all repeat until their own condition
 * holds. A descriptor field of -1 means closed or absent, and the loops end by testing for it.
 * fPid is both the spawned process and its group id; once _Reaped has recorded the status, stop
 * and signal_group send nothing more. The remaining functions build on this or stand alone: they
 * look up programs, prepare library preloading, check a run's outcome and lower the descriptor
 * limit.
 */
#include "process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

extern char** environ;

namespace
{

// Removals come before additions, so a name in both unset and env ends up set. The map keeps one
// value for a name, the last one written, and an env entry without '=' becomes a variable with an
// empty value.
std::vector<std::string> merged_environment(const process_options& options)
{
	std::map<std::string, std::string> vars;
	for (char** e = environ; *e != nullptr; e++) {
		std::string entry(*e);
		size_t eq = entry.find('=');
		if (eq != std::string::npos)
			vars[entry.substr(0, eq)] = entry.substr(eq + 1);
	}
	for (const std::string& name : options.unset)
		vars.erase(name);
	for (const std::string& entry : options.env) {
		size_t eq = entry.find('=');
		vars[entry.substr(0, eq)] =
		    eq == std::string::npos ? "" : entry.substr(eq + 1);
	}
	std::vector<std::string> result;
	for (const auto& [name, value] : vars)
		result.push_back(name + "=" + value);
	return result;
}

// The result borrows the strings' own buffers: strings must outlive it and stay unchanged while it
// is in use. The closing null is how posix_spawn finds the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
	std::vector<char*> result;
	for (std::string& s : strings)
		result.push_back(s.data());
	result.push_back(nullptr);
	return result;
}

long milliseconds_since(const timespec& start)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	// The nanosecond part may be negative and the sum still holds: from 1.9 s to 2.1 s gives 1000
	// - 800 = 200.
	return (now.tv_sec - start.tv_sec) * 1000 +
	       (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Setting the field to -1 makes a second call harmless, so stop() and the destructor can both
// close the lifeline.
void close_fd(int& fd)
{
	if (fd >= 0)
		close(fd);
	fd = -1;
}

} // namespace

child_process::~child_process()
{
	// The pipes close only after stop(), because its wait still reads from them. This can take the
	// whole default grace period.
	stop();
	close_fd(fInput);
	close_fd(fOut);
	close_fd(fErr);
	close_fd(fLifeline);
}

bool child_process::start(const std::vector<std::string>& argv,
                          const process_options& options,
                          const std::string& log, bool capture_errors)
{
	int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (log.empty()) {
		if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
		    (capture_errors && pipe2(err, O_CLOEXEC) != 0))
			throw std::runtime_error("pipe failed");
		// dup2 leaves the copy open across exec, while the O_CLOEXEC originals vanish there. So
		// the child keeps just its standard descriptors, and no other program started here holds a
		// write end that would delay the end of the output.
		posix_spawn_file_actions_adddup2(&actions, in[0], 0);
		posix_spawn_file_actions_adddup2(&actions, out[1], 1);
		if (capture_errors)
			posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	} else {
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
		                                 O_WRONLY | O_CREAT | O_APPEND, 0644);
		// Both outputs share one open file, so their text lands in the order it was written.
		posix_spawn_file_actions_adddup2(&actions, 1, 2);
	}
	// The actions run in the order they were added: a relative log path is opened from the test's
	// folder, before this change of folder.
	if (!options.cwd.empty())
		posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
	// The watchdog's lifeline on descriptor 3: only this process holds the
	// write end, so it closes when this process ends, however it ends.
	int lifeline[2] = {-1, -1};
	std::vector<std::string> args = argv;
	if (options.watched) {
		if (pipe2(lifeline, O_CLOEXEC) != 0)
			throw std::runtime_error("pipe failed");
		posix_spawn_file_actions_adddup2(&actions, lifeline[0], 3);
		// Each insertion goes to the front, so the option is added first to end up second:
		// {"/bin/a", "x"} becomes watchdog, --leave-when-done, /bin/a, x.
		if (fLeaveWhenDone)
			args.insert(args.begin(), "--leave-when-done");
		args.insert(args.begin(), TYPECLIP_WATCHDOG);
	}
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// A new session, and so a process group whose id is the child's pid:
	// no controlling terminal, as under CI, and one kill ends it all.
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

	std::vector<std::string> env = merged_environment(options);
	std::vector<char*> argp = pointers(args);
	std::vector<char*> envp = pointers(env);
	int failed = posix_spawn(&fPid, argp[0], &actions, &attributes, argp.data(),
	                         envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	// The child's ends must be closed here too. While this process held out[1] itself, reading
	// fOut would never reach the end.
	close_fd(in[0]);
	close_fd(out[1]);
	close_fd(err[1]);
	close_fd(lifeline[0]);
	fLifeline = lifeline[1];
	fInput = in[1];
	fOut = out[0];
	fErr = err[0];
	// posix_spawn returns its error instead of setting errno. It is stored last, after the closes
	// that could change errno, because run_process prints it.
	if (failed != 0) {
		fPid = -1;
		close_fd(fInput);
		close_fd(fOut);
		close_fd(fErr);
		close_fd(fLifeline);
		errno = failed;
		return false;
	}
	// A child that stops reading must not end the test.
	signal(SIGPIPE, SIG_IGN);
	// Without this, a large write could block here while the child blocks on its own full output
	// pipe, and neither would go on. It touches only this end; the child's standard input still
	// blocks as usual.
	if (fInput >= 0)
		fcntl(fInput, F_SETFL, O_NONBLOCK);
	return true;
}

pid_t child_process::pid()
{
	// No lifeline means no watchdog, so fPid is the program itself. A program found once is
	// remembered, even after stop() has closed the lifeline.
	if (fLifeline < 0 || fProgram > 0 || fPid < 0)
		return fProgram > 0 ? fProgram : fPid;
	// The watchdog's first child is the program; it forks it at once.
	std::string children = "/proc/" + std::to_string(fPid) + "/task/" +
	                       std::to_string(fPid) + "/children";
	// Up to 400 tries 5 ms apart, about two seconds. If no child shows up, the caller gets the
	// watchdog's pid.
	for (int i = 0; i < 400 && fProgram <= 0; i++) {
		std::ifstream list(children);
		if (!(list >> fProgram))
			usleep(5000);
	}
	return fProgram > 0 ? fProgram : fPid;
}

bool child_process::_Read(int timeout_ms)
{
	// One round of poll, with at most one read or write on each ready descriptor. An end of file
	// counts as progress and returns true, so callers must look at fOut and fErr as well. With
	// nothing to poll it sleeps for timeout_ms and returns false.
	pollfd fds[3];
	int n = 0;
	if (fOut >= 0)
		fds[n++] = {fOut, POLLIN, 0};
	if (fErr >= 0)
		fds[n++] = {fErr, POLLIN, 0};
	// Polled only while bytes are pending: a pipe with room is always writable, and poll would
	// return at once each time.
	if (fInput >= 0 && fWritten < fPending.size())
		fds[n++] = {fInput, POLLOUT, 0};
	if (poll(fds, n, timeout_ms) <= 0)
		return false;
	for (int i = 0; i < n; i++) {
		if (fds[i].revents == 0)
			continue;
		if (fds[i].fd == fInput) {
			ssize_t w = write(fInput, fPending.data() + fWritten,
			                  fPending.size() - fWritten);
			if (w > 0)
				fWritten += w;
			// A failed write, such as EPIPE from a child that no longer reads, gives up the rest
			// of the input. Otherwise the close that close_input() put off happens here, after the
			// last byte.
			if (w < 0 || (fCloseWhenWritten && fWritten == fPending.size()))
				close_fd(fInput);
			continue;
		}
		char buffer[65536];
		ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
		bool is_out = fds[i].fd == fOut;
		// 0 is the end of the output; an error is treated the same way.
		if (r <= 0) {
			close_fd(is_out ? fOut : fErr);
			continue;
		}
		(is_out ? fOutput : fErrors).append(buffer, r);
	}
	return true;
}

int child_process::_Reaped(int wstatus)
{
	fReaped = true;
	// A child ended by SIGKILL (9) gives 137.
	fStatus =
	    WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
	return fStatus;
}

bool child_process::running()
{
	if (fPid < 0)
		return false;
	if (fReaped)
		return false;
	int wstatus;
	// With WNOHANG, waitpid gives 0 while the child runs. This does not read the pipes, so a child
	// blocked on a full one stays blocked until read_line or wait_for drains it.
	if (waitpid(fPid, &wstatus, WNOHANG) == fPid) {
		_Reaped(wstatus);
		return false;
	}
	return true;
}

std::string child_process::read_line(int timeout_ms)
{
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (;;) {
		// The buffer is searched before the clock or the pipe is looked at, so lines already read
		// are returned even after the output ended. For "a\nb" the calls give "a\n" and then "",
		// with "b" left for output().
		size_t end = fOutput.find('\n');
		if (end != std::string::npos) {
			std::string line = fOutput.substr(0, end + 1);
			fOutput.erase(0, end + 1);
			return line;
		}
		long spent = milliseconds_since(start);
		if (fOut < 0 || spent >= timeout_ms)
			return "";
		_Read(timeout_ms - spent);
	}
}

bool child_process::write_input(const std::string& bytes)
{
	if (fInput < 0)
		return false;
	// True means queued, not delivered: the loop sends what the pipe takes now, and later _Read
	// rounds send the rest.
	fPending.append(bytes);
	while (fInput >= 0 && fWritten < fPending.size() && _Read(0)) {
	}
	return true;
}

void child_process::close_input()
{
	if (fWritten < fPending.size())
		fCloseWhenWritten = true; // once the rest is written
	else
		close_fd(fInput);
}

void child_process::signal_group(int signal)
{
	// The negative pid addresses the group. The guard matters: with fPid at -1 the call would go
	// to process 1, and after reaping the number may belong to someone else.
	if (fPid > 0 && !fReaped)
		kill(-fPid, signal);
}

int child_process::wait_for(int timeout_ms)
{
	if (fPid < 0)
		return -1;
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	while (!fReaped) {
		int wstatus;
		if (waitpid(fPid, &wstatus, WNOHANG) == fPid) {
			_Reaped(wstatus);
			break;
		}
		long spent = milliseconds_since(start);
		if (spent >= timeout_ms)
			return -1;
		// Slices of at most 20 ms, so the child's end is noticed soon even when it prints nothing.
		if (!_Read(std::min(20L, timeout_ms - spent)))
			usleep(5000);
	}
	// What it printed before it ended.
	while ((fOut >= 0 || fErr >= 0) && _Read(0)) {
	}
	return fStatus;
}

void child_process::stop(int grace_ms)
{
	if (fPid < 0 || fReaped)
		return;
	kill(-fPid, SIGTERM);
	close_fd(fLifeline);
	if (wait_for(grace_ms) >= 0)
		return;
	// SIGKILL cannot be caught, so the wait below needs no time limit.
	kill(-fPid, SIGKILL);
	int wstatus;
	if (waitpid(fPid, &wstatus, 0) == fPid)
		_Reaped(wstatus);
}

std::string find_program(const std::string& name)
{
	std::string folders = getenv("PATH") != NULL ? getenv("PATH") : "";
	folders += ":/usr/sbin:/usr/bin:/sbin:/bin";
	size_t start = 0;
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string candidate = folders.substr(start, end - start) + "/" + name;
		// An empty entry in PATH is skipped, not taken as the current folder.
		if (end > start && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::string();
}

process_result run_process(const std::vector<std::string>& argv,
                           const process_options& options)
{
	// Under the watchdog: what it starts ends with the test even when the
	// test process is killed before the run ends. What the program leaves
	// once it has ended is left, so that a test sees it.
	process_options watched = options;
	watched.watched = true;
	child_process child;
	// Must be set before start(), which turns it into the watchdog's option.
	child.fLeaveWhenDone = true;
	if (!child.start(argv, watched, "", true))
		throw std::runtime_error("cannot start " + argv[0] + ": " +
		                         strerror(errno));
	child.write_input(options.input);
	// Input that did not fit into the pipe is still pending; the loop below writes it and then
	// closes the pipe.
	child.close_input();
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	bool killed = false;
	// Until both outputs end: the child and whatever it left behind in its
	// group have finished with them.
	while (child.fOut >= 0 || child.fErr >= 0) {
		child._Read(200);
		if (!killed &&
		    milliseconds_since(start) > options.timeout_seconds * 1000L) {
			// Sent once; the loop goes on until the outputs end. The status is then 137, unless
			// the child had already ended.
			kill(-child.fPid, SIGKILL);
			killed = true;
		}
	}
	int wstatus;
	waitpid(child.fPid, &wstatus, 0);
	process_result result;
	// Also marks the child as reaped, so its destructor signals nobody.
	result.status = child._Reaped(wstatus);
	result.out = std::move(child.fOutput);
	result.err = std::move(child.fErrors);
#ifdef TYPECLIP_SANITIZED
	// A sanitizer's report from any program a test runs fails the test,
	// whatever the test expects of that program's standard error.
	for (const char* mark : {"runtime error:", "ERROR: AddressSanitizer",
	                         "ERROR: LeakSanitizer"}) {
		if (result.err.find(mark) != std::string::npos) {
			ADD_FAILURE() << argv[0] << ": a sanitizer's report:\n"
			              << result.err;
			break;
		}
	}
#endif
	return result;
}

std::string bin_path(const std::string& name)
{
	return std::string(TYPECLIP_BIN_DIR) + "/" + name;
}

process_result run_tracker(const std::vector<std::string>& args,
                           const process_options& options)
{
	std::vector<std::string> argv{bin_path("tracker")};
	argv.insert(argv.end(), args.begin(), args.end());
	return run_process(argv, options);
}

namespace
{

// The loader splits LD_PRELOAD at spaces and colons, so a library in a
// clone whose path holds one is preloaded through a link of the same name
// in a folder without them, made once a process (in TMPDIR when its path
// has none, else /tmp) and removed when the process ends.
class preload_links
{
public:
	std::string link_to(const std::string& library)
	{
		// A path with nothing to split at is returned as it is, and so is one for which the folder
		// or link cannot be made. "/home/a b/libx.so" becomes libx.so in the new folder.
		if (library.find_first_of(" :\t\n") == std::string::npos)
			return library;
		if (fFolder.empty()) {
			const char* tmp = getenv("TMPDIR");
			std::string base =
			    tmp != NULL && *tmp == '/' && strpbrk(tmp, " :\t\n") == NULL
			        ? tmp
			        : "/tmp";
			std::string pattern = base + "/typeclip-preload-XXXXXX";
			if (mkdtemp(pattern.data()) == NULL)
				return library;
			chmod(pattern.c_str(), 0755); // for a test's other user too
			fFolder = pattern;
		}
		std::string link =
		    fFolder + "/" + library.substr(library.rfind('/') + 1);
		// EEXIST is the usual case when the same library is asked for again.
		if (symlink(library.c_str(), link.c_str()) != 0 && errno != EEXIST)
			return library;
		return link;
	}
	~preload_links()
	{
		if (fFolder.empty())
			return;
		std::error_code ignored;
		// remove_all deletes the links, not the libraries they point to.
		std::filesystem::remove_all(fFolder, ignored);
	}

private:
	std::string fFolder;
};

} // namespace

std::string preloadable(const std::string& library)
{
	static preload_links links;
	return links.link_to(library);
}

std::string preload_setting(const std::string& library)
{
#ifdef TYPECLIP_SANITIZER_RUNTIME
	return "LD_PRELOAD=" TYPECLIP_SANITIZER_RUNTIME ":" + preloadable(library);
#else
	return "LD_PRELOAD=" + preloadable(library);
#endif
}

void expect_run_outcome(const process_result& result)
{
	EXPECT_TRUE(result.status == 0 || result.status == 1) << result.err;
	// The first line feed must also be the last character: in "tracker: x\n", 11 characters long,
	// it is at index 10.
	EXPECT_TRUE(result.err.empty() ||
	            (result.err.rfind("tracker: ", 0) == 0 &&
	             result.err.find('\n') == result.err.size() - 1))
	    << result.err;
}

bool leave_no_descriptor()
{
	// dup returns the lowest free number. It fails when 0 itself is closed, and then open takes 0.
	int lowest = dup(0);
	if (lowest < 0)
		lowest = open("/dev/null", O_RDONLY);
	if (lowest < 0)
		return false;
	close(lowest);
	// The limit is one above the highest number that may be opened: with 0 to 2 in use, a limit of
	// 3 refuses the next one. Descriptors already open stay usable.
	struct rlimit limit = {(rlim_t)lowest, (rlim_t)lowest};
	return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
