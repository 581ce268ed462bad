// find_directory: the platform's well-known folders.
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

class BPath;
class BVolume;

// The folders this layer knows; the values are the platform's.
typedef enum { B_USER_ADDONS_DIRECTORY = 3002 } directory_which;

// Set path to the folder `which` stands for, as a "/boot/..." path of the
// boot volume; with create true the folder and its parents are made when
// missing, each 0755 whatever the umask. volume NULL means the boot
// volume, the only one there is. B_OK; B_BAD_VALUE for an unknown `which`,
// a NULL path or a refused boot volume setting; or the status of the
// failing creation.
status_t find_directory(directory_which which, BPath* path, bool create = false,
                        BVolume* volume = NULL);

#endif // _FIND_DIRECTORY_H
