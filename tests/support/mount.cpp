/*
 * Mounts file systems for tests and runs test code where its mounts stay out of the parent's view.
 * A ScratchMount mounts in its constructor, keeps either the mounted flag or a failure text, and
 * unmounts in its destructor only what it mounted. The image and namespace helpers also report
 * trouble as text, so a caller can tell why a test cannot run.
 */
#include "mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "process.h"

ScratchMount::ScratchMount(const std::string& type, const std::string& folder,
                           const std::string& options, const std::string& image)
    : fFolder(folder)
{
	if (!image.empty()) {
		// A loop device is the mount program's to set up.
		std::string all = options.empty() ? "loop" : "loop," + options;
		process_result mounted = run_process(
		    {"/usr/bin/mount", "-t", type, "-o", all, image, folder});
		if (mounted.status == 0)
			fMounted = true;
		else
			fFailure = "mount -o loop " + image + ": " + mounted.err;
		return;
	}
	if (mount("none", folder.c_str(), type.c_str(), 0,
	          options.empty() ? nullptr : options.c_str()) == 0)
		fMounted = true;
	else
		fFailure =
		    "cannot mount " + type + " on " + folder + ": " + strerror(errno);
}

ScratchMount::~ScratchMount()
{
	// A plain unmount fails while something still uses the mount; MNT_DETACH then takes it out of
	// the tree at once and finishes when the last user is gone.
	if (fMounted && umount2(fFolder.c_str(), 0) != 0)
		umount2(fFolder.c_str(), MNT_DETACH);
}

std::string ScratchMount::remount_read_only()
{
	if (mount(nullptr, fFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
	          nullptr) != 0)
		return fFolder + ": " + strerror(errno);
	return "";
}

std::string make_ext4_image(const std::string& image, int size_kib)
{
	{
		// Creates the file, or empties an old one, and closes it, since truncate needs an existing
		// path. A size_kib of 1024 gives 1048576 bytes.
		std::ofstream out(image, std::ios::binary);
	}
	if (truncate(image.c_str(), (off_t)size_kib * 1024) != 0)
		return image + ": " + strerror(errno);
	process_result made = run_process({"/usr/sbin/mkfs.ext4", "-q", "-F", "-m",
	                                   "0", "-b", "4096", "-I", "256", image});
	if (made.status != 0)
		return "mkfs.ext4: " + made.err;
	return "";
}

int in_own_mount_namespace(const std::function<int()>& body, std::string* skip)
{
	if (geteuid() != 0) {
		*skip = "a mount namespace of the test's own needs root";
		return -1;
	}
	// The child says why it could not make the namespace on this pipe.
	int why[2];
	if (pipe2(why, O_CLOEXEC) != 0) {
		*skip = std::string("pipe: ") + strerror(errno);
		return -1;
	}
	pid_t child = fork();
	if (child == 0) {
		close(why[0]);
		// The new namespace starts with the parent's propagation settings, so without the
		// recursive MS_PRIVATE a mount under a shared one would spread back.
		if (unshare(CLONE_NEWNS) != 0 ||
		    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
			std::string error = std::string("unshare: ") + strerror(errno);
			(void)!write(why[1], error.data(), error.size());
			_exit(125);
		}
		close(why[1]);
		_exit(body());
	}
	// While the parent holds a write end, the read below would never see end of file after a
	// successful setup.
	close(why[1]);
	char text[256];
	ssize_t length = child > 0 ? read(why[0], text, sizeof text) : 0;
	close(why[0]);
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child) {
		*skip = std::string("fork: ") + strerror(errno);
		return -1;
	}
	if (length > 0) {
		*skip = std::string(text, (size_t)length);
		return -1;
	}
	// An exit status keeps only the low 8 bits of what body returns; a child ended by signal 9
	// gives 137.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string private_mount_namespace_failure()
{
	// Tried once per process; later calls return the same answer.
	static const std::string failure = [] {
		std::string unshare = find_program("unshare");
		if (unshare.empty())
			return std::string(
			    "unshare is not installed (scripts/setup --tests)");
		if (geteuid() != 0)
			return std::string("a mount namespace of its own takes root");
		process_options quick;
		quick.timeout_seconds = 10;
		process_result tried = run_process(
		    {unshare, "--mount", "--propagation", "private", "/bin/true"},
		    quick);
		if (tried.status == 0)
			return std::string();
		std::string why = tried.err;
		while (!why.empty() && why.back() == '\n')
			why.pop_back();
		return "no mount namespace of its own here (in a chroot whose / is "
		       "not a mount point?): " +
		       why;
	}();
	return failure;
}
