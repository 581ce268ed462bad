// Lodestrel, the copy add-on: puts the type of the first selected entry on
// the clipboard.
#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <Roster.h>
#include <String.h>
#include <SupportDefs.h>
#include <TrackerAddOn.h>
#include <fs_attr.h>

#include "app_resources.h"
#include "app_texts.h"
#include "capture_state.h"
#include "capture_type.h"
#include "shared_state.h"

// Built in this order when the image loads, torn down in reverse.
status_t status;
app_info my_app_info;
BNode my_app_node;
BEntry file_entry;
BNode file_node;
BString type;
attr_info file_attr_info;

#define LODESTREL_SIGNATURE "application/x-vnd.Tolvarin-Lodestrel-addon"

const char app_main_line[] = "\nLodestrel -- main()\n";
const char app_signature[] = LODESTREL_SIGNATURE;
const char app_lost_message[] =
    "Uh, Hullo?..\n It's so dark I can't see where I am..\n";
const char app_offer_title[] = "Lodestrel";
const char app_offer_text[] = "Hi! I'm Lodestrel 001 !\n\nI'd like to live in\n"
                              "/boot/home/config/add-ons/Tracker/\n\nI could "
                              "try to move myself, if you like..";

APP_RESOURCES(
    LODESTREL_SIGNATURE, "Lodestrel",
    "Tracker add-on that copies the files filetype to the clipboard.");

namespace
{

const capture_variant kCopy = {
    "\nLodestrel -- process_refs()\n",
    "read_type() succesfull. :)\n",
    NULL,
};

} // namespace

extern "C" _EXPORT void process_refs(entry_ref directory, BMessage* msg,
                                     void* /*reserved*/)
{
	capture_type(directory, msg, kCopy);
}
