// The paste's own global; it shares type and file_node with the capture.
#ifndef TYPECLIP_PASTE_STATE_H
#define TYPECLIP_PASTE_STATE_H

#include <Entry.h>

#include "capture_state.h"

extern entry_ref file_ref; // copy of the folder reference of the last paste

#endif
