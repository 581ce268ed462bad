// Helpers of the storage tests: mounts made for one test, and the count of
// open descriptors.
#ifndef TYPECLIP_TEST_STORAGE_SUPPORT_H
#define TYPECLIP_TEST_STORAGE_SUPPORT_H

#include <string>

// A file system mounted on a folder for the life of the object; unmounted
// (lazily) when it goes.
class ScratchMount
{
public:
	// Mounts a file system of type (ramfs, tmpfs) on folder, which exists.
	ScratchMount(const std::string& type, const std::string& folder);
	~ScratchMount();

	// Empty when mounted, else why not (for GTEST_SKIP).
	const std::string& failure() const
	{
		return fFailure;
	}

private:
	std::string fFolder;
	std::string fFailure;
	bool fMounted = false;
};

// The number of descriptors open in this process.
int open_descriptor_count();

#endif
