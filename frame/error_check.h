// The status report: a caption and the name of a status code on one line.
#ifndef TYPECLIP_ERROR_CHECK_H
#define TYPECLIP_ERROR_CHECK_H

#include <SupportDefs.h>

// Print caption unchanged, then the line of code's name when it is one of
// the named codes. Any other value prints the caption alone and leaves the
// line open for the caller's next output.
void error_check(const char* caption, status_t code);

#endif
