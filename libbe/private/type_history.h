// Tool-private API of the layer (not installed): the history of the changes
// of type, which the tracker host keeps for a run of an add-on and reads
// back to undo one.
//
// The folder "/boot/home/config/settings/typeclip/history" (mode 0700)
// holds one file (mode 0600) for each run that changed a type, named by its
// number: the run's header, then for each file, written before the call
// that changes it, its folder, its identity (see entry_calls.h) and the
// type it had, each record with its CRC-32. The files go oldest first
// beyond BE_TYPE_HISTORY_SIZE bytes (64 MiB by default) or
// BE_TYPE_HISTORY_DAYS days (30); the run being written is always kept
// whole. BE_TYPE_HISTORY=0 keeps none.
#ifndef LIBBE_TOOL_TYPE_HISTORY_H
#define LIBBE_TOOL_TYPE_HISTORY_H

#include <string>
#include <vector>

#include <SupportDefs.h>

namespace BPrivate
{

// Keep the history of the changes of type this process makes from now on,
// as one run of tool (its name, to show) called with folder (a host path,
// to show), over about files entries. The history's file is made at the
// first change: a run that changes nothing (a copy) leaves none. A change
// whose record cannot be written is refused before it is made (see
// type_history_problem). Does nothing while the history is off.
void begin_type_history(const std::string& tool, const std::string& folder,
                        int64 files);

// End the run begun: its file is closed at its size, and the oldest runs
// go beyond the bounds.
void end_type_history();

// Why the history refused a change in the run begun ("cannot write the
// history in PATH: No space left on device"), or "" when it did not.
std::string type_history_problem();

// One run of the history.
struct type_history_run {
	std::string path;       // its file
	uint64 number = 0;      // its number, the newest the highest
	status_t status = B_OK; // B_BAD_DATA: damaged; B_NOT_SUPPORTED: newer
	std::string problem;    // what is wrong with it, when status is not B_OK
	int64 time = 0;         // when it started, seconds since the epoch
	std::string tool;
	std::string folder;
	bool paste = false;    // a write of type; else a removal (a cut)
	bool finished = false; // false: killed or stopped before its end
	bool hasType = false;  // type is known (a cut of files without one: not)
	std::string type;      // the type written, or the first one removed
	int64 files = 0;       // the files it changed, each counted once
};

// The runs that can be undone, newest first. B_OK (also for no history
// yet) or the status of the folder's failure, with problem said.
status_t list_type_history(std::vector<type_history_run>* runs,
                           std::string* problem);

// What an undo came to.
struct type_undo_result {
	type_history_run run;
	int64 restored = 0; // put back, or found already as before the run
	int64 changed = 0;  // changed since (its type, or another file there)
	int64 gone = 0;     // no longer where the run found it
	int64 failed = 0;   // the type could not be put back
	// The files left as they are (host paths), in the run's order.
	struct left_file {
		std::string path;
		enum { kChanged, kGone, kFailed } why;
		status_t status; // for kFailed, the failing call's
	};
	std::vector<left_file> left;
};

// Undo the newest run: put each file back to the type it had before the
// run, only where it still holds what the run wrote and is still the file
// the run changed. The run leaves the history unless a file could not be
// put back (an undo again then tries those). B_OK; B_ENTRY_NOT_FOUND when
// there is nothing to undo; B_BUSY while that run is still going;
// B_BAD_DATA or B_NOT_SUPPORTED for a run that cannot be read, nothing
// restored; or the failing call's status; problem says why.
status_t undo_type_change(type_undo_result* result, std::string* problem);

} // namespace BPrivate

#endif
