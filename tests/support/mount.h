// File systems mounted in a test's scratch folder (as root): the test
// support's one mount helper.
#ifndef TYPECLIP_TEST_MOUNT_H
#define TYPECLIP_TEST_MOUNT_H

#include <functional>
#include <string>

// A file system mounted on a folder for the life of the object; unmounted
// when it goes (lazily, when something still uses it).
class ScratchMount
{
public:
	// Mounts a new file system of type (ramfs, tmpfs, ...) with the mount
	// options ("" for none) on folder, which exists. With image, the file
	// system in that file is mounted through a loop device instead.
	ScratchMount(const std::string& type, const std::string& folder,
	             const std::string& options = "",
	             const std::string& image = "");
	~ScratchMount();
	ScratchMount(const ScratchMount&) = delete;
	ScratchMount& operator=(const ScratchMount&) = delete;

	// Empty when mounted, else why not (for GTEST_SKIP or a failure).
	const std::string& failure() const
	{
		return fFailure;
	}
	const std::string& folder() const
	{
		return fFolder;
	}

	// Make it read-only; empty, or why it failed.
	std::string remount_read_only();

private:
	std::string fFolder;
	std::string fFailure;
	bool fMounted = false;
};

// Make an ext4 file system of size_kib in a new file image, without blocks
// reserved for root; empty, or why it failed.
std::string make_ext4_image(const std::string& image, int size_kib);

// Run body in a child process with a mount namespace of its own (as root),
// whose mounts nobody else sees and which go with the child: body may
// mount a tmpfs on the host's /boot, or take /proc away. Its result is the
// child's exit status. -1, with *skip saying why, when no such namespace
// can be made here.
int in_own_mount_namespace(const std::function<int()>& body, std::string* skip);

// Empty when a program can be run in a mount namespace of its own with
// private propagation (`unshare --mount --propagation private`), else why
// not: it takes root, and a chroot whose / is not a mount point refuses
// the propagation. Asked once, at once.
std::string private_mount_namespace_failure();

#endif
