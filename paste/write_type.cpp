#include "write_type.h"

#include <stdio.h>

#include <TypeConstants.h>

#include "capture_state.h"
#include "run_report.h"
#include "selection_walk.h"
#include "type_names.h"

namespace
{

status_t write_to(BNode* node)
{
	fputs("Adding TYPE: ", stdout);
	fputs(type.String(), stdout);
	fputs(" to file.\n", stdout);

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

	fputs("\n", stdout);
	fputs("BEOS:TYPE = ", stdout);
	fputs(type.String(), stdout);
	fputs(": ", stdout);
	fputs(type.String(), stdout);
	fputs("\t", stdout);
	printf("%d", (int)written);
	fputs("\n", stdout);
	report_changed();
	return B_OK;
}

} // namespace

status_t write_type(BMessage* msg)
{
	return walk_selection(msg, "write_type() \n", write_to);
}
