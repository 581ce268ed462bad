#include "notification.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{

// A notification that takes longer than this is given up: a session bus
// that does not answer must never hold up the file manager's run.
const int kTimeoutMilliseconds = 5000;

// Whether a session bus can be reached at all: its address is set, or the
// systemd user bus sits at its usual place.
bool has_session_bus()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address != NULL && address[0] != '\0')
		return true;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == NULL || runtime[0] != '/')
		return false;
	struct stat st;
	return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
	       S_ISSOCK(st.st_mode);
}

// The body is read as markup by some servers: its few special characters
// are written as entities. The summary is plain text by the protocol.
std::string markup_text(const std::string& text)
{
	std::string escaped;
	for (char c : text) {
		if (c == '&')
			escaped += "&amp;";
		else if (c == '<')
			escaped += "&lt;";
		else if (c == '>')
			escaped += "&gt;";
		else
			escaped += c;
	}
	return escaped;
}

// Wait for child until the deadline; kill it past that. Its exit status,
// or -1 when it was killed or could not be waited for.
int wait_with_deadline(pid_t child)
{
	for (int waited = 0;; waited += 10) {
		int status;
		pid_t done = waitpid(child, &status, WNOHANG);
		if (done == child)
			return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		if (done < 0 && errno != EINTR)
			return -1;
		if (waited >= kTimeoutMilliseconds) {
			kill(child, SIGKILL);
			waitpid(child, &status, 0);
			return -1;
		}
		struct timespec pause = {0, 10 * 1000 * 1000};
		nanosleep(&pause, NULL);
	}
}

} // namespace

bool send_notification(const std::string& summary, const std::string& body,
                       bool failed)
{
	if (!has_session_bus())
		return false;
	std::string expire = std::to_string(failed ? 10000 : 4000);
	std::string bodyText = markup_text(body);
	std::vector<const char*> argv = {
	    "notify-send",
	    "--app-name=typeclip",
	    failed ? "--icon=dialog-warning" : "--icon=dialog-information",
	    failed ? "--urgency=normal" : "--urgency=low",
	    "--expire-time",
	    expire.c_str(),
	    "--",
	    summary.c_str()};
	if (!body.empty())
		argv.push_back(bodyText.c_str());
	argv.push_back(NULL);

	// The tool's own words (an error when no service answers) would mix
	// with the run's trace: all three streams go to /dev/null.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	for (int fd = 0; fd <= 2; fd++)
		posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
		                                 fd == 0 ? O_RDONLY : O_WRONLY, 0);
	// Signals the host ignores (a closed trace pipe) are the tool's own
	// again.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
	pid_t child;
	int error = posix_spawnp(&child, "notify-send", &actions, &attributes,
	                         (char* const*)argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (error != 0)
		return false;
	return wait_with_deadline(child) == 0;
}
