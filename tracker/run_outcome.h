// What a run of an add-on came to, told from the report that typeclip's own
// add-ons leave in their image, or, for any other add-on, from what the
// host saw itself.
#ifndef TRACKER_RUN_OUTCOME_H
#define TRACKER_RUN_OUTCOME_H

#include <string>

#include <Entry.h>
#include <Message.h>

#include "run_report.h"

struct run_outcome {
	int exit;            // 0: done, or nothing to do; 1: it failed
	std::string problem; // for "tracker: ADDON: problem"; empty when done
	std::string note;    // a remark on a run that did its job
	std::string summary; // a short summary for the notification
	std::string body;    // the line under the summary, or empty
};

// The outcome of the run of addon, over the selection in message (its
// "refs") in the folder, from report (NULL for an add-on that keeps none).
//
// - done (0): the type on the clipboard (a copy, or a cut that took it off
//   every plain file), a write to every plain file (a paste), or, for an
//   add-on without a report, a call that returned; an empty type, or one
//   cut to the length the copy reads, gets a note;
// - nothing to do (0, with a note): a paste of a type onto a selection
//   with no plain file;
// - failed (1): the step the run stopped at (a copy of an entry without a
//   type or with one that reads no bytes, a clipboard that could not be
//   locked or stored, a paste from a clipboard holding no type, a write or
//   removal refused), or an entry of the selection that could not be
//   examined.
run_outcome describe_run(const std::string& addon, const run_report* report,
                         const BMessage& message, const entry_ref& folder);

// The outcome of a run whose change of a type the history refused, for
// problem (what type_history_problem says), from report (or NULL).
run_outcome describe_history_refusal(const std::string& problem,
                                     const run_report* report);

// The outcome of an add-on that crashed with signal.
run_outcome describe_crash(const std::string& addon, int signal);

#endif
