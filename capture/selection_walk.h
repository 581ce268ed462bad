// The walk over the entries of a selection message, shared by the removal
// and the paste, which differ only in what they do to each file.
#ifndef TYPECLIP_SELECTION_WALK_H
#define TYPECLIP_SELECTION_WALK_H

#include <Message.h>
#include <Node.h>
#include <SupportDefs.h>

// What the walk does to one selected plain file, opened as node. B_OK goes
// on with the next entry; any other result ends the walk.
typedef status_t (*selection_action)(BNode* node);

// Print heading, then visit the "refs" of msg from the last to the first
// and apply action to each entry that is a plain file or a link leading to
// one; any other entry is skipped without trace. Returns B_OK when every
// entry down to the first has been handled, the action's result when it
// fails, and, after printing that the message holds no refs,
// B_NAME_NOT_FOUND when it has no "refs" or B_BAD_TYPE when they are not
// references.
status_t walk_selection(BMessage* msg, const char* heading,
                        selection_action action);

#endif
