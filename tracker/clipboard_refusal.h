// Why the clipboard could not be locked, in the words of the add-on check.
#ifndef TRACKER_CLIPBOARD_REFUSAL_H
#define TRACKER_CLIPBOARD_REFUSAL_H

#include <string>

// When this thread's last failed clipboard lock was a refusal of a folder
// of the store (a link, a folder of another user, a mode others may
// write): "PATH: REASON, so the clipboard is not locked", escaped for the
// terminal. "" for any other failure, which the caller words itself.
std::string clipboard_refusal();

#endif
