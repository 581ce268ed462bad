// What the project's own frame tells of a move beyond its status (not
// installed; not for add-ons).
#ifndef LIBBE_MOVE_OUTCOME_H
#define LIBBE_MOVE_OUTCOME_H

namespace BPrivate
{

// After this thread's last BEntry::MoveTo: 0, or, when it moved the entry
// to another file system and the copy took its new name but the original
// could not be removed (MoveTo then failed, as mv leaves both), the errno
// of that removal.
int move_left_original();

} // namespace BPrivate

#endif
