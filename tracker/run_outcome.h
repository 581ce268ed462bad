// What a run of an add-on came to, told from the layer's record of it.
#ifndef TRACKER_RUN_OUTCOME_H
#define TRACKER_RUN_OUTCOME_H

#include <string>

#include <Entry.h>
#include <Message.h>

#include "run_record.h"

struct run_outcome {
	int exit;            // 0: done, or nothing to do; 1: it failed
	std::string problem; // for "tracker: ADDON: problem"; empty when done
	std::string note;    // a remark when there was nothing to do
	std::string summary; // a short summary for the notification
	std::string body;    // the line under the summary, or empty
};

// The outcome of the run of addon recorded in record, over the selection
// in message (its "refs") in the folder.
//
// - done (0): a commit to the clipboard with no failure (a copy, or a cut
//   that took the type off every plain file), a write to every plain file
//   (a paste), or a run that touched nothing and failed in nothing;
// - nothing to do (0, with a note): a paste of a type onto a selection
//   with no plain file;
// - failed (1): the first call that failed (a copy of an entry without a
//   type, a clipboard that could not be locked or stored, a write or
//   removal refused), a paste from a clipboard holding no type, or a copy
//   that found a type it could not read (an empty one).
run_outcome describe_run(const std::string& addon,
                         const BPrivate::run_record& record,
                         const BMessage& message, const entry_ref& folder);

#endif
