// Tool-private API of the layer (not installed): why a clipboard could not
// be locked, for tools that tell the user more than BClipboard::Lock's
// false.
#ifndef LIBBE_TOOL_CLIPBOARD_LOCK_H
#define LIBBE_TOOL_CLIPBOARD_LOCK_H

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

// Why the calling thread's last BClipboard::Lock that failed did so: B_OK
// when none has failed; B_NOT_ALLOWED when a folder of the store failed
// the ownership check or is a link; or the failing call's status
// (B_NO_MORE_FDS, B_PERMISSION_DENIED, ...). refusedPath and reason, when
// not NULL, receive the host path concerned and the reason in words.
status_t clipboard_lock_failure(std::string* refusedPath = NULL,
                                std::string* reason = NULL);

} // namespace BPrivate

#endif
