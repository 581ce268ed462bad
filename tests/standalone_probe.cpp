// A deliverable of the tests' own: one file with both entries, whose
// globals and entries log to the file named by PROBE_LOG, so that a test
// sees which ran and in what order on each path.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app_resources.h"

namespace
{

void note(const std::string& line)
{
	const char* log = getenv("PROBE_LOG");
	if (log == nullptr)
		return;
	int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	std::string text = line + "\n";
	if (write(fd, text.data(), text.size()) < 0) {
		// Nothing to do: the test sees the line missing.
	}
	close(fd);
}

struct logged_global {
	const char* name;
	explicit logged_global(const char* n) : name(n)
	{
		note(std::string("ctor ") + name);
	}
	~logged_global()
	{
		note(std::string("dtor ") + name);
	}
};

} // namespace

logged_global first_global("first");
logged_global second_global("second");

APP_RESOURCES("application/x-vnd.Tolvarin-Probe-addon", "Probe",
              "Probe of the tests.\nSecond line.");

int main(int argc, char** argv)
{
	std::string line = "main";
	for (int i = 1; i < argc; i++)
		line += std::string(" ") + argv[i];
	note(line);
	return 7;
}

extern "C" __attribute__((visibility("default"))) int probe_entry(int value)
{
	note("probe_entry " + std::to_string(value));
	return value + 1;
}
