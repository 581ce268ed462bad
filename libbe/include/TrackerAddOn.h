// The entry that Tracker calls in an add-on image.
#ifndef _TRACKER_ADDON_H
#define _TRACKER_ADDON_H

#include <Entry.h>
#include <Message.h>

// Called with the folder of the window, the message whose "refs" field
// lists the selected entries (owned by Tracker, only read), and a reserved
// pointer.
extern "C" _EXPORT void process_refs(entry_ref directory, BMessage* message,
                                     void* reserved);

#endif // _TRACKER_ADDON_H
