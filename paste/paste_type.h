// The paste: the type from the clipboard type record onto the selection.
#ifndef TYPECLIP_PASTE_TYPE_H
#define TYPECLIP_PASTE_TYPE_H

#include <Entry.h>
#include <Message.h>

// Take the record's text into type, release the clipboard, and write type
// to the plain files of msg's "refs", tracing each step. The clipboard is
// only read. When the clipboard cannot be locked or holds no record,
// nothing is written.
void paste_type(entry_ref directory, BMessage* msg);

#endif
