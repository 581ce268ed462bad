#include "notification.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_program.h"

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

} // namespace

bool send_notification(const std::string& summary, const std::string& body,
                       bool failed, unsigned replaces, unsigned* id)
{
	if (!has_session_bus())
		return false;
	std::string expire = std::to_string(failed ? 10000 : 4000);
	std::vector<std::string> argv = {
	    "notify-send",
	    "--app-name=typeclip",
	    failed ? "--icon=dialog-warning" : "--icon=dialog-information",
	    failed ? "--urgency=normal" : "--urgency=low",
	    "--expire-time",
	    expire,
	    "--",
	    summary};
	if (!body.empty())
		argv.push_back(markup_text(body));
	if (replaces != 0)
		argv.insert(argv.begin() + 1,
		            "--replace-id=" + std::to_string(replaces));
	if (id != NULL)
		argv.insert(argv.begin() + 1, "--print-id");
	// The tool's own words (an error when no service answers) are kept
	// from the run's trace and its one line of outcome.
	BPrivate::program_result sent =
	    BPrivate::run_program(argv, kTimeoutMilliseconds);
	if (id != NULL)
		*id = (unsigned)strtoul(sent.out.c_str(), NULL, 10);
	return sent.exited && sent.status == 0;
}
