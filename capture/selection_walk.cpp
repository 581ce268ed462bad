#include "selection_walk.h"

#include <stdio.h>

#include <Entry.h>
#include <TypeConstants.h>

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
		return found != B_OK ? found : B_BAD_TYPE;
	}

	// The last selected entry first.
	for (int32 index = count - 1; index >= 0; index--) {
		if (msg->FindRef("refs", index, &ref) != B_OK)
			continue;
		// A link stands for what it leads to; the link itself is left alone.
		if (entry.SetTo(&ref, true) != B_OK)
			continue;
		if (!entry.IsFile())
			continue;
		if (node.SetTo(&entry) != B_OK)
			continue;
		status_t result = action(&node);
		if (result != B_OK)
			return result;
	}
	return B_OK;
}
