// Quennick, the paste add-on: writes the type on the clipboard to every
// selected plain file.
#include <stdio.h>

#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <Roster.h>
#include <String.h>
#include <SupportDefs.h>
#include <TrackerAddOn.h>

#include "app_resources.h"
#include "app_texts.h"
#include "paste_state.h"
#include "paste_type.h"
#include "shared_state.h"

// Built in this order when the image loads, torn down in reverse.
status_t status;
app_info my_app_info;
BNode my_app_node;
entry_ref file_ref;
BNode file_node;
BString type;

#define QUENNICK_SIGNATURE "application/x-vnd.Tolvarin-Quennick-addon"

const char app_main_line[] = "\nQuennick -- main()\n";
const char app_signature[] = QUENNICK_SIGNATURE;
// Ends without a line feed, unlike the other two.
const char app_lost_message[] =
    "Uh, Hullo?..\n It's so dark I can't see where I am..";
const char app_offer_title[] = "Quennick";
const char app_offer_text[] = "Hi! I'm Quennick 001 !\n\nI'd like to live in\n"
                              "/boot/home/config/add-ons/Tracker/\n\nI could "
                              "try to move myself, if you like..";

APP_RESOURCES(
    QUENNICK_SIGNATURE, "Quennick",
    "Tracker add-on that reads a filetype from the clipboard and sets the type "
    "of the files you've selected. Used in conjunction with Lodestrel.");

extern "C" _EXPORT void process_refs(entry_ref directory, BMessage* msg,
                                     void* /*reserved*/)
{
	fputs("\nQuennick -- process_refs()\n", stdout);
	paste_type(directory, msg);
}
