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
// holds one of the types written, in one attribute, or none.
TEST_F(Concurrency, PastesAndCutsAtOnceLeaveOneOfTheTypesWritten)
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
		std::optional<std::string> type = file_type_of(file);
		EXPECT_TRUE(!type || *type == types[0] + kNul ||
		            *type == types[1] + kNul)
		    << file << ": " << *type;
		EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"), std::nullopt) << file;
	}
}

} // namespace

namespace
{

// Pastes of two types at once onto one file, reached through hard links
// in two folders (one of them may be searched but not read), while another
// process swaps names in one folder with RENAME_EXCHANGE: every run ends,
// and the file holds one of the types, the same through every name.
TEST_F(Concurrency, PastesThroughTwoNamesOfOneFileLeaveOneOfTheirTypes)
{
	make_folder("a");
	std::string searchOnly = make_folder("b");
	std::string inA = make_file("a/f");
	std::string inB = searchOnly + "/f";
	ASSERT_EQ(link(inA.c_str(), inB.c_str()), 0);
	std::string decoy = make_file("a/decoy");
	chmod(searchOnly.c_str(), 0311);
	BackgroundProcess swapper(
	    {std::string(TYPECLIP_TEST_DIR) + "/faults_exchange_helper", path("a"),
	     "f", "decoy"});
	ASSERT_EQ(swapper.read_line(), "swapping\n");

	const std::string types[] = {"text/one", "text/two"};
	std::vector<process_options> options(2);
	for (int i = 0; i < 2; i++) {
		options[i].env = {"BE_BOOT_VOLUME=" +
		                  make_folder("boot-" + std::to_string(i))};
		std::string seed = make_file("seed-" + std::to_string(i));
		give_type(seed, types[i] + kNul);
		ASSERT_EQ(run_tracker({"run", bin_path("Lodestrel"), seed}, options[i])
		              .status,
		          0);
	}
	std::vector<std::thread> pasters;
	for (int i = 0; i < 2; i++) {
		pasters.emplace_back([&, i] {
			for (int round = 0; round < 50; round++) {
				// One paster through each folder's name.
				std::string name = i == 0 ? path("a/f") : inB;
				process_result r = run_tracker(
				    {"run", bin_path("Quennick"), name}, options[i]);
				// The swapped name may be the decoy's at that moment: a
				// paste types whichever file it finds there.
				EXPECT_EQ(r.status, 0) << r.err;
			}
		});
	}
	for (std::thread& paster : pasters)
		paster.join();
	swapper.kill_now(SIGKILL);
	swapper.wait();
	chmod(searchOnly.c_str(), 0755);

	std::optional<std::string> type = file_type_of(inB);
	ASSERT_TRUE(type);
	EXPECT_TRUE(*type == types[0] + kNul || *type == types[1] + kNul) << *type;
	// The two names are one file, whichever name the swapper left it under.
	struct stat a, b;
	ASSERT_EQ(stat(inB.c_str(), &b), 0);
	ASSERT_EQ(stat(inA.c_str(), &a), 0);
	std::string other = a.st_ino == b.st_ino ? inA : decoy;
	EXPECT_EQ(file_type_of(other), type);
	for (const std::string& name : {inA, decoy})
		EXPECT_EQ(get_xattr(name, "user.BEOS:TYPE"), std::nullopt) << name;
}

} // namespace
