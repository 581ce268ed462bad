/*
 * Puts a built deliverable into the scratch tree and runs it there, either through run_process
 * with the choice in the environment or on a pseudo-terminal where the answer is typed. The
 * terminal path forks, then polls the output pipe and the terminal together until the pipe closes,
 * and only then reaps the child.
 */
#include "standalone_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

extern char** environ;

const char kTrackerFolder[] = "boot/home/config/add-ons/Tracker";

std::string StandaloneTest::place(const std::string& name,
                                  const std::string& folder)
{
	std::string to = make_folder(folder) + "/" + name;
	fs::copy_file(bin_path(name), to, fs::copy_options::overwrite_existing);
	return to;
}

process_result StandaloneTest::start(const std::string& file,
                                     const std::string& choice,
                                     const std::vector<std::string>& env)
{
	process_options options;
	options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "BE_ALERT_CHOICE"};
	if (!choice.empty())
		options.env.push_back("BE_ALERT_CHOICE=" + choice);
	options.env.insert(options.env.end(), env.begin(), env.end());
	return run_process({file}, options);
}

process_result StandaloneTest::start_on_terminal(const std::string& file,
                                                 const std::string& answer,
                                                 std::string* terminal)
{
	process_result result;
	int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		return result;
	std::string slave = ptsname(master);
	int out[2];
	if (pipe2(out, O_CLOEXEC) != 0)
		return result;
	unsetenv("BE_ALERT_CHOICE");
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	pid_t pid = fork();
	if (pid == 0) {
		// A session of its own whose controlling terminal is the pty; the
		// trace goes to the pipe, as when a person redirects it.
		setsid();
		// After setsid the session has no terminal, so this open, without O_NOCTTY, makes the pty
		// the controlling one.
		int tty = open(slave.c_str(), O_RDWR);
		if (tty < 0)
			_exit(127);
		// dup2 clears close-on-exec, so these copies survive execl while the pipe's own
		// descriptors close.
		dup2(tty, 0);
		dup2(out[1], 1);
		int null = open("/dev/null", O_WRONLY);
		dup2(null, 2);
		execl(file.c_str(), file.c_str(), (char*)NULL);
		_exit(127);
	}
	// While the parent held a write end, the pipe would never report its end.
	close(out[1]);
	bool answered = false;
	bool outOpen = true;
	// At most 300 waits of 100 ms, so a silent child is given up after about 30 seconds.
	for (int rounds = 0; outOpen && rounds < 300; rounds++) {
		pollfd fds[2] = {{out[0], POLLIN, 0}, {master, POLLIN, 0}};
		poll(fds, 2, 100);
		char buffer[4096];
		if (fds[1].revents & POLLIN) {
			ssize_t got = read(master, buffer, sizeof buffer);
			if (got > 0)
				terminal->append(buffer, got);
		}
		// Searches all text so far, as the prompt may arrive split over reads.
		if (!answered && terminal->find("Choose 1-2: ") != std::string::npos) {
			std::string line = answer + "\n";
			if (write(master, line.data(), line.size()) > 0)
				answered = true;
		}
		// A closed pipe with nothing left may report POLLHUP alone; the read then returns 0 and
		// ends the loop.
		if (fds[0].revents & (POLLIN | POLLHUP)) {
			ssize_t got = read(out[0], buffer, sizeof buffer);
			if (got > 0)
				result.out.append(buffer, got);
			else
				outOpen = false;
		}
	}
	if (outOpen)
		kill(pid, SIGKILL);
	int status;
	waitpid(pid, &status, 0);
	// Whatever the terminal still holds.
	for (;;) {
		pollfd fd = {master, POLLIN, 0};
		char buffer[4096];
		if (poll(&fd, 1, 0) <= 0)
			break;
		ssize_t got = read(master, buffer, sizeof buffer);
		if (got <= 0)
			break;
		terminal->append(buffer, got);
	}
	close(out[0]);
	close(master);
	// Death by signal follows the shell's convention: SIGKILL (9) gives 137.
	result.status =
	    WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return result;
}
