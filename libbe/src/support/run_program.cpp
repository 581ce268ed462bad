/*
 * Runs a program to its end or to a deadline and hands back what it wrote to its two outputs and
 * how it ended. run_program makes one pipe per output, spawns the child with its input from
 * /dev/null, lets collect drain both pipes, then waits for the child. One deadline on the
 * monotonic clock bounds both the reading and the waiting; -1 stands for none. The result fills in
 * step by step, so an early return leaves the later fields as they were initialised.
 */
#include "run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace BPrivate
{

namespace
{

long long now_milliseconds()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Read both outputs until they close or the deadline passes.
void collect(int out, int err, program_result* result, long long deadline)
{
	// Both pipes are polled together: reading one to its end first could block for ever, with the
	// child stuck on the other's full pipe.
	pollfd streams[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
	while (streams[0].fd >= 0 || streams[1].fd >= 0) {
		int wait = -1;
		if (deadline >= 0) {
			long long left = deadline - now_milliseconds();
			if (left <= 0)
				break;
			wait = (int)left;
		}
		int ready = poll(streams, 2, wait);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0)
			break;
		for (pollfd& stream : streams) {
			if (stream.fd < 0 || stream.revents == 0)
				continue;
			char buffer[512];
			ssize_t got = read(stream.fd, buffer, sizeof buffer);
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0) {
				close(stream.fd);
				// poll skips a negative descriptor, so the other stream goes on alone, and the
				// loop ends once both are -1.
				stream.fd = -1;
				continue;
			}
			(&stream == &streams[0] ? result->out : result->err)
			    .append(buffer, got);
		}
	}
	for (pollfd& stream : streams) {
		if (stream.fd >= 0)
			close(stream.fd);
	}
}

} // namespace

program_result run_program(const std::vector<std::string>& args,
                           int timeoutMilliseconds)
{
	program_result result;
	long long deadline =
	    timeoutMilliseconds < 0 ? -1 : now_milliseconds() + timeoutMilliseconds;
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(NULL);

	int output[2], errors[2];
	if (pipe2(output, O_CLOEXEC) != 0)
		return result;
	if (pipe2(errors, O_CLOEXEC) != 0) {
		close(output[0]);
		close(output[1]);
		return result;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, output[1], 1);
	posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
	// A closed pipe the caller ignores (SIGPIPE) ends the program as usual.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
	pid_t pid;
	int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes,
	                           argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	// The parent's write ends must go before collect, or the pipes would never report end of file.
	close(output[1]);
	close(errors[1]);
	if (spawned != 0) {
		close(output[0]);
		close(errors[0]);
		return result;
	}
	result.started = true;

	collect(output[0], errors[0], &result, deadline);
	// With a deadline it is looked at every few milliseconds, so that one
	// that closed its outputs and goes on is still stopped in time.
	int status;
	int flags = deadline >= 0 ? WNOHANG : 0;
	for (;;) {
		pid_t done = waitpid(pid, &status, flags);
		if (done == pid)
			break;
		if (done < 0 && errno == EINTR)
			continue;
		if (done < 0)
			return result;
		// Reached only with a deadline, since a blocking waitpid does not return 0. After the kill
		// the second waitpid reaps the child; exited stays as initialised and the output already
		// read is kept.
		if (now_milliseconds() >= deadline) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			return result;
		}
		struct timespec pause = {0, 10 * 1000 * 1000};
		nanosleep(&pause, NULL);
	}
	result.exited = WIFEXITED(status);
	if (result.exited)
		result.status = WEXITSTATUS(status);
	return result;
}

} // namespace BPrivate
