/*
 * Turns the lock layer's last refusal into one printable line.
 */
#include "clipboard_refusal.h"

#include "clipboard_lock.h"
#include "visible_text.h"

std::string clipboard_refusal()
{
	std::string path;
	std::string reason;
	// A refusal that names no path is left to the caller too.
	if (BPrivate::clipboard_lock_failure(&path, &reason) != B_NOT_ALLOWED ||
	    path.empty())
		return "";
	return visible_text(path) + ": " + visible_text(reason) +
	       ", so the clipboard is not locked";
}
