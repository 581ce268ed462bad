// tracker list: the add-ons that Tracker's add-on menu would offer, each
// with the folder it comes from.
#include <stdio.h>

#include "addon_folder.h"
#include "commands.h"
#include "folder_names.h"
#include "status_text.h"
#include "visible_text.h"

int list_command()
{
	std::vector<unread_folder> unread;
	for (const installed_addon& addon : installed_addons(&unread))
		printf("%s\t%s\n", visible_text(addon.name).c_str(),
		       visible_text(addon.folder).c_str());
	for (const unread_folder& folder : unread)
		fprintf(stderr, "tracker: %s: %s\n", folder_text(folder.folder).c_str(),
		        status_text(folder.status));
	return unread.empty() ? kExitOK : kExitFailed;
}
