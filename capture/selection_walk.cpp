#include "selection_walk.h"

#include <stdio.h>

#include <Entry.h>
#include <TypeConstants.h>

#include "run_report.h"

status_t walk_selection(BMessage* msg, const char* heading,
                        selection_action action)
{
	// One reference, entry and node serve every entry; each is set afresh
	// for the entry at hand.
	entry_ref ref;
	BEntry entry;
	BNode node;
	type_code refs_type = 0;
	int32 count = 0;

	fputs(heading, stdout);
	status_t found = msg->GetInfo("refs", &refs_type, &count);
	if (found != B_OK || refs_type != B_REF_TYPE) {
		fputs("BMessage did not contain refs.\n", stdout);
		status_t result = found != B_OK ? found : B_BAD_TYPE;
		report_walk_without_refs(result);
		return result;
	}

	// The last selected entry first.
	for (int32 index = count - 1; index >= 0; index--) {
		if (msg->FindRef("refs", index, &ref) != B_OK)
			continue;
		// A link stands for what it leads to; the link itself is left alone.
		// An entry that cannot be examined is skipped like one that is no
		// plain file, but the host is told of it.
		status_t examined = entry.SetTo(&ref, true);
		if (examined != B_OK) {
			report_skipped(ref, examined);
			continue;
		}
		if (!entry.IsFile()) {
			if (!entry.Exists())
				report_skipped(ref, B_ENTRY_NOT_FOUND);
			continue;
		}
		examined = node.SetTo(&entry);
		if (examined != B_OK) {
			report_skipped(ref, examined);
			continue;
		}
		status_t result = action(&node);
		if (result != B_OK) {
			report_stopped_at(ref);
			return result;
		}
	}
	return B_OK;
}
