#include "run_report.h"

#include <string.h>

#include <TypeConstants.h>

run_report typeclip_run_report;

namespace
{

// The clipboard field another application's copied text is kept in.
const char kTextField[] = "text/plain";

// The length of one type read; a longer attribute is cut to it.
const ssize_t kTypeReadLength = 256;

} // namespace

void report_start(run_job job)
{
	run_report& r = typeclip_run_report;
	r.version = TYPECLIP_RUN_REPORT_VERSION;
	r.job = job;
	r.stop = RUN_FINISHED;
	r.status = B_OK;
	r.source = entry_ref();
	r.source_status = B_NO_INIT;
	r.failed = entry_ref();
	r.type = "";
	r.type_cut = false;
	r.clipboard_text = false;
	r.changed = 0;
	r.skipped = 0;
	r.first_skipped = entry_ref();
	r.skipped_status = B_OK;
}

void report_source(const entry_ref& ref, status_t node_status)
{
	// Out of memory for the name the source stays unnamed; the host then
	// names the selection's first entry itself.
	typeclip_run_report.source.set(ref.device, ref.directory, ref.name);
	typeclip_run_report.source_status = node_status;
}

void report_probe_failed(status_t probe)
{
	typeclip_run_report.stop =
	    probe == B_ENTRY_NOT_FOUND ? RUN_NO_TYPE : RUN_TYPE_UNREADABLE;
	typeclip_run_report.status = probe;
}

void report_type_read(BNode* node, const char* name, ssize_t read_bytes,
                      off_t size, const char* buffer)
{
	if (read_bytes <= 0) {
		typeclip_run_report.stop = RUN_TYPE_NOT_READ;
		typeclip_run_report.status =
		    read_bytes < 0 ? (status_t)read_bytes : B_OK;
		return;
	}
	// Cut when the read was full, held no NUL, and more than a final NUL
	// was left behind.
	if (read_bytes < kTypeReadLength || size <= kTypeReadLength ||
	    memchr(buffer, '\0', read_bytes) != NULL)
		return;
	char next = 1;
	if (size == kTypeReadLength + 1)
		node->ReadAttr(name, B_STRING_TYPE, kTypeReadLength, &next, 1);
	typeclip_run_report.type_cut = next != '\0';
}

void report_clipboard_failed(run_stop stop, status_t status)
{
	typeclip_run_report.stop = stop;
	typeclip_run_report.status = status;
}

void report_type(const BString& text)
{
	typeclip_run_report.type = text;
}

void report_no_type_in(const BMessage* data, status_t status)
{
	type_code type;
	typeclip_run_report.stop = RUN_CLIPBOARD_NO_TYPE;
	typeclip_run_report.status = status;
	typeclip_run_report.clipboard_text =
	    data->GetInfo(kTextField, &type) == B_OK;
}

void report_walk_without_refs(status_t status)
{
	typeclip_run_report.stop = RUN_NO_REFS;
	typeclip_run_report.status = status;
}

void report_skipped(const entry_ref& ref, status_t status)
{
	// The walk goes from the last entry back, so the last one met is the
	// one selected first.
	typeclip_run_report.skipped++;
	typeclip_run_report.first_skipped.set(ref.device, ref.directory, ref.name);
	typeclip_run_report.skipped_status = status;
}

void report_changed()
{
	typeclip_run_report.changed++;
}

void report_change_refused(status_t status)
{
	typeclip_run_report.stop = RUN_CHANGE_REFUSED;
	typeclip_run_report.status = status;
}

void report_stopped_at(const entry_ref& ref)
{
	typeclip_run_report.failed.set(ref.device, ref.directory, ref.name);
}
