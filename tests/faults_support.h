// What the fault tests share: real file systems mounted in the scratch
// folder, programs run in the background or as an unprivileged user, and
// the pieces of a trace that the tests compare.
#ifndef TYPECLIP_TEST_FAULTS_SUPPORT_H
#define TYPECLIP_TEST_FAULTS_SUPPORT_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "addons_support.h"
#include "mount.h"

// The unprivileged user the tests run programs as.
inline constexpr uid_t kNobody = 65534;

class FaultTest : public AddonTest
{
protected:
	// Unmounts whatever the test mounted, then removes the scratch folder.
	void TearDown() override;

	static bool is_root();

	// Mount a new file system of type (with mount options, "" for none) on
	// a new folder name inside root(); its path, or "" when the mount
	// failed (the test then fails).
	std::string mount_fs(const std::string& name, const std::string& type,
	                     const std::string& options = "");
	// An ext4 file system of size_kib on a loop device, without blocks
	// reserved for root, mounted on the new folder name; its path or "".
	std::string mount_ext4(const std::string& name, int size_kib);
	// Remount the file system at path read-only.
	void remount_read_only(const std::string& path);
	// Fill the file system that holds folder until no block is left.
	void fill_up(const std::string& folder);

	// A NUL-separated list of paths in a new file, for --refs-from.
	std::string write_refs(const std::vector<std::string>& paths);

	// `tracker run` of the built add-on name over the paths, handed through
	// --refs-from, with the folder root(); checks the exit status and that
	// standard error is empty, and returns standard output.
	std::string run_listed(const std::string& name,
	                       const std::vector<std::string>& paths);

	// Run the tracker as kNobody, with the environment options gives.
	process_result run_tracker_as_nobody(const std::vector<std::string>& args,
	                                     const process_options& options = {});
	// Whether kNobody can run the tracker at all (the build folder may lie
	// where that user cannot reach it).
	static bool nobody_can_run_tracker();
	// A boot volume of kNobody's own inside root().
	std::string nobody_boot();

	// Put a record with field name and value on the clipboard through the
	// layer itself, as another writer could (the value is read from a file,
	// so it may be any length).
	void put_record(const std::string& field, const std::string& value);

private:
	// Keep mount, or fail the test with why it is not mounted; its folder
	// or "".
	std::string _Mount(std::unique_ptr<ScratchMount> mount);

	std::vector<std::unique_ptr<ScratchMount>> fMounts;
	int fLists = 0;
};

// A program running in the background (the test support's one runner),
// with pipes on its standard input and standard output; its group is
// ended and the program reaped when the object goes.
class BackgroundProcess : public child_process
{
public:
	BackgroundProcess(const std::vector<std::string>& argv,
	                  const std::vector<std::string>& env = {})
	{
		process_options options;
		options.env = env;
		// Ended with the test even when the test process is killed (a
		// helper that loops until it is killed would go on forever).
		options.watched = true;
		start(argv, options);
	}

	void kill_now(int signal)
	{
		signal_group(signal);
	}
	// Wait for its end, reading the rest of its output; its exit status
	// (128 + signal when killed), or -1 when it has not ended in time (it
	// is then killed).
	int wait(int timeout_ms = 30000)
	{
		int status = wait_for(timeout_ms);
		if (status < 0)
			stop(0);
		return status;
	}
};

// Whether a thread of the process is blocked in a lock call (flock or
// fcntl) right now.
bool blocked_on_lock(pid_t pid);
// Poll until blocked_on_lock(pid), at most timeout_ms; its last answer.
bool wait_until_blocked_on_lock(pid_t pid, int timeout_ms = 10000);

// The part of a paste's trace from the lookup of the record on, so that the
// lines the platform prints of the data message stay out of the comparison.
std::string after_clipboard_dump(const std::string& trace);

// The path of the clipboard helper program of the tests.
std::string clipboard_helper();

#endif
