#include "faults_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

extern char** environ;

void FaultTest::TearDown()
{
	// Last mounted first: a mount may sit inside another.
	for (auto mount = fMounts.rbegin(); mount != fMounts.rend(); ++mount) {
		if (umount2(mount->c_str(), 0) != 0)
			umount2(mount->c_str(), MNT_DETACH);
	}
	fMounts.clear();
	AddonTest::TearDown();
}

bool FaultTest::is_root()
{
	return geteuid() == 0;
}

std::string FaultTest::mount_fs(const std::string& name,
	const std::string& type, const std::string& options)
{
	std::string where = make_folder(name);
	if (mount("none", where.c_str(), type.c_str(), 0,
			options.empty() ? nullptr : options.c_str())
		!= 0) {
		ADD_FAILURE() << "mount -t " << type << " " << where << ": "
					  << strerror(errno);
		return "";
	}
	fMounts.push_back(where);
	return where;
}

std::string FaultTest::mount_ext4(const std::string& name, int size_kib)
{
	std::string image = path(name + ".img");
	{
		std::ofstream out(image, std::ios::binary);
	}
	if (truncate(image.c_str(), (off_t)size_kib * 1024) != 0) {
		ADD_FAILURE() << image << ": " << strerror(errno);
		return "";
	}
	process_result made = run_process({"/usr/sbin/mkfs.ext4", "-q", "-F",
		"-m", "0", "-b", "4096", "-I", "256", image});
	if (made.status != 0) {
		ADD_FAILURE() << "mkfs.ext4: " << made.err;
		return "";
	}
	std::string where = make_folder(name);
	process_result mounted = run_process({"/usr/bin/mount", "-o", "loop",
		image, where});
	if (mounted.status != 0) {
		ADD_FAILURE() << "mount -o loop: " << mounted.err;
		return "";
	}
	fMounts.push_back(where);
	return where;
}

void FaultTest::remount_read_only(const std::string& path)
{
	ASSERT_EQ(mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
				  nullptr),
		0)
		<< path << ": " << strerror(errno);
}

void FaultTest::fill_up(const std::string& folder)
{
	std::string block(65536, 'x');
	// Writing to the disk hands back blocks reserved for writes still in
	// memory, so fill, sync and fill again until not one byte fits.
	for (int round = 0;; round++) {
		std::string filler = folder + "/filler-" + std::to_string(round);
		int fd = open(filler.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (fd < 0) {
			ASSERT_TRUE(errno == ENOSPC) << filler << ": " << strerror(errno);
			break;
		}
		size_t total = 0;
		// Large writes first, then ever smaller ones for the last blocks.
		for (size_t chunk = block.size(); chunk > 0;) {
			ssize_t written = write(fd, block.data(), chunk);
			if (written < 0) {
				ASSERT_EQ(errno, ENOSPC) << strerror(errno);
				chunk /= 2;
			} else {
				total += written;
			}
		}
		fsync(fd);
		close(fd);
		sync();
		if (total == 0)
			break;
	}
}

std::string FaultTest::write_refs(const std::vector<std::string>& paths)
{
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
	process_result result = run_tracker({"run", bin_path(name), "--folder",
		root(), "--refs-from", write_refs(paths)});
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	return result.out;
}

process_result FaultTest::run_tracker_as_nobody(
	const std::vector<std::string>& args, const process_options& options)
{
	std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534",
		"--regid=65534", "--clear-groups", bin_path("tracker")};
	argv.insert(argv.end(), args.begin(), args.end());
	process_options with_home = options;
	with_home.env.push_back("HOME=/nonexistent");
	return run_process(argv, with_home);
}

bool FaultTest::nobody_can_run_tracker()
{
	static int answer = -1;
	if (answer < 0)
		answer = run_process({"/usr/bin/setpriv", "--reuid=65534",
					 "--regid=65534", "--clear-groups", bin_path("tracker"),
					 "--help"})
					 .status
			== 0;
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
	process_result result = run_process({clipboard_helper(), "put", field,
		file});
	ASSERT_EQ(result.status, 0) << result.out << result.err;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
	const std::vector<std::string>& env)
{
	int in[2], out[2];
	if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
		return;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, in[0], 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

	std::vector<std::string> environment;
	for (char** e = environ; *e != nullptr; e++)
		environment.push_back(*e);
	environment.insert(environment.end(), env.begin(), env.end());
	std::vector<std::string> args = argv;
	std::vector<char*> argp, envp;
	for (std::string& a : args)
		argp.push_back(a.data());
	argp.push_back(nullptr);
	for (std::string& e : environment)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	if (posix_spawn(&fPid, argp[0], &actions, &attributes, argp.data(),
			envp.data())
		!= 0)
		fPid = -1;
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	close(in[0]);
	close(out[1]);
	fInput = in[1];
	fOut = out[0];
	signal(SIGPIPE, SIG_IGN);
}

BackgroundProcess::~BackgroundProcess()
{
	if (fPid > 0 && !fReaped) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
	if (fInput >= 0)
		close(fInput);
	if (fOut >= 0)
		close(fOut);
}

bool BackgroundProcess::_Read(int timeout_ms)
{
	if (fOut < 0)
		return false;
	pollfd pfd{fOut, POLLIN, 0};
	if (poll(&pfd, 1, timeout_ms) <= 0)
		return false;
	char buffer[65536];
	ssize_t n = read(fOut, buffer, sizeof buffer);
	if (n <= 0) {
		close(fOut);
		fOut = -1;
		return false;
	}
	fOutput.append(buffer, n);
	return true;
}

std::string BackgroundProcess::read_line(int timeout_ms)
{
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (;;) {
		size_t end = fOutput.find('\n');
		if (end != std::string::npos) {
			std::string line = fOutput.substr(0, end + 1);
			fOutput.erase(0, end + 1);
			return line;
		}
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		int spent = (int)((now.tv_sec - start.tv_sec) * 1000
			+ (now.tv_nsec - start.tv_nsec) / 1000000);
		if (spent >= timeout_ms || !_Read(timeout_ms - spent))
			return "";
	}
}

void BackgroundProcess::close_input()
{
	if (fInput >= 0)
		close(fInput);
	fInput = -1;
}

void BackgroundProcess::kill_now(int signal)
{
	if (fPid > 0 && !fReaped)
		kill(fPid, signal);
}

int BackgroundProcess::wait(int timeout_ms)
{
	if (fPid <= 0)
		return -1;
	timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (;;) {
		int wstatus;
		pid_t done = waitpid(fPid, &wstatus, WNOHANG);
		if (done == fPid) {
			fReaped = true;
			while (_Read(0)) {
			}
			return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
									  : 128 + WTERMSIG(wstatus);
		}
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		int spent = (int)((now.tv_sec - start.tv_sec) * 1000
			+ (now.tv_nsec - start.tv_nsec) / 1000000);
		if (spent >= timeout_ms) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			fReaped = true;
			return -1;
		}
		// Drain the output meanwhile, so the child never blocks on a full
		// pipe.
		if (!_Read(20))
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
}

bool blocked_on_lock(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
	long number = -1;
	if (!(in >> number))
		return false; // "running", or no such process
	return number == SYS_flock || number == SYS_fcntl;
}

bool wait_until_blocked_on_lock(pid_t pid, int timeout_ms)
{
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
	return at == std::string::npos ? trace : trace.substr(at + mark.size());
}

std::string clipboard_helper()
{
	return std::string(TYPECLIP_TEST_DIR) + "/faults_clipboard_helper";
}
