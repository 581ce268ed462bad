// find_directory: the platform's well-known folders.
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

class BPath;
class BVolume;

// The folders this layer knows; the values are the platform's.
typedef enum {
	B_BEOS_ADDONS_DIRECTORY = 1002, // the system's add-ons
	B_USER_ADDONS_DIRECTORY = 3002  // the user's add-ons
} directory_which;

// Set path to the folder `which` stands for. The user's add-on folder is a
// "/boot/..." path of the boot volume; with create true it and its parents
// are made when missing, each 0755 whatever the umask. The system's add-on
// folder is a host path: typeclip/add-ons in the library folder of the
// install the layer was loaded from (PREFIX/lib/typeclip/add-ons), never
// made here. volume NULL means the boot volume, the only one there is.
// B_OK; B_BAD_VALUE for an unknown `which`, a NULL path or a refused boot
// volume setting; B_ENTRY_NOT_FOUND when the layer's own place is unknown;
// or the status of the failing creation.
status_t find_directory(directory_which which, BPath* path, bool create = false,
                        BVolume* volume = NULL);

#endif // _FIND_DIRECTORY_H
