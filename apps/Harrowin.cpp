// Harrowin, the cut add-on: puts the type of the first selected entry on
// the clipboard, then removes the type of every selected plain file.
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
#include "remove_type.h"
#include "shared_state.h"

// Built in this order when the image loads, torn down in reverse.
status_t status;
app_info my_app_info;
BNode my_app_node;
BEntry file_entry;
BNode file_node;
BString type;
attr_info file_attr_info;

#define HARROWIN_SIGNATURE "application/x-vnd.Tolvarin-Harrowin-addon"

const char app_main_line[] = "\nHarrowin -- main()\n";
const char app_signature[] = HARROWIN_SIGNATURE;
const char app_lost_message[] =
    "Uh, Hullo?..\n It's so dark I can't see where I am..\n";
const char app_offer_title[] = "Harrowin";
const char app_offer_text[] = "Hi! I'm Harrowin 001 !\n\nI'd like to live in\n"
                              "/boot/home/config/add-ons/Tracker/\n\nI could "
                              "try to move myself, if you like..";

APP_RESOURCES(
    HARROWIN_SIGNATURE, "Harrowin",
    "Tracker add-on that copies the filetype of the first file, in a set of "
    "files, to the clipboard,\nand then removes the type of the files.");

namespace
{

// The removal runs only once the type is safely on the clipboard: after a
// refused lock or a failed commit it would lose the types for good.
const capture_variant kCut = {
    "\nHarrowin -- process_refs()\n",
    "read_type() successful. :)\n",
    remove_type,
};

} // namespace

extern "C" _EXPORT void process_refs(entry_ref directory, BMessage* msg,
                                     void* /*reserved*/)
{
	capture_type(directory, msg, kCut);
}
