#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace {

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
		vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
	}
	std::vector<std::string> result;
	for (const auto& [name, value] : vars)
		result.push_back(name + "=" + value);
	return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
	std::vector<char*> result;
	for (std::string& s : strings)
		result.push_back(s.data());
	result.push_back(nullptr);
	return result;
}

} // namespace

process_result run_process(const std::vector<std::string>& argv,
	const process_options& options)
{
	int in[2], out[2], err[2];
	if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0
		|| pipe2(err, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe failed");

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, in[0], 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	if (!options.cwd.empty())
		posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// A new session: the child has no controlling terminal, as under CI.
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

	std::vector<std::string> args = argv;
	std::vector<std::string> env = merged_environment(options);
	std::vector<char*> argp = pointers(args);
	std::vector<char*> envp = pointers(env);
	pid_t pid;
	int spawned = posix_spawn(&pid, argp[0], &actions, &attributes,
		argp.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	close(in[0]);
	close(out[1]);
	close(err[1]);
	if (spawned != 0) {
		close(in[1]);
		close(out[0]);
		close(err[0]);
		throw std::runtime_error("cannot start " + argv[0] + ": "
			+ strerror(spawned));
	}

	signal(SIGPIPE, SIG_IGN);
	process_result result;
	size_t written = 0;
	int input_fd = in[1];
	if (options.input.empty()) {
		close(input_fd);
		input_fd = -1;
	} else {
		fcntl(input_fd, F_SETFL, O_NONBLOCK);
	}
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	bool out_open = true, err_open = true;
	bool killed = false;
	while (out_open || err_open) {
		pollfd fds[3];
		int n = 0;
		if (out_open)
			fds[n++] = {out[0], POLLIN, 0};
		if (err_open)
			fds[n++] = {err[0], POLLIN, 0};
		if (input_fd >= 0)
			fds[n++] = {input_fd, POLLOUT, 0};
		poll(fds, n, 200);
		for (int i = 0; i < n; i++) {
			if (fds[i].revents == 0)
				continue;
			if (fds[i].fd == input_fd) {
				ssize_t w = write(input_fd, options.input.data() + written,
					options.input.size() - written);
				if (w > 0)
					written += w;
				if (w < 0 || written == options.input.size()) {
					close(input_fd);
					input_fd = -1;
				}
				continue;
			}
			char buffer[65536];
			ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
			if (r <= 0) {
				if (fds[i].fd == out[0])
					out_open = false;
				else
					err_open = false;
				continue;
			}
			(fds[i].fd == out[0] ? result.out : result.err).append(buffer, r);
		}
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		if (!killed && now.tv_sec - start.tv_sec > options.timeout_seconds) {
			kill(pid, SIGKILL);
			killed = true;
		}
	}
	if (input_fd >= 0)
		close(input_fd);
	close(out[0]);
	close(err[0]);
	int wstatus;
	waitpid(pid, &wstatus, 0);
	result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
									   : 128 + WTERMSIG(wstatus);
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
