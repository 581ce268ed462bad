// Many processes on one clipboard at once, a lock holder that dies, and a
// second user of the machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "faults_support.h"

namespace
{

class Concurrency : public FaultTest
{
};

// The type copier i carries: distinct text and length for each, so that a
// mixture of two records, or a record cut short, is never one of them.
std::string copier_type(int i)
{
	return "text/copier-" + std::to_string(i) + "-" +
	       std::string(1 + i * 13, (char)('a' + i));
}

// The text a paste's trace gives after "type: ", or "" when it has none.
std::string pasted_type(const std::string& trace)
{
	const std::string mark = "Ok, got the string from clipper..\ntype: ";
	std::string rest = after_clipboard_dump(trace);
	if (rest.rfind(mark, 0) != 0)
		return "";
	size_t end = rest.find('\n', mark.size());
	return rest.substr(mark.size(), end - mark.size());
}

// Rounds of each process: 10, or what scripts/stress asks for.
int rounds()
{
	const char* setting = getenv("TYPECLIP_STRESS_ROUNDS");
	int value = setting != nullptr ? atoi(setting) : 0;
	return value > 0 ? value : 10;
}

// 16 processes copy their own types in a loop while 16 others paste: every
// paste takes a whole record that one copy committed, every file receives
// exactly what its paste printed, and nobody waits forever.
TEST_F(Concurrency, CopiesAndPastesNeverSeeATornRecord)
{
	const int kCopiers = 16, kPasters = 16, kRounds = rounds();
	std::set<std::string> committed;
	for (int i = 0; i < kCopiers; i++) {
		give_type(make_file("source-" + std::to_string(i)),
		          copier_type(i) + kNul);
		committed.insert(copier_type(i));
	}
	for (int j = 0; j < kPasters; j++)
		make_file("target-" + std::to_string(j));
	ASSERT_NE(run_addon("Lodestrel", {path("source-0")}).find("succesfull"),
	          std::string::npos);

	struct outcome {
		int status;
		std::string trace;
		std::optional<std::string> written; // pastes only
	};
	std::vector<std::vector<outcome>> copies(kCopiers), pastes(kPasters);
	process_options options;
	options.timeout_seconds = 30;
	std::vector<std::thread> threads;
	for (int i = 0; i < kCopiers; i++) {
		threads.emplace_back([&, i] {
			for (int round = 0; round < kRounds; round++) {
				process_result r =
				    run_tracker({"run", bin_path("Lodestrel"),
				                 path("source-" + std::to_string(i))},
				                options);
				copies[i].push_back({r.status, r.out, std::nullopt});
			}
		});
	}
	for (int j = 0; j < kPasters; j++) {
		threads.emplace_back([&, j] {
			std::string target = path("target-" + std::to_string(j));
			for (int round = 0; round < kRounds; round++) {
				process_result r =
				    run_tracker({"run", bin_path("Quennick"), target}, options);
				pastes[j].push_back({r.status, r.out, type_of(target)});
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();

	for (int i = 0; i < kCopiers; i++) {
		for (const outcome& copy : copies[i]) {
			EXPECT_EQ(copy.status, 0) << "copier " << i;
			EXPECT_TRUE(copy.trace.ends_with("read_type() succesfull. :)\n\n"))
			    << "copier " << i << ":\n"
			    << copy.trace;
		}
	}
	for (int j = 0; j < kPasters; j++) {
		for (const outcome& paste : pastes[j]) {
			EXPECT_EQ(paste.status, 0) << "paster " << j;
			std::string type = pasted_type(paste.trace);
			EXPECT_EQ(committed.count(type), 1u)
			    << "paster " << j << " took a type no copy committed:\n"
			    << paste.trace.substr(0, 2000);
			EXPECT_EQ(paste.written, type + kNul) << "paster " << j;
		}
	}
	// What stays on the clipboard is a whole record too.
	EXPECT_EQ(
	    committed.count(pasted_type(run_addon("Quennick", {path("target-0")}))),
	    1u);
}

// A process killed while it holds the lock: the copy that waited for it
// goes on at once, and the clipboard works as before.
TEST_F(Concurrency, HolderKilledWithTheLockLeavesTheClipboardUsable)
{
	give_type(make_file("source"), "text/after-the-kill" + kNul);
	give_type(make_file("target"), "text/old" + kNul);
	BackgroundProcess holder({clipboard_helper(), "hold"});
	ASSERT_EQ(holder.read_line(), "locked\n");
	BackgroundProcess copy(
	    {bin_path("tracker"), "run", bin_path("Lodestrel"), path("source")});
	// The copy waits for the lock rather than failing or going on.
	ASSERT_TRUE(wait_until_blocked_on_lock(copy.pid()));
	holder.kill_now(SIGKILL);
	EXPECT_EQ(holder.wait(), 128 + SIGKILL);
	ASSERT_EQ(copy.wait(10000), 0);
	EXPECT_TRUE(copy.output().ends_with("read_type() succesfull. :)\n\n"))
	    << copy.output();

	std::string pasted = run_addon("Quennick", {path("target")});
	EXPECT_NE(pasted.find("type: text/after-the-kill\n"), std::string::npos)
	    << pasted;
	EXPECT_EQ(type_of(path("target")), "text/after-the-kill" + kNul);
}

// Another user of the machine, pointed at this user's boot volume, can
// neither read the clipboard nor change it.
TEST_F(Concurrency, AnotherUserCanNeitherReadNorWriteTheClipboard)
{
	if (!is_root())
		GTEST_SKIP() << "switching to another user needs root";
	if (!nobody_can_run_tracker())
		GTEST_SKIP() << "user 65534 cannot run the built tracker";
	give_type(make_file("secret"), "text/secret-of-root" + kNul);
	ASSERT_NE(run_addon("Lodestrel", {path("secret")}).find("succesfull"),
	          std::string::npos);
	std::string store = clipboard_folder() + "/system";
	struct stat st;
	ASSERT_EQ(stat(clipboard_folder().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0700u);
	ASSERT_EQ(stat(store.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	std::string before = read_file(store);

	// Their own files, in a folder of theirs.
	std::string theirs = make_folder("theirs");
	ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
	std::string file = theirs + "/file";
	write_file(file, "");
	give_type(file, "text/theirs" + kNul);
	ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);

	process_result shown = run_tracker_as_nobody({"clipboard"});
	EXPECT_EQ(shown.out.find("secret"), std::string::npos) << shown.out;
	EXPECT_EQ(shown.err.find("secret"), std::string::npos) << shown.err;

	process_result pasted = run_tracker_as_nobody(
	    {"run", bin_path("Quennick"), "--folder", theirs, file});
	EXPECT_EQ(pasted.out.find("secret"), std::string::npos) << pasted.out;
	EXPECT_EQ(type_of(file), "text/theirs" + kNul);

	process_result copied = run_tracker_as_nobody(
	    {"run", bin_path("Lodestrel"), "--folder", theirs, file});
	// Their clipboard cannot be locked: a failed copy.
	EXPECT_EQ(copied.status, 1) << copied.err;
	run_tracker_as_nobody({"clipboard", "clear"});
	EXPECT_EQ(read_file(store), before);
	EXPECT_EQ(type_of(path("secret")), "text/secret-of-root" + kNul);
}

} // namespace

namespace
{

// The setting for a program run under strace: LeakSanitizer cannot work in
// a traced process, so a sanitized build's leak check is off there.
std::string traced_asan_options()
{
	const char* options = getenv("ASAN_OPTIONS");
	return std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
	       ":detect_leaks=0";
}

// Twelve processes at once over the same 30 files, each with a clipboard
// of its own: pastes of two types (one of them as a second user, one with
// every attribute write slowed by strace), and cuts. Afterwards every file
// has a type and a mirror that agree, or neither.
TEST_F(Concurrency, PastesAndCutsAtOnceLeaveTypeAndMirrorAgreeing)
{
	const int kFiles = 30, kWorkers = 12, kRounds = rounds();
	const std::string types[] = {"image/png", "text/x-a-longer-type"};
	std::string folder = make_folder("shared");
	chmod(folder.c_str(), 0777);
	std::vector<std::string> files;
	for (int i = 0; i < kFiles; i++) {
		files.push_back(make_file("shared/f" + std::to_string(i)));
		chmod(files.back().c_str(), 0666);
	}
	bool second_user = is_root() && nobody_can_run_tracker();
	bool slowed = access("/usr/bin/strace", X_OK) == 0;

	struct worker {
		std::string addon;
		std::vector<std::string> env;
		bool as_nobody = false;
		bool slowed = false;
	};
	std::vector<worker> workers;
	for (int w = 0; w < kWorkers; w++) {
		worker one;
		one.addon = w >= 10 ? "Harrowin" : "Quennick";
		one.as_nobody = second_user && w == 9;
		one.slowed = slowed && w == 8;
		std::string boot = one.as_nobody
		                       ? nobody_boot()
		                       : make_folder("boot-" + std::to_string(w));
		one.env = {"BE_BOOT_VOLUME=" + boot};
		if (one.slowed)
			one.env.push_back(traced_asan_options());
		// Each clipboard holds one of the two types.
		std::string seed = make_file("seed-" + std::to_string(w));
		give_type(seed, types[w % 2] + kNul);
		chmod(seed.c_str(), 0644);
		process_options options;
		options.env = one.env;
		std::vector<std::string> copy{"run", bin_path("Lodestrel"), seed};
		process_result copied = one.as_nobody
		                            ? run_tracker_as_nobody(copy, options)
		                            : run_tracker(copy, options);
		ASSERT_EQ(copied.status, 0) << copied.err;
		workers.push_back(one);
	}

	std::vector<std::vector<int>> statuses(kWorkers);
	std::vector<std::thread> threads;
	for (int w = 0; w < kWorkers; w++) {
		threads.emplace_back([&, w] {
			const worker& one = workers[w];
			process_options options;
			options.env = one.env;
			options.timeout_seconds = 120;
			std::vector<std::string> args{"run", bin_path(one.addon)};
			args.insert(args.end(), files.begin(), files.end());
			if (one.slowed) {
				std::vector<std::string> traced{
				    "/usr/bin/strace",
				    "-f",
				    "-qq",
				    "-o",
				    "/dev/null",
				    "-e",
				    "trace=fsetxattr",
				    "-e",
				    "inject=fsetxattr:delay_exit=3000",
				    bin_path("enosys_xattrat"),
				    bin_path("tracker")};
				traced.insert(traced.end(), args.begin(), args.end());
				args = traced;
			}
			for (int round = 0; round < kRounds; round++) {
				process_result r = one.as_nobody
				                       ? run_tracker_as_nobody(args, options)
				                   : one.slowed ? run_process(args, options)
				                                : run_tracker(args, options);
				statuses[w].push_back(r.status);
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();

	for (int w = 0; w < kWorkers; w++) {
		if (workers[w].addon != "Quennick")
			continue;
		for (int status : statuses[w]) {
			EXPECT_EQ(status, 0) << "paster " << w;
		}
	}
	for (const std::string& file : files) {
		std::optional<std::string> type = get_xattr(file, "user.BEOS:TYPE");
		std::optional<std::string> mirror = get_xattr(file, "user.mime_type");
		ASSERT_EQ(type.has_value(), mirror.has_value()) << file;
		if (type) {
			EXPECT_EQ(type->substr(0, type->find('\0')), *mirror) << file;
		}
	}
}

} // namespace

namespace
{

// A paste slowed by strace (each attribute write waits 200 ms) over a new
// file, and a second paste of another type that runs whole while the first
// waits between its mirror and its type: both end, and the file's type and
// mirror agree.
TEST_F(Concurrency, APasteInsideAnotherOnesWritesLeavesThemAgreeing)
{
	if (access("/usr/bin/strace", X_OK) != 0)
		GTEST_SKIP() << "strace is not installed";
	std::string file = make_file("shared");
	std::vector<process_options> options(2);
	const std::string types[] = {"image/slow", "text/fast"};
	for (int i = 0; i < 2; i++) {
		options[i].env = {"BE_BOOT_VOLUME=" +
		                  make_folder("boot-" + std::to_string(i))};
		std::string seed = make_file("seed-" + std::to_string(i));
		give_type(seed, types[i] + kNul);
		ASSERT_EQ(run_tracker({"run", bin_path("Lodestrel"), seed}, options[i])
		              .status,
		          0);
	}

	process_result slow;
	options[0].env.push_back(traced_asan_options());
	std::thread slowed([&] {
		slow = run_process({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null",
		                    "-e", "trace=lsetxattr,fsetxattr", "-e",
		                    "inject=lsetxattr,fsetxattr:delay_enter=200000",
		                    bin_path("enosys_xattrat"), bin_path("tracker"),
		                    "run", bin_path("Quennick"), file},
		                   options[0]);
	});
	// Between the slow paste's first write (about 200 ms) and its second
	// (about 400 ms).
	usleep(300000);
	process_result fast =
	    run_tracker({"run", bin_path("Quennick"), file}, options[1]);
	slowed.join();
	EXPECT_EQ(slow.status, 0) << slow.err;
	EXPECT_EQ(fast.status, 0) << fast.err;
	std::optional<std::string> type = get_xattr(file, "user.BEOS:TYPE");
	std::optional<std::string> mirror = get_xattr(file, "user.mime_type");
	ASSERT_TRUE(type && mirror);
	EXPECT_EQ(type->substr(0, type->find('\0')), *mirror);
}

// The folder's type lock, taken at once or not at all; the folder stays
// open (and locked) while the returned descriptor does. -1 when it is held.
int try_folder_lock(const std::string& folder)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

// Poll until the process waits in a write, at most ten seconds.
bool wait_until_blocked_writing(pid_t pid)
{
	for (int spent = 0; spent < 10000; spent += 10) {
		std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
		long number = -1;
		if (in >> number && number == SYS_write)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return false;
}

// A paste with its trace in a file keeps a folder's lock across its writes
// there, and lets go of it before it waits for the next folder's: a run
// that waits never holds a folder another one may be waiting for.
TEST_F(Concurrency, APasteLetsGoOfOneFolderBeforeItWaitsForTheNext)
{
	make_folder("a");
	make_folder("b");
	std::string first = make_file("a/f");
	std::string second = make_file("b/g");
	copy_type("text/new");
	int heldB = try_folder_lock(path("b"));
	ASSERT_GE(heldB, 0);
	// The walk takes the last selected entry first: a/f, then b/g.
	BackgroundProcess paste({"/bin/sh", "-c", "exec \"$@\" >\"$0\"",
	                         path("trace"), bin_path("tracker"), "run",
	                         bin_path("Quennick"), "--folder", root(), second,
	                         first});
	ASSERT_TRUE(wait_until_blocked_on_lock(paste.pid()));
	EXPECT_EQ(type_of(first), "text/new" + kNul);
	int heldA = try_folder_lock(path("a"));
	EXPECT_GE(heldA, 0) << "the paste waits for b while it holds a";
	if (heldA >= 0)
		close(heldA);
	close(heldB);
	EXPECT_EQ(paste.wait(), 0);
	EXPECT_EQ(type_of(second), "text/new" + kNul);
}

// A paste whose trace goes to a pipe nobody reads waits in a write in the
// middle of its walk: it holds no folder's lock then, so that a reader that
// itself writes a type there is never stuck behind it.
TEST_F(Concurrency, APasteWaitingOnItsTraceHoldsNoFolder)
{
	make_folder("many");
	std::vector<std::string> files;
	for (int i = 0; i < 2000; i++)
		files.push_back(make_file("many/f" + std::to_string(i)));
	copy_type("text/new");
	std::vector<std::string> argv = {bin_path("tracker"), "run",
	                                 bin_path("Quennick"), "--folder", root()};
	argv.insert(argv.end(), files.begin(), files.end());
	BackgroundProcess paste(argv);
	ASSERT_TRUE(wait_until_blocked_writing(paste.pid()));
	int held = try_folder_lock(path("many"));
	EXPECT_GE(held, 0) << "the paste holds the folder while it waits";
	if (held >= 0)
		close(held);
	EXPECT_EQ(paste.wait(), 0);
	EXPECT_EQ(type_of(files.front()), "text/new" + kNul);
	EXPECT_EQ(type_of(files.back()), "text/new" + kNul);
}

} // namespace
