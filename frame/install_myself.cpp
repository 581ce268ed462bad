#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>

#include <cstdio>

#include "shared_state.h"
#include "standalone.h"

namespace
{

// Each step runs only when all before it were accepted; a refused step
// ends the move with this message, whichever it was.
void move_failed()
{
	printf("Help! Something's wrong. I can't move myself to \n"
	       "/boot/home/config/add-ons/Tracker/");
}

} // namespace

void install_myself()
{
	BEntry my_entry;
	BPath addons_path;
	BDirectory addons_folder;
	BDirectory tracker_folder;

	status = my_entry.SetTo(&my_app_info.ref, false);
	if (status != B_OK)
		return move_failed();

	status = find_directory(B_USER_ADDONS_DIRECTORY, &addons_path, true, NULL);
	if (status != B_OK && status != B_FILE_EXISTS)
		return move_failed();

	if (addons_folder.SetTo(addons_path.Path()) != B_OK)
		return move_failed();

	status = addons_folder.CreateDirectory("Tracker", &tracker_folder);
	if (status == B_FILE_EXISTS) {
		status = tracker_folder.SetTo(&addons_folder, "Tracker");
		if (status != B_OK)
			return move_failed();
	} else if (status != B_OK) {
		return move_failed();
	}

	if (tracker_folder.InitCheck() != B_OK)
		return move_failed();

	status = my_entry.MoveTo(&tracker_folder, NULL, true);
	if (status != B_OK && status != B_FILE_EXISTS)
		return move_failed();
}
