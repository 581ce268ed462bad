// Human texts for the platform's status codes, for the host's messages.
#ifndef TRACKER_STATUS_TEXT_H
#define TRACKER_STATUS_TEXT_H

#include <SupportDefs.h>

// The text for status, such as "No such file or directory"; a code without a
// text of its own reads "Unknown error (CODE)", in a buffer that the next call
// reuses.
const char* status_text(status_t status);

// The same text for a Linux errno value, so that one failure reads the
// same whichever call met it.
const char* errno_text(int error);

#endif
