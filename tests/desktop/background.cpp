#include "background.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string.h>

extern char** environ;

namespace
{

void sleep_ms(long ms)
{
	timespec pause{ms / 1000, (ms % 1000) * 1000000};
	nanosleep(&pause, NULL);
}

} // namespace

bool background_process::start(const std::vector<std::string>& argv,
                               const std::string& log,
                               const std::vector<std::string>& env,
                               const std::vector<std::string>& unset)
{
	std::vector<std::string> environment;
	for (char** e = environ; *e != NULL; e++)
		environment.push_back(*e);
	for (const std::string& name : unset) {
		std::erase_if(environment, [&](const std::string& e) {
			return e.compare(0, name.size() + 1, name + "=") == 0;
		});
	}
	for (const std::string& setting : env) {
		std::string name = setting.substr(0, setting.find('=') + 1);
		std::erase_if(environment, [&](const std::string& e) {
			return e.compare(0, name.size(), name) == 0;
		});
		environment.push_back(setting);
	}
	std::vector<char*> args, envp;
	for (const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(NULL);
	for (const std::string& e : environment)
		envp.push_back(const_cast<char*>(e.c_str()));
	envp.push_back(NULL);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
	                                 O_WRONLY | O_CREAT | O_APPEND, 0644);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
	posix_spawnattr_setpgroup(&attributes, 0);
	int failed = posix_spawn(&fPid, args[0], &actions, &attributes, args.data(),
	                         envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (failed != 0)
		fPid = -1;
	return failed == 0;
}

bool background_process::running()
{
	if (fPid < 0)
		return false;
	int status;
	if (waitpid(fPid, &status, WNOHANG) == fPid) {
		fPid = -1;
		return false;
	}
	return true;
}

int background_process::wait(int seconds)
{
	for (int i = 0; fPid >= 0 && i <= seconds * 20; i++) {
		int status;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			fPid = -1;
			return WIFEXITED(status) ? WEXITSTATUS(status)
			                         : 128 + WTERMSIG(status);
		}
		sleep_ms(50);
	}
	return -1;
}

void background_process::stop()
{
	if (fPid < 0)
		return;
	kill(-fPid, SIGTERM);
	for (int i = 0; i < 50; i++) {
		int status;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			fPid = -1;
			return;
		}
		sleep_ms(100);
	}
	kill(-fPid, SIGKILL);
	int status;
	waitpid(fPid, &status, 0);
	fPid = -1;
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
		if (end > start && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::string();
}

int free_loopback_port()
{
	int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (s < 0)
		return -1;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t size = sizeof address;
	int port = -1;
	if (bind(s, (sockaddr*)&address, sizeof address) == 0 &&
	    getsockname(s, (sockaddr*)&address, &size) == 0)
		port = ntohs(address.sin_port);
	close(s);
	return port;
}

bool wait_for_port(int port, int seconds)
{
	for (int i = 0; i < seconds * 20; i++) {
		int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons(port);
		bool up = connect(s, (sockaddr*)&address, sizeof address) == 0;
		close(s);
		if (up)
			return true;
		sleep_ms(50);
	}
	return false;
}
