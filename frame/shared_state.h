// The globals that every deliverable defines in its apps/ source, in this
// order of construction: my_app_info, my_app_node, then the add-on's own
// (file_entry or file_ref, file_node, type). status needs no construction.
#ifndef TYPECLIP_SHARED_STATE_H
#define TYPECLIP_SHARED_STATE_H

#include <Node.h>
#include <Roster.h>
#include <SupportDefs.h>

extern status_t status;      // result of the last reported call
extern app_info my_app_info; // the running executable, stand-alone only
extern BNode my_app_node;    // its node, stand-alone only

#endif
