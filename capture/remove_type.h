// The cut's second half: removing the type of every selected plain file.
#ifndef TYPECLIP_REMOVE_TYPE_H
#define TYPECLIP_REMOVE_TYPE_H

#include <Message.h>
#include <SupportDefs.h>

// Remove the type attribute from each plain file of msg's "refs", last
// selected first, stopping at the first removal that fails. B_OK, the
// failing removal's status (also left in status), or the walk's status for
// a message without refs.
status_t remove_type(BMessage* msg);

#endif
