// tracker history: the changes of type that tracker undo can take back.
#include <stdio.h>
#include <time.h>

#include <string>
#include <vector>

#include "commands.h"
#include "history_text.h"
#include "status_text.h"
#include "type_history.h"
#include "visible_text.h"

namespace
{

// Local time as text, 19 characters for a four-digit year, or the bare seconds when the time
// cannot be converted or formatted.
std::string when_text(int64 seconds)
{
	time_t time = (time_t)seconds;
	struct tm local;
	char text[32];
	if (localtime_r(&time, &local) == NULL ||
	    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
		return std::to_string(seconds);
	return text;
}

} // namespace

// Runs go to stdout, one line of six tab-separated fields each, and problems to stderr. An empty
// history prints nothing and succeeds.
int history_command()
{
	std::vector<BPrivate::type_history_run> runs;
	std::string problem;
	if (BPrivate::list_type_history(&runs, &problem) != B_OK) {
		fprintf(stderr, "tracker: %s\n", visible_text(problem).c_str());
		return kExitFailed;
	}
	int result = kExitOK;
	for (const BPrivate::type_history_run& run : runs) {
		// A run with a problem of its own does not end the list, but the exit status still tells
		// of it.
		if (run.status != B_OK) {
			fprintf(stderr, "tracker: %s: %s\n", visible_text(run.path).c_str(),
			        visible_text(run.problem).c_str());
			result = kExitFailed;
			continue;
		}
		printf("%llu\t%s\t%s\t%s\t%s\t%s\n", (unsigned long long)run.number,
		       when_text(run.time).c_str(), visible_text(run.tool).c_str(),
		       run_action_text(run).c_str(), grouped_files(run.files).c_str(),
		       visible_text(run.folder).c_str());
	}
	return result;
}
