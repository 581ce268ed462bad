// What a run of the deliverable came to, for the host that loaded it.
//
// The system's functions fill typeclip_run_report as they go; the trace is
// not touched by it. A host finds the report by its name in the loaded
// image and reads it after process_refs has returned and before the image
// is unloaded. It is the only thing the host learns from the deliverable
// beyond the trace, and it is typeclip's own: another Tracker ignores it.
// Only platform calls are made here, so the sources build unchanged there.
#ifndef TYPECLIP_RUN_REPORT_H
#define TYPECLIP_RUN_REPORT_H

#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <String.h>
#include <SupportDefs.h>

// The layout's version; a host reads a report only of the version it knows.
#define TYPECLIP_RUN_REPORT_VERSION 1

// What the run was.
enum run_job { RUN_NOT_STARTED = 0, RUN_COPY, RUN_CUT, RUN_PASTE };

// Where it stopped; RUN_FINISHED when it went through to its end.
enum run_stop {
	RUN_FINISHED = 0,
	RUN_NO_TYPE,           // the entry to copy has no type
	RUN_TYPE_UNREADABLE,   // its type could not be probed
	RUN_TYPE_NOT_READ,     // the read of its type gave no bytes
	RUN_LOCK_REFUSED,      // the clipboard could not be locked
	RUN_NO_CLIPBOARD_DATA, // the locked clipboard gave no data message
	RUN_RECORD_NOT_ADDED,  // the type could not be put into the message
	RUN_COMMIT_FAILED,     // the clipboard could not be stored
	RUN_CLIPBOARD_NO_TYPE, // the paste found no type on the clipboard
	RUN_CHANGE_REFUSED,    // a write or removal of the type failed
	RUN_NO_REFS            // the selection message holds no refs
};

struct run_report {
	int32 version;
	int32 job;              // run_job
	int32 stop;             // run_stop
	status_t status;        // the failing call's status, when it stopped
	entry_ref source;       // the entry a copy or cut reads
	status_t source_status; // whether its node could be set
	entry_ref failed;       // the file of a refused write or removal
	// The type copied onto or pasted from the clipboard.
	BString type;
	bool type_cut;       // a copy took the first 256 bytes of a longer type
	bool clipboard_text; // the paste found another application's text
	int64 changed;       // files typed, or whose type was removed
	// Entries of the selection the walk could not examine: how many, and
	// the one selected first among them with its status.
	int64 skipped;
	entry_ref first_skipped;
	status_t skipped_status;
};

// Exported by name, as process_refs is.
extern "C" _EXPORT run_report typeclip_run_report;

// The calls of the system's functions, each at the step it names. None
// prints, and none changes what the caller does next.
void report_start(run_job job);
// The entry a copy or cut reads, and the status of setting its node.
void report_source(const entry_ref& ref, status_t node_status);
// The probe of its type failed with probe.
void report_probe_failed(status_t probe);
// One read of the type gave read_bytes (a failure when not above 0) into
// buffer, of an attribute of size bytes, read through node.
void report_type_read(BNode* node, const char* name, ssize_t read_bytes,
                      off_t size, const char* buffer);
// A clipboard step failed (stop is one of the clipboard's).
void report_clipboard_failed(run_stop stop, status_t status);
// The type is on the clipboard (a copy or cut), or was taken from it (a
// paste).
void report_type(const BString& text);
// The paste found no type record in data (status: FindString's).
void report_no_type_in(const BMessage* data, status_t status);
// The walk: a message without refs; an entry it could not examine; a file
// changed; a change refused with status (by the action), at ref (by the
// walk).
void report_walk_without_refs(status_t status);
void report_skipped(const entry_ref& ref, status_t status);
void report_changed();
void report_change_refused(status_t status);
void report_stopped_at(const entry_ref& ref);

#endif
