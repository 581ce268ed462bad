// The globals of the type being carried and of the entry it comes from.
// Each deliverable defines those it has in its apps/ source: type and
// file_node in all three, file_entry and file_attr_info in the copy and the
// cut.
#ifndef TYPECLIP_CAPTURE_STATE_H
#define TYPECLIP_CAPTURE_STATE_H

#include <Entry.h>
#include <Node.h>
#include <String.h>
#include <fs_attr.h>

extern BString type;             // the MIME type being carried
extern BEntry file_entry;        // the entry being captured
extern BNode file_node;          // the node being worked on
extern attr_info file_attr_info; // the probe of its type attribute

#endif
