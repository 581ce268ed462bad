#include "write_type.h"

#include <stdio.h>

#include <new>
#include <string>

#include <TypeConstants.h>

#include "capture_state.h"
#include "run_report.h"
#include "selection_walk.h"
#include "type_names.h"

namespace
{

// Each entry's trace is the same two texts for the whole walk: made once
// and written whole, so that a large selection pays for its writes, not
// for a dozen stream calls per file. The count confirmed is the one the
// write must have returned to be confirmed at all.
std::string announce;
std::string confirmation;

// B_OK, or B_NO_MEMORY when the texts do not fit in memory.
status_t make_trace_texts()
{
	const char* text = type.String();
	char count[16];
	snprintf(count, sizeof count, "%d", (int)(type.Length() + 1));
	try {
		announce.assign("Adding TYPE: ").append(text).append(" to file.\n");
		confirmation.assign("\nBEOS:TYPE = ")
		    .append(text)
		    .append(": ")
		    .append(text)
		    .append("\t")
		    .append(count)
		    .append("\n");
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

void print(const std::string& text)
{
	fwrite(text.data(), 1, text.size(), stdout);
}

status_t write_to(BNode* node)
{
	print(announce);

	ssize_t length = type.Length() + 1;
	ssize_t written = node->WriteAttr(type_attribute_name, B_STRING_TYPE, 0,
	                                  type.String(), length);
	if (written != length) {
		fputs("Writing the BEOS:TYPE attribute: \n Written_bytes != "
		      "Length+1.\n",
		      stdout);
		report_change_refused(written < 0 ? (status_t)written : B_IO_ERROR);
		return B_ERROR;
	}

	print(confirmation);
	report_changed();
	return B_OK;
}

} // namespace

status_t write_type(BMessage* msg)
{
	// Out of memory before the walk, no file is touched.
	status_t made = make_trace_texts();
	if (made != B_OK) {
		report_change_refused(made);
		return made;
	}
	return walk_selection(msg, "write_type() \n", write_to);
}
