// Reading the type of the entry that file_node stands for.
#ifndef TYPECLIP_READ_TYPE_H
#define TYPECLIP_READ_TYPE_H

#include <SupportDefs.h>

// Probe and read the type attribute of file_node into type, at most 256
// bytes, up to the first NUL among them. 0 when type has been set; -1 when
// the attribute is missing, cannot be probed or yields no bytes, in which
// case type keeps its text.
status_t read_type();

#endif
