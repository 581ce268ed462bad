#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <HostSupport.h>
#include <Path.h>
#include <String.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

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

// Whether entry lies in the system Tracker add-on folder, where the
// install put it for every user (a package's own file).
bool in_system_folder(const BEntry& entry)
{
	BPath system;
	BPath mine(&entry);
	BPath folder;
	return find_directory(B_BEOS_ADDONS_DIRECTORY, &system, false, NULL) ==
	           B_OK &&
	       system.Append("Tracker") == B_OK && mine.InitCheck() == B_OK &&
	       mine.GetParent(&folder) == B_OK &&
	       strcmp(folder.Path(), system.Path()) == 0;
}

// Put a link to the system's tool into the user's Tracker folder, in place
// of an entry of its name: made under a hidden name of this run's own (one
// that a killed run left never stands in the way), then moved over. A
// refused step gives its own status, never B_FILE_EXISTS, which the move
// takes for success.
status_t link_into(const BPath& addons_path, BDirectory* tracker_folder,
                   const BEntry& entry)
{
	BPath mine(&entry);
	std::string temporary;
	status_t result = B_FILE_EXISTS;
	for (int attempt = 0; attempt < 100 && result == B_FILE_EXISTS; attempt++) {
		temporary = std::string(".") + mine.Leaf() + ".link." +
		            std::to_string(getpid()) + "." + std::to_string(attempt);
		result =
		    tracker_folder->CreateSymLink(temporary.c_str(), mine.Path(), NULL);
	}
	if (result != B_OK)
		return result == B_FILE_EXISTS ? B_ERROR : result;
	BPath made(addons_path);
	made.Append("Tracker");
	made.Append(temporary.c_str());
	BEntry link(made.Path(), false);
	result = link.MoveTo(tracker_folder, mine.Leaf(), true);
	if (result != B_OK) {
		link.Remove();
		return result == B_FILE_EXISTS ? B_ERROR : result;
	}
	return B_OK;
}

// Say on standard error, beside the move failure message, that the tool
// was copied into the Tracker folder but its original could not be
// removed: both stay, as mv leaves them.
void tell_original_left(const BEntry& entry, const BPath& tracker_path,
                        int error)
{
	BPath original(&entry);
	BString originalHost;
	BString trackerHost;
	get_host_path(original.Path(), &originalHost);
	get_host_path(tracker_path.Path(), &trackerHost);
	fprintf(stderr,
	        "%s: %s: cannot be removed (%s); the copy in %s is installed, and "
	        "this one stays\n",
	        my_app_info.ref.name != NULL ? my_app_info.ref.name : "",
	        originalHost.String(), strerror(error), trackerHost.String());
}

// Whether the Tracker folder is one that only the user or root controls,
// checked as the host checks a folder before it loads an add-on from it:
// a tool moved into a folder that another user can write would be theirs
// to take or replace. When it is not, says why on standard error, which
// the trace does not use.
bool folder_is_trusted(const char* folder)
{
	BString refused;
	BString reason;
	if (check_code_folder(folder, &refused, &reason) == B_OK)
		return true;
	fprintf(stderr, "%s: %s: %s, so it is not moved there\n",
	        my_app_info.ref.name != NULL ? my_app_info.ref.name : "",
	        refused.String(), reason.String());
	return false;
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

	BPath tracker_path(addons_path.Path(), "Tracker");
	if (tracker_path.InitCheck() != B_OK ||
	    !folder_is_trusted(tracker_path.Path()))
		return move_failed();

	// Moving the system's copy would take it from every other user (and
	// from the package that installed it); the user gets a link to it,
	// which follows its upgrades.
	if (in_system_folder(my_entry))
		status = link_into(addons_path, &tracker_folder, my_entry);
	else
		status = my_entry.MoveTo(&tracker_folder, NULL, true);
	if (status != B_OK && status != B_FILE_EXISTS) {
		if (move_left_original() != 0)
			tell_original_left(my_entry, tracker_path, move_left_original());
		return move_failed();
	}
}
