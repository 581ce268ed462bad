// Helpers of the storage tests: mounts made for one test, and the count of
// open descriptors.
#ifndef TYPECLIP_TEST_STORAGE_SUPPORT_H
#define TYPECLIP_TEST_STORAGE_SUPPORT_H

#include <string>

#include "mount.h" // ScratchMount

// The number of descriptors open in this process.
int open_descriptor_count();

#endif
