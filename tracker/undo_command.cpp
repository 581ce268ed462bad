// tracker undo: the newest change of type in the history taken back.
#include <stdio.h>

#include <string>

#include "commands.h"
#include "history_text.h"
#include "notification.h"
#include "refusal_cause.h"
#include "status_text.h"
#include "type_history.h"
#include "visible_text.h"

namespace
{

using BPrivate::type_undo_result;

// "Restored the types of 1,998 files; 2 changed since, left as they are".
std::string summary_text(const type_undo_result& result)
{
	std::string text =
	    "Restored the types of " + grouped_files(result.restored);
	if (result.changed > 0)
		text += "; " + grouped_count(result.changed) + " changed since, " +
		        (result.changed == 1 ? "left as it is" : "left as they are");
	if (result.gone > 0)
		text += "; " + grouped_count(result.gone) + " gone";
	if (result.failed > 0)
		text += "; " + grouped_count(result.failed) + " could not be restored";
	return text;
}

// The run undone, under the summary: "Quennick: paste image/jpeg in
// /home/me/Photos".
std::string run_text(const BPrivate::type_history_run& run)
{
	return visible_text(run.tool) + ": " + run_action_text(run) + " in " +
	       visible_text(run.folder);
}

void tell_left(const type_undo_result::left_file& left)
{
	std::string path = shown_path(left.path);
	switch (left.why) {
	case type_undo_result::left_file::kChanged:
		fprintf(stderr, "tracker: %s changed since; left as it is\n",
		        path.c_str());
		break;
	case type_undo_result::left_file::kGone:
		fprintf(stderr, "tracker: %s is gone; nothing to restore\n",
		        path.c_str());
		break;
	case type_undo_result::left_file::kFailed: {
		// Why, in words where the file tells it ("it is immutable").
		std::string cause = refusal_cause(left.path, left.status);
		fprintf(stderr, "tracker: %s: cannot restore its type: %s\n",
		        path.c_str(),
		        cause.empty() ? status_text(left.status) : cause.c_str());
		break;
	}
	}
}

} // namespace

int undo_command(bool notify)
{
	type_undo_result result;
	std::string problem;
	status_t status = BPrivate::undo_type_change(&result, &problem);
	if (status == B_ENTRY_NOT_FOUND) {
		fprintf(stderr, "tracker: undo: %s\n", problem.c_str());
		if (notify && !send_notification("Nothing to undo", "", false))
			fprintf(stderr, "tracker: undo: Nothing to undo\n");
		return kExitOK;
	}
	if (status != B_OK) {
		std::string line = visible_text(problem) + "; nothing restored";
		fprintf(stderr, "tracker: %s\n", line.c_str());
		if (notify)
			send_notification("Nothing undone", line, true);
		return kExitFailed;
	}
	for (const type_undo_result::left_file& left : result.left)
		tell_left(left);
	std::string summary = summary_text(result);
	if (result.failed > 0)
		summary += " (tracker undo again tries them)";
	printf("%s\n", summary.c_str());
	bool failed = result.failed > 0;
	// Without a notification the summary goes where a menu entry's errors
	// go, as a run's does.
	if (notify && !send_notification(summary, run_text(result.run), failed))
		fprintf(stderr, "tracker: undo: %s\n", summary.c_str());
	return failed ? kExitFailed : kExitOK;
}
