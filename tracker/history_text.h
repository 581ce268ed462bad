// How tracker history and tracker undo name a run of the history.
#ifndef TRACKER_HISTORY_TEXT_H
#define TRACKER_HISTORY_TEXT_H

#include <string>

#include <SupportDefs.h>

#include "type_history.h"

// count in decimal with a comma every three digits: "1,998".
std::string grouped_count(int64 count);

// "1 file", "1,998 files".
std::string grouped_files(int64 count);

// What the run did: "paste image/jpeg", "cut text/plain", with
// " (stopped)" for a run that did not reach its end.
std::string run_action_text(const BPrivate::type_history_run& run);

#endif
