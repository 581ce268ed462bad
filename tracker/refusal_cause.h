// Why a file refused a change of its attributes, as its file system tells.
#ifndef TRACKER_REFUSAL_CAUSE_H
#define TRACKER_REFUSAL_CAUSE_H

#include <string>

#include <SupportDefs.h>

// The cause of a write or removal refused with status at the host path:
// "it is immutable", "it is append-only", "owned by another user" or
// "read-only file system"; empty when the file system names none.
std::string refusal_cause(const std::string& path, status_t status);

#endif
