#include "run_outcome.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <Path.h>
#include <TypeConstants.h>

#include "clipboard_lock.h"
#include "clipboard_refusal.h"
#include "folder_names.h"
#include "refusal_cause.h"
#include "status_text.h"
#include "visible_text.h"

namespace
{

std::string leaf_name(const std::string& path)
{
	// "/a/b.txt" gives "b.txt"; a path without a slash is used whole, and one ending in a slash
	// gives an empty name.
	size_t slash = path.find_last_of('/');
	return visible_text(slash == std::string::npos ? path
	                                               : path.substr(slash + 1));
}

std::string ref_path(const entry_ref& ref)
{
	// A ref that cannot be turned into a path gives an empty string rather than an error, and the
	// callers put that into their messages unchecked.
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : "";
}

int32 ref_count(const BMessage& message)
{
	type_code type;
	int32 count = 0;
	// A "refs" field holding something other than refs counts as no selection, just like a missing
	// one.
	if (message.GetInfo("refs", &type, &count) != B_OK || type != B_REF_TYPE)
		return 0;
	return count;
}

// The entry a copy reads: the one the add-on named, else the first
// selected one, else the folder.
std::string source_path(const run_report& report, const BMessage& message,
                        const entry_ref& folder)
{
	// A ref without a name is unset, which here means that the add-on named no source.
	if (report.source.name != NULL)
		return ref_path(report.source);
	entry_ref ref;
	if (message.FindRef("refs", &ref) == B_OK)
		return ref_path(ref);
	return ref_path(folder);
}

// The plain files of the selection, by the walk's rule: links followed.
int64 plain_files(const BMessage& message)
{
	int64 files = 0;
	int32 count = ref_count(message);
	// A ref that cannot be read is passed over, so the result can be lower than the number of
	// selected entries.
	for (int32 i = 0; i < count; i++) {
		entry_ref ref;
		if (message.FindRef("refs", i, &ref) != B_OK)
			continue;
		// The true argument makes BEntry follow a link, so a link to a file counts as a file,
		// while a folder, or a link to one, does not.
		BEntry entry(&ref, true);
		if (entry.InitCheck() == B_OK && entry.IsFile())
			files++;
	}
	return files;
}

std::string count_text(int64 count, const char* one, const char* many)
{
	// Only exactly 1 takes the singular: 0 gives "0 files".
	return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string files_text(int64 count)
{
	return count_text(count, "file", "files");
}

// Why a write or removal failed, in words, and the same said shortly.
void change_failure(status_t status, const std::string& path, bool removal,
                    std::string* why, std::string* brief)
{
	std::string cause = refusal_cause(path, status);
	switch (status) {
	case B_NOT_ALLOWED:
	case B_PERMISSION_DENIED:
		*why = "not allowed to change its type";
		*brief = "not allowed";
		if (!cause.empty()) {
			*why += ": " + cause;
			*brief = cause;
		}
		return;
	case B_NOT_SUPPORTED:
	case B_UNSUPPORTED:
		*why = "its file system keeps no attributes";
		*brief = "no attributes there";
		return;
	case B_READ_ONLY_DEVICE:
		*why = "cannot change its type: " + cause;
		*brief = cause;
		return;
	case B_DEVICE_FULL:
	case B_TOO_MANY_ARGS:
		// ENOSPC, or E2BIG for a value beyond what the file system keeps
		// beside a file: a file's attribute space is full as often as its
		// disk, so the notification says what the line says.
		*why = "no room left for its type";
		*brief = *why;
		return;
	case B_ENTRY_NOT_FOUND:
		if (removal) {
			*why = "has no type";
			*brief = *why;
			return;
		}
		break;
	}
	*why = "cannot change its type: " + std::string(status_text(status));
	*brief = status_text(status);
}

// The parameters put body before note, whereas run_outcome holds note before summary and body; the
// braces below reorder them. The problem stays empty, as exit code 0 requires.
run_outcome done(const std::string& summary, const std::string& body = "",
                 const std::string& note = "")
{
	return {0, "", note, summary, body};
}

// The counterpart of done: exit code 1, with the note always empty, so any remark must go into
// problem or body.
run_outcome failed(const std::string& problem, const std::string& summary,
                   const std::string& body = "")
{
	return {1, problem, "", summary, body};
}

// How far a walk got: "N of M files typed", "type copied, removed from N
// of M files" (total < 0: without the "of M"), with the entries skipped.
std::string progress_text(const run_report& report, int64 total)
{
	// With 3 changed and a total of 5 this reads "3 of 5 files"; with a total of -1 it reads "3
	// files". The plural follows the total when there is one, so 1 of 5 still says "files".
	std::string files =
	    total < 0 ? files_text(report.changed)
	              : std::to_string(report.changed) + " of " + files_text(total);
	// Any job other than a paste has already stored the type on the clipboard by the time its walk
	// runs, hence "type copied" even when the removals stopped early.
	std::string progress = report.job == RUN_PASTE
	                           ? files + " typed"
	                           : "type copied, removed from " + files;
	if (report.skipped > 0)
		progress +=
		    ", " + count_text(report.skipped, "entry", "entries") + " skipped";
	return progress;
}

run_outcome describe_capture_stop(const run_report& report,
                                  const std::string& source)
{
	std::string where = shown_path(source);
	std::string leaf = leaf_name(source);
	switch (report.stop) {
	case RUN_NO_TYPE:
		return failed(where + ": has no type; nothing copied",
		              "Nothing copied: " + leaf + " has no type");
	case RUN_TYPE_NOT_READ:
		return failed(where + ": its type is empty or cannot be read; nothing "
		                      "copied",
		              "Nothing copied: " + leaf + " has an empty type");
	// Reached for RUN_TYPE_UNREADABLE, the only other stop that describe_run sends here.
	default: {
		// A node that could not be set says why better than its probe.
		status_t code =
		    report.source_status != B_OK ? report.source_status : report.status;
		return failed(where + ": cannot read its type: " + status_text(code) +
		                  "; nothing copied",
		              "Nothing copied from " + leaf, status_text(code));
	}
	}
}

run_outcome describe_clipboard_stop(const run_report& report)
{
	switch (report.stop) {
	case RUN_LOCK_REFUSED: {
		// The layer keeps why this thread's lock failed; B_OK or B_ERROR:
		// it gave no reason.
		std::string why;
		status_t status = BPrivate::clipboard_lock_failure(NULL, &why);
		if (!clipboard_refusal().empty()) {
			return failed(clipboard_refusal() + "; nothing changed",
			              "Nothing done: the clipboard cannot be locked",
			              status_text(status));
		}
		// A lock that waited its time names who holds it.
		std::string reason = status == B_TIMED_OUT && !why.empty()
		                         ? ": " + visible_text(why)
		                     : status != B_OK && status != B_ERROR
		                         ? std::string(": ") + status_text(status)
		                         : std::string();
		return failed("cannot lock the clipboard in " +
		                  clipboard_folder_text() + reason +
		                  "; nothing changed",
		              "Nothing done: the clipboard cannot be locked",
		              status_text(status != B_OK ? status : B_ERROR));
	}
	case RUN_NO_CLIPBOARD_DATA:
		return failed("the clipboard in " + clipboard_folder_text() +
		                  " gave no data; nothing changed",
		              "Nothing done: the clipboard gave no data");
	case RUN_CLIPBOARD_NO_TYPE:
		if (report.clipboard_text)
			return failed(
			    "the clipboard holds text, not a type; nothing typed",
			    "Nothing pasted: the clipboard holds text, not a type");
		return failed("the clipboard holds no type; nothing typed",
		              "Nothing pasted: the clipboard holds no type");
	default: { // RUN_RECORD_NOT_ADDED, RUN_COMMIT_FAILED
		std::string status = status_text(report.status);
		return failed("cannot store the clipboard in " +
		                  clipboard_folder_text() + ": " + status +
		                  "; nothing copied",
		              "Nothing copied: the clipboard cannot be stored", status);
	}
	}
}

// A walk stopped by a refused change: the file, why, how far it got, and
// that the files selected before it are as they were.
run_outcome describe_refused_change(const run_report& report,
                                    const BMessage& message)
{
	// Stopped before the walk reached any file (the paste's texts did not
	// fit in memory).
	if (report.failed.name == NULL)
		return failed(std::string(status_text(report.status)) +
		                  " before the first file; nothing changed",
		              std::string("Nothing changed: ") +
		                  status_text(report.status));
	std::string entry = ref_path(report.failed);
	std::string leaf = leaf_name(entry);
	std::string why;
	std::string brief;
	change_failure(report.status, entry, report.job != RUN_PASTE, &why, &brief);
	std::string progress = progress_text(report, plain_files(message));
	return failed(shown_path(entry) + ": " + why + "; " + progress,
	              "Stopped at " + leaf + ": " + brief,
	              progress + "; the files selected before " + leaf +
	                  " were left as they were");
}

// A walk that went through but could not examine every entry.
run_outcome describe_skipped(const run_report& report)
{
	// Only the first skipped entry is named, with its own status; the number of all skipped ones
	// comes from progress_text.
	std::string entry = ref_path(report.first_skipped);
	std::string reason = status_text(report.skipped_status);
	// No total is given, because an entry that could not be examined cannot be classed as a plain
	// file or not.
	std::string progress = progress_text(report, -1);
	return failed(shown_path(entry) + ": cannot be examined: " + reason + "; " +
	                  progress,
	              "Skipped " + leaf_name(entry) + ": " + reason, progress);
}

// The type is arbitrary text taken from a file or the clipboard, so it is made visible before
// being quoted.
std::string type_text(const BString& type)
{
	return visible_text(type.String());
}

run_outcome describe_capture(const run_report& report,
                             const std::string& source)
{
	std::string leaf = leaf_name(source);
	std::string type = type_text(report.type);
	std::string note;
	std::string body;
	// An empty type is tested before a cut one, so at most one of the two remarks is made.
	if (report.type.Length() == 0) {
		type = "an empty type";
		note = shown_path(source) + ": its type is empty; an empty type was "
		                            "copied";
		body = "The type copied is empty";
	} else if (report.type_cut) {
		note = shown_path(source) +
		       ": its type is longer than 256 bytes; only the first 256 were "
		       "copied";
		body = "Only the first 256 bytes of its longer type were taken";
	}
	// A cut that removed nothing, as with no plain file selected, is reported as a copy, which is
	// all it achieved.
	if (report.job == RUN_CUT && report.changed > 0) {
		// A cut of a long type from two files gives the body "Type removed from 2 files. Only the
		// first 256 bytes of its longer type were taken".
		std::string removed = "Type removed from " + files_text(report.changed);
		return done("Cut " + type + " from " + leaf,
		            body.empty() ? removed : removed + ". " + body, note);
	}
	return done("Copied " + type + " from " + leaf, body, note);
}

run_outcome describe_paste(const run_report& report)
{
	// Tested before the type, so an empty type pasted onto no file is reported as nothing pasted.
	if (report.changed == 0)
		return {0, "", "no plain file in the selection; nothing typed",
		        "Nothing pasted: no plain file selected", ""};
	std::string files = files_text(report.changed);
	if (report.type.Length() == 0) {
		// Gives "1 file now has an empty type" or "3 files now have an empty type", used both as
		// the body and as the end of the note.
		std::string now = files +
		                  (report.changed == 1 ? " now has" : " now have") +
		                  " an empty type";
		return done("Pasted an empty type onto " + files, now,
		            "the type pasted is empty; " + now);
	}
	return done("Pasted " + type_text(report.type) + " onto " + files);
}

} // namespace

// The checks on report run in order: NULL before it is dereferenced, then the version, before any
// other field is relied on. A report still marked as not started is treated like no report at all.
run_outcome describe_run(const std::string& addon, const run_report* report,
                         const BMessage& message, const entry_ref& folder)
{
	// Any other add-on: the host knows only that it returned.
	if (report == NULL || report->version != TYPECLIP_RUN_REPORT_VERSION ||
	    report->job == RUN_NOT_STARTED)
		return done(visible_text(addon) + " ran");

	// There is no default, so a stop not listed here goes on to the finished cases below. A new
	// stop reason for a failure needs its own case, or it would be told as a success.
	switch (report->stop) {
	case RUN_NO_TYPE:
	case RUN_TYPE_UNREADABLE:
	case RUN_TYPE_NOT_READ:
		return describe_capture_stop(*report,
		                             source_path(*report, message, folder));
	case RUN_LOCK_REFUSED:
	case RUN_NO_CLIPBOARD_DATA:
	case RUN_RECORD_NOT_ADDED:
	case RUN_COMMIT_FAILED:
	case RUN_CLIPBOARD_NO_TYPE:
		return describe_clipboard_stop(*report);
	case RUN_CHANGE_REFUSED:
		return describe_refused_change(*report, message);
	}
	// Finished (a walk without refs has nothing to do, as one over no plain
	// file).
	if (report->skipped > 0)
		return describe_skipped(*report);
	// Comes after the skipped check, so a run that typed some files but skipped an entry is a
	// failure.
	if (report->job == RUN_PASTE)
		return describe_paste(*report);
	return describe_capture(*report, source_path(*report, message, folder));
}

run_outcome describe_history_refusal(const std::string& problem,
                                     const run_report* report)
{
	int64 changed =
	    report != NULL && report->version == TYPECLIP_RUN_REPORT_VERSION
	        ? report->changed
	        : 0;
	std::string done = changed == 0 ? std::string("no type changed")
	                                : "stopped after " + files_text(changed);
	return failed(visible_text(problem) + "; " + done +
	                  " (BE_TYPE_HISTORY=0 turns the history off)",
	              changed == 0 ? "Nothing changed: the history cannot be "
	                             "written"
	                           : "Stopped: the history cannot be written",
	              visible_text(problem));
}

run_outcome describe_crash(const std::string& addon, int signal)
{
	// Copied because strsignal may reuse its buffer. For a segmentation fault the problem reads
	// "crashed (Segmentation fault)".
	std::string what = strsignal(signal);
	return failed("crashed (" + what + ")", visible_text(addon) + " crashed",
	              what);
}
