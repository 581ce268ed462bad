/*
 * Gives the fault tests their scratch mounts, their ways of running the tracker, and probes of
 * other processes. Each mount made here goes through one private step into fMounts, and that list
 * is what the read-only remount searches and what the teardown empties. Runs as the unprivileged
 * user start through setpriv, so a test should first ask whether that user can run the tracker at
 * all. The free functions at the end keep no state: they poll /proc for a thread waiting on a
 * lock, or trim a trace.
 */
#include "faults_support.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

void FaultTest::TearDown()
{
	// Last mounted first: a mount may sit inside another.
	while (!fMounts.empty())
		fMounts.pop_back();
	AddonTest::TearDown();
}

bool FaultTest::is_root()
{
	return geteuid() == 0;
}

// Takes ownership either way: a failed mount is destroyed on return, a good one lives in fMounts
// until teardown. ADD_FAILURE does not end the test, so callers must check for "".
std::string FaultTest::_Mount(std::unique_ptr<ScratchMount> mount)
{
	if (!mount->failure().empty()) {
		ADD_FAILURE() << mount->failure();
		return "";
	}
	fMounts.push_back(std::move(mount));
	return fMounts.back()->folder();
}

std::string FaultTest::mount_fs(const std::string& name,
                                const std::string& type,
                                const std::string& options)
{
	return _Mount(
	    std::make_unique<ScratchMount>(type, make_folder(name), options));
}

std::string FaultTest::mount_ext4(const std::string& name, int size_kib)
{
	std::string image = path(name + ".img");
	std::string failure = make_ext4_image(image, size_kib);
	if (!failure.empty()) {
		ADD_FAILURE() << failure;
		return "";
	}
	return _Mount(
	    std::make_unique<ScratchMount>("ext4", make_folder(name), "", image));
}

void FaultTest::remount_read_only(const std::string& path)
{
	// The match is on the exact string, so pass the path that mount_fs or mount_ext4 returned.
	for (const std::unique_ptr<ScratchMount>& mount : fMounts) {
		if (mount->folder() == path) {
			ASSERT_EQ(mount->remount_read_only(), "");
			return;
		}
	}
	FAIL() << path << " was not mounted by the test";
}

void FaultTest::fill_up(const std::string& folder)
{
	std::string block(65536, 'x');
	// Writing to the disk hands back blocks reserved for writes still in
	// memory, so fill, sync and fill again until not one byte fits.
	for (int round = 0;; round++) {
		std::string filler = folder + "/filler-" + std::to_string(round);
		int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
		              0644);
		if (fd < 0) {
			// A full disk may refuse even the new file's entry; that too ends the filling.
			ASSERT_TRUE(errno == ENOSPC) << filler << ": " << strerror(errno);
			break;
		}
		size_t total = 0;
		// Large writes first, then ever smaller ones for the last blocks.
		for (size_t chunk = block.size(); chunk > 0;) {
			ssize_t written = write(fd, block.data(), chunk);
			if (written < 0) {
				ASSERT_EQ(errno, ENOSPC) << strerror(errno);
				// The size halves at each refusal, 65536, 32768 and so on to 1, then 0 ends the
				// loop. A short write only adds to total, and the same size is tried again.
				chunk /= 2;
			} else {
				total += written;
			}
		}
		fsync(fd);
		close(fd);
		sync();
		// A round that could not place a single byte after the previous sync proves the disk full.
		if (total == 0)
			break;
	}
}

std::string FaultTest::write_refs(const std::vector<std::string>& paths)
{
	// The counter gives each list its own file, refs-0, refs-1 and so on, so an earlier list is
	// never overwritten within a test.
	std::string list = path("refs-" + std::to_string(fLists++));
	std::string content;
	for (const std::string& p : paths)
		content += p + '\0';
	write_file(list, content);
	return list;
}

std::string FaultTest::run_listed(const std::string& name,
                                  const std::vector<std::string>& paths)
{
	process_result result =
	    run_tracker({"run", bin_path(name), "--folder", root(), "--refs-from",
	                 write_refs(paths)});
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	return result.out;
}

process_result
FaultTest::run_tracker_as_nobody(const std::vector<std::string>& args,
                                 const process_options& options)
{
	// setpriv replaces itself with the tracker, so the status returned is the tracker's own.
	// Clearing the groups keeps root's supplementary groups from granting access.
	std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534",
	                              "--regid=65534", "--clear-groups",
	                              bin_path("tracker")};
	argv.insert(argv.end(), args.begin(), args.end());
	process_options with_home = options;
	with_home.env.push_back("HOME=/nonexistent");
	return run_process(argv, with_home);
}

bool FaultTest::nobody_can_run_tracker()
{
	// -1 means not asked yet, then 0 or 1; the probe runs once per test process.
	static int answer = -1;
	if (answer < 0)
		answer =
		    run_process({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
		                 "--clear-groups", bin_path("tracker"), "--help"})
		        .status == 0;
	return answer == 1;
}

std::string FaultTest::nobody_boot()
{
	std::string boot = make_folder("nobody-boot");
	EXPECT_EQ(chown(boot.c_str(), kNobody, kNobody), 0) << strerror(errno);
	return boot;
}

void FaultTest::put_record(const std::string& field, const std::string& value)
{
	std::string file = path("record-value");
	write_file(file, value);
	process_result result =
	    run_process({clipboard_helper(), "put", field, file});
	ASSERT_EQ(result.status, 0) << result.out << result.err;
}

bool blocked_on_lock(pid_t pid)
{
	// Any of its threads: the clipboard's lock is waited for by a thread
	// of its own while the caller waits for it a bounded time.
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	std::error_code error;
	// With the error code, a process that is already gone gives an empty listing instead of an
	// exception.
	for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
		std::ifstream in(task.path() / "syscall");
		long number = -1;
		if (in >> number && (number == SYS_flock || number == SYS_fcntl))
			return true; // else "running", or no such thread
	}
	return false;
}

bool wait_until_blocked_on_lock(pid_t pid, int timeout_ms)
{
	// Only the sleeps are counted, so the default 10000 means up to 1000 polls and somewhat more
	// real time.
	for (int spent = 0; spent < timeout_ms; spent += 10) {
		if (blocked_on_lock(pid))
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return blocked_on_lock(pid);
}

std::string after_clipboard_dump(const std::string& trace)
{
	const std::string mark = "clipper is not NULL. Good.\n";
	size_t at = trace.find(mark);
	// Without the mark the whole trace comes back, so a failed comparison shows what was printed.
	return at == std::string::npos ? trace : trace.substr(at + mark.size());
}

std::string clipboard_helper()
{
	return std::string(TYPECLIP_TEST_DIR) + "/faults_clipboard_helper";
}
