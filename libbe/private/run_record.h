// The record of one run of an add-on, kept by the layer for the host: the
// clipboard locks and commits, the attributes written or removed, and the
// first call that failed, with its entry and status. The host reads the
// outcome from here, not from the add-on's trace.
//
// Nothing is noted until the host starts a record; until then each hook
// costs one test.
#ifndef LIBBE_RUN_RECORD_H
#define LIBBE_RUN_RECORD_H

#include <string>

#include <Message.h>
#include <SupportDefs.h>

namespace BPrivate
{

// The first call of a run that failed.
struct run_failure {
	std::string call;      // "WriteAttr", "RemoveAttr", "GetAttrInfo",
	                       // "Lock" or "Commit"
	std::string entry;     // the host path of the node, or for the
	                       // clipboard calls the clipboard's name
	std::string attribute; // the attribute's name; empty for the clipboard
	status_t status;
};

struct run_record {
	uint32 locks = 0;      // clipboard locks taken (outermost ones)
	uint32 commits = 0;    // clipboard commits that were stored
	uint64 written = 0;    // attribute writes that succeeded
	uint64 removed = 0;    // attribute removals that succeeded
	uint64 infos = 0;      // attribute probes (GetAttrInfo) that succeeded
	std::string infoEntry; // the host path of the first node probed
	// The first lock's view of the clipboard, and what the last commit
	// stored.
	BMessage lockedData;
	BMessage committedData;
	// The first attribute write that succeeded: its name and bytes.
	std::string writtenName;
	std::string writtenValue;
	bool failed = false;
	run_failure failure;
};

// Start a new record (dropping any earlier one) and note into it until
// stop_run_record().
void start_run_record();
void stop_run_record();
// The record started last; it stays readable after it is stopped.
const run_record& last_run_record();

// The hooks of the layer. A node is named by its host path (NULL for a
// node that is not set).
void note_attr_write(const char* path, const char* attribute, const void* value,
                     size_t size, ssize_t result);
void note_attr_remove(const char* path, const char* attribute, status_t result);
void note_attr_info(const char* path, const char* attribute, status_t result);
// After a Lock: the clipboard's data when it was locked, else NULL; the
// reason of a failure is the one the clipboard store kept for this thread.
void note_clipboard_lock(const char* clipboard, BMessage* data);
void note_clipboard_commit(const char* clipboard, const BMessage* data,
                           status_t result);

} // namespace BPrivate

#endif
