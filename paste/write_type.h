// The paste's second half: writing type to every selected plain file.
#ifndef TYPECLIP_WRITE_TYPE_H
#define TYPECLIP_WRITE_TYPE_H

#include <Message.h>
#include <SupportDefs.h>

// Write the text of type with its NUL as the B_STRING_TYPE type attribute
// of each plain file of msg's "refs", last selected first, stopping at the
// first write that does not take every byte. B_OK; B_ERROR after a failed
// write; the walk's status for a message without refs; B_NO_MEMORY, with
// no file touched, when the trace's texts cannot be made. status is left
// alone.
status_t write_type(BMessage* msg);

#endif
