// The description of one attribute of a node.
#ifndef _FS_ATTR_H
#define _FS_ATTR_H

#include <SupportDefs.h>

typedef struct attr_info {
	uint32 type; // type code the attribute was written with
	off_t size;  // its size in bytes
} attr_info;

#endif // _FS_ATTR_H
