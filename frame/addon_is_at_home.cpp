/*
 * Works out the folder of the running executable, prints it, and either returns because it is the
 * Tracker add-on folder or offers to move the file there. It relies on my_app_info, which main
 * fills before calling.
 */
#include <Alert.h>
#include <Entry.h>
#include <Path.h>
#include <String.h>

#include <cstdio>
#include <cstring>

#include "app_texts.h"
#include "error_check.h"
#include "shared_state.h"
#include "standalone.h"

namespace
{

const char kHomeFolder[] = "/boot/home/config/add-ons/Tracker/";

} // namespace

void addon_is_at_home()
{
	BEntry my_app_entry;
	BPath my_app_path;
	BString my_app_folder;

	// The true resolves a symbolic link, so the folder tested is that of the real file.
	error_check("addon_is_at_home():my_app_entry.SetTo()",
	            my_app_entry.SetTo(&my_app_info.ref, true));
	error_check("addon_is_at_home():my_app_path.SetTo()",
	            my_app_path.SetTo(&my_app_entry));

	// Without a path there is no folder text: the executable is then not
	// at home, and gets the offer like any other.
	if (my_app_path.Path() != NULL && my_app_path.Leaf() != NULL) {
		my_app_folder = my_app_path.Path();
		int32 pathLength = strlen(my_app_path.Path());
		int32 leafLength = strlen(my_app_path.Leaf());
		// Cuts the leaf but keeps the slash, as kHomeFolder ends in one: "/boot/home/x/Tool" is 17
		// - 4 = 13 characters, "/boot/home/x/".
		my_app_folder.Truncate(pathLength - leafLength, true);
	}
	fputs(my_app_folder.String(), stdout);
	printf("\n");

	if (my_app_folder == kHomeFolder) {
		printf("Add-On is at home. Let's get going with the files! \n");
		return;
	}
	BAlert* offer = new BAlert(app_offer_title, app_offer_text, "Don't move",
	                           "Move", NULL, B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
	// Index 1 is "Move"; 0 and -1 both leave the file where it is.
	if (offer->Go() == 1)
		install_myself();
}
