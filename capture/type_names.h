// The names the three deliverables agree on.
#ifndef TYPECLIP_TYPE_NAMES_H
#define TYPECLIP_TYPE_NAMES_H

// The attribute that holds a file's type.
extern const char type_attribute_name[];
// The one field of the clipboard type record; the copy and the cut write
// it, the paste reads it.
extern const char type_record_field[];

#endif
