// Human texts for the platform's status codes, for the host's messages.
#ifndef TRACKER_STATUS_TEXT_H
#define TRACKER_STATUS_TEXT_H

#include <SupportDefs.h>

// The text for status, such as "Entry not found"; a code without a text of
// its own reads "Unknown error (CODE)", in a buffer that the next call
// reuses.
const char* status_text(status_t status);

#endif
