/*
 * Strips the type attribute by passing walk_selection() an action to run on plain files.
 */
#include "remove_type.h"

#include <stdio.h>

#include "error_check.h"
#include "run_report.h"
#include "selection_walk.h"
#include "shared_state.h"
#include "type_names.h"

namespace
{

status_t remove_from(BNode* node)
{
	fputs("Removing TYPE of file.\n", stdout);
	status = node->RemoveAttr(type_attribute_name);
	if (status != B_OK) {
		error_check("Could not remove filetype.", status);
		report_change_refused(status);
	} else {
		report_changed();
	}
	// Anything but B_OK ends the walk, so entries not yet visited keep their type.
	return status;
}

} // namespace

status_t remove_type(BMessage* msg)
{
	return walk_selection(msg, "remove_type() \n", remove_from);
}
