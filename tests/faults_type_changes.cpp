// A change of a file's type through the real tools and host, met by a kill
// at each of its system calls, a failure at each of them, bystanders that
// hold locks, and other writers of the same file at the same time:
// afterwards the file reads as its old type or a new one written, never as
// none that nobody asked for, and never as a mix.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "faults_support.h"

namespace
{

const std::string kOld = std::string("text/old") + '\0';
const std::string kNew = std::string("text/new") + '\0';
const std::string kRawOld = "\x01raw-old";
const std::string kRawNew = "\x02raw-new";

// What a file holds before the change, as each kind of writer leaves it.
struct start_state {
	const char* name;
	std::vector<std::pair<std::string, std::string>> xattrs;
	std::optional<std::string> type; // as it reads
};

const start_state kStates[] = {
    {"untyped", {}, std::nullopt},
    // This version, or another program (curl --xattr), for a text type.
    {"typed", {{"user.mime_type", "text/old"}}, kOld},
    {"raw", {{"user.BEOS:TYPE", kRawOld}}, kRawOld},
    // Written with the setting off, then read with it on.
    {"typed with the setting off", {{"user.BEOS:TYPE", kOld}}, kOld},
    // 0.0.x kept the type and its mirror side by side.
    {"0.0.x", {{"user.BEOS:TYPE", kOld}, {"user.mime_type", "text/old"}}, kOld},
};

// A change: the command that makes it, and the type it leaves.
struct change {
	const char* name;
	std::optional<std::string> type;
};

const change kChanges[] = {
    {"paste", kNew},
    {"cut", std::nullopt},
    {"raw write", kRawNew},
};

class TypeChanges : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		copy_type("text/new");
	}

	std::string make_state(const std::string& name, const start_state& state)
	{
		std::string file = make_file(name);
		for (const auto& [xattr, value] : state.xattrs)
			set_xattr(file, xattr, value);
		return file;
	}

	// Run the change on file with the environment env added.
	process_result run_change(const change& c, const std::string& file,
	                          const std::vector<std::string>& env)
	{
		process_options options;
		options.env = env;
		options.timeout_seconds = 30;
		std::string which = c.name;
		if (which == "paste")
			return run_tracker({"run", bin_path("Quennick"), file}, options);
		if (which == "cut") {
			// A clipboard of its own: the pastes keep theirs.
			options.env.push_back("BE_BOOT_VOLUME=" + path("cut-boot"));
			return run_tracker({"run", bin_path("Harrowin"), file}, options);
		}
		return run_tracker(
		    {"attr", "set", file, "BEOS:TYPE", "--value", kRawNew}, options);
	}

	// The injector on file's calls alone: call number skip (from 0) of
	// calls is hit as what says ("FAULT_KILL=1", or an errno).
	std::vector<std::string> fault_at(const std::string& file,
	                                  const std::string& calls, int skip,
	                                  const std::string& what)
	{
		return {preload_setting(std::string(TYPECLIP_TEST_DIR) +
		                        "/fault_injector.so"),
		        "FAULT_CALLS=" + calls,
		        "FAULT_PATH=" + file,
		        "FAULT_SKIP=" + std::to_string(skip),
		        "FAULT_TIMES=1",
		        what};
	}
};

// A kill right after each attribute call of a paste, a cut and a raw write,
// over a file in each state: it reads as its old type or its new one. The
// whole suite runs again on Debian 12's spelling of the calls, where each
// one is another call.
TEST_F(TypeChanges, KilledAfterAnyCallReadsAsTheOldTypeOrTheNew)
{
	int index = 0;
	for (const start_state& state : kStates) {
		for (const change& c : kChanges) {
			int kills = 0;
			for (int skip = 0; skip < 20; skip++) {
				SCOPED_TRACE(std::string(c.name) + " over " + state.name +
				             ", killed after call " + std::to_string(skip + 1));
				std::string file =
				    make_state("killed" + std::to_string(index++), state);
				process_result r = run_change(
				    c, file, fault_at(file, "xattr", skip, "FAULT_KILL=1"));
				std::optional<std::string> seen = file_type_of(file);
				EXPECT_TRUE(seen == state.type || seen == c.type)
				    << (seen ? *seen : "(none)");
				if (r.status != 128 + SIGKILL)
					break;
				kills++;
			}
			EXPECT_GT(kills, 0) << c.name << " over " << state.name;
		}
	}
}

// A failure at each attribute call (an I/O error injected there, as a
// failing disk would give) leaves the file reading as it did, and a change
// that failed is told as one; where the file held one attribute, it holds
// exactly that afterwards. A cut whose second removal fails never writes
// anything.
TEST_F(TypeChanges, AFailureAtAnyCallLeavesTheTypeAsItWas)
{
	int index = 0;
	for (const start_state& state : kStates) {
		for (const change& c : kChanges) {
			for (int skip = 0; skip < 20; skip++) {
				SCOPED_TRACE(std::string(c.name) + " over " + state.name +
				             ", failing at call " + std::to_string(skip + 1));
				std::string file =
				    make_state("failed" + std::to_string(index++), state);
				unlink(path("faults").c_str());
				std::vector<std::string> env =
				    fault_at(file, "xattr", skip, "FAULT_ERRNO=EIO");
				env.push_back("FAULT_LOG=" + path("faults"));
				process_result r = run_change(c, file, env);
				if (read_file(path("faults")).empty())
					break; // the change made fewer calls: all were tried
				std::optional<std::string> seen = file_type_of(file);
				if (r.status == 0) {
					// A read that failed may still leave the change whole.
					EXPECT_TRUE(seen == state.type || seen == c.type);
					continue;
				}
				EXPECT_EQ(seen, state.type);
				if (state.xattrs.size() <= 1) {
					for (const char* xattr :
					     {"user.mime_type", "user.BEOS:TYPE"}) {
						std::optional<std::string> before;
						for (const auto& [name, value] : state.xattrs)
							if (name == xattr)
								before = value;
						EXPECT_EQ(get_xattr(file, xattr), before) << xattr;
					}
				}
			}
		}
	}
}

// A type lives in one attribute: a paste leaves a text type in
// user.mime_type alone, a raw one in user.BEOS:TYPE alone, whatever the file
// held before; a cut leaves neither.
TEST_F(TypeChanges, EveryChangeLeavesOneAttribute)
{
	int index = 0;
	for (const start_state& state : kStates) {
		for (const change& c : kChanges) {
			SCOPED_TRACE(std::string(c.name) + " over " + state.name);
			std::string file =
			    make_state("one" + std::to_string(index++), state);
			process_result r = run_change(c, file, {});
			std::string which = c.name;
			EXPECT_EQ(r.status, which == "cut" && !state.type ? 1 : 0) << r.err;
			EXPECT_EQ(get_xattr(file, "user.mime_type"),
			          which == "paste" ? std::optional<std::string>("text/new")
			                           : std::nullopt);
			EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"),
			          which == "raw write" ? std::optional<std::string>(kRawNew)
			                               : std::nullopt);
		}
	}
}

// Nobody else's lock makes a change wait: a bystander that holds a flock on
// the file's folder or on the file itself (another user who may only read
// them, where the tests run as root) leaves every paste, cut and attr set
// to end at once.
TEST_F(TypeChanges, NoBystanderLockMakesAChangeWait)
{
	std::string folder = make_folder("shared");
	chmod(folder.c_str(), 0755);
	std::string file = make_file("shared/b.dat");
	chmod(file.c_str(), 0644);
	for (const std::string& locked : {folder, file}) {
		SCOPED_TRACE(locked);
		std::vector<std::string> holder = {
		    "/usr/bin/flock", "-x", locked,
		    "/bin/sh",        "-c", "echo held; exec sleep 60"};
		if (is_root())
			holder.insert(holder.begin(), {"/usr/bin/setpriv", "--reuid=65534",
			                               "--regid=65534", "--clear-groups"});
		BackgroundProcess bystander(holder);
		ASSERT_EQ(bystander.read_line(), "held\n");
		for (const change& c : kChanges) {
			SCOPED_TRACE(c.name);
			process_result r = run_change(c, file, {});
			EXPECT_EQ(r.status, 0) << r.err;
			EXPECT_EQ(file_type_of(file), c.type);
		}
		bystander.kill_now(SIGKILL);
	}
}

// A process of the user's that holds the clipboard's lock makes a paste
// wait the setting's time, then fail with a line that names it; the file
// is left as it was.
TEST_F(TypeChanges, AHeldClipboardFailsTheRunNamingItsHolder)
{
	std::string file = make_file("waiting.dat");
	BackgroundProcess holder({"/usr/bin/flock", "-x", clipboard_folder(),
	                          "/bin/sh", "-c", "echo held; exec sleep 60"});
	ASSERT_EQ(holder.read_line(), "held\n");
	process_options options;
	options.env = {"BE_CLIPBOARD_WAIT=0.5"};
	options.timeout_seconds = 20;
	process_result r =
	    run_tracker({"run", bin_path("Quennick"), file}, options);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "tracker: Quennick: cannot lock the clipboard in "
	                 "/boot/home/config/settings/typeclip/clipboard (" +
	                     clipboard_folder() + "): held by flock, process " +
	                     std::to_string(holder.pid()) + "; nothing changed\n");
	EXPECT_EQ(file_type_of(file), std::nullopt);
	holder.kill_now(SIGKILL);
	holder.wait();
	EXPECT_EQ(run_tracker({"run", bin_path("Quennick"), file}).status, 0);
	EXPECT_EQ(file_type_of(file), kNew);
}

} // namespace
