// tracker undo through the real tools: each file goes back to the type it
// had before the run, whatever it held, unless it changed since or is
// another file now; a run killed at any call is undone for the files it
// changed; a history that cannot be written stops the run before any
// change; a damaged or newer one is refused without typing a file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "faults_support.h"

namespace fs = std::filesystem;

namespace
{

const std::string kRawOld = "\x01raw-old";

// What a file holds before a run, as each kind of writer leaves it.
struct start_state {
	const char* name;
	std::vector<std::pair<std::string, std::string>> xattrs;
};

const start_state kStates[] = {
    {"untyped", {}},
    {"typed", {{"user.mime_type", "text/old"}}},
    {"raw", {{"user.BEOS:TYPE", kRawOld}}},
    {"typed with the setting off", {{"user.BEOS:TYPE", "text/old" + kNul}}},
    {"0.0.x",
     {{"user.BEOS:TYPE", "text/old" + kNul}, {"user.mime_type", "text/old"}}},
};

class Undo : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		copy_type("image/jpeg");
	}

	// One file of each start state in the folder files/, in order.
	std::vector<std::string> make_states(const std::string& prefix = "")
	{
		if (!fs::exists(path("files")))
			make_folder("files");
		std::vector<std::string> files;
		int index = 0;
		for (const start_state& state : kStates) {
			std::string file = make_file("files/" + prefix + "state" +
			                             std::to_string(index++) + ".jpg");
			for (const auto& [xattr, value] : state.xattrs)
				set_xattr(file, xattr, value);
			files.push_back(file);
		}
		return files;
	}

	// How each file reads: its type, or "(none)".
	static std::vector<std::string>
	types_of(const std::vector<std::string>& files)
	{
		std::vector<std::string> types;
		for (const std::string& file : files) {
			std::optional<std::string> type = file_type_of(file);
			types.push_back(type ? *type : "(none)");
		}
		return types;
	}

	process_result run_tool(const std::string& tool,
	                        const std::vector<std::string>& files,
	                        const std::vector<std::string>& env = {})
	{
		process_options options;
		options.env = env;
		options.timeout_seconds = 60;
		return run_tracker({"run", bin_path(tool), "--folder", root(),
		                    "--refs-from", write_refs(files)},
		                   options);
	}

	process_result undo(const std::vector<std::string>& env = {})
	{
		process_options options;
		options.env = env;
		options.cwd = root();
		return run_tracker({"undo"}, options);
	}

	std::string history_folder() const
	{
		return boot() + "/home/config/settings/typeclip/history";
	}
	std::vector<std::string> history_files() const
	{
		std::vector<std::string> files;
		if (fs::exists(history_folder()))
			for (const auto& entry : fs::directory_iterator(history_folder()))
				files.push_back(entry.path().string());
		std::sort(files.begin(), files.end());
		return files;
	}
};

// A paste and a cut over files in every state, each undone: every file
// reads as it did, and the change leaves the history.
TEST_F(Undo, PasteOrCutThenUndoPutsEveryTypeBack)
{
	for (const char* tool : {"Quennick", "Harrowin"}) {
		SCOPED_TRACE(tool);
		std::vector<std::string> files = make_states(tool);
		bool cut = std::string(tool) == "Harrowin";
		// A cut copies the type of the first file, and stops at one
		// without a type.
		if (cut)
			files.erase(files.begin());
		std::vector<std::string> before = types_of(files);
		process_result run = run_tool(tool, files);
		EXPECT_EQ(run.status, 0) << run.err;
		EXPECT_NE(types_of(files), before);
		ASSERT_EQ(history_files().size(), 1u);

		process_result undone = undo();
		EXPECT_EQ(undone.status, 0) << undone.err;
		EXPECT_EQ(undone.err, "");
		EXPECT_EQ(undone.out, cut ? "Restored the types of 4 files\n"
		                          : "Restored the types of 5 files\n");
		EXPECT_EQ(types_of(files), before);
		EXPECT_TRUE(history_files().empty());
	}
	process_result nothing = undo();
	EXPECT_EQ(nothing.status, 0);
	EXPECT_EQ(nothing.err, "tracker: undo: nothing to undo\n");
}

// With the setting that keeps types out of user.mime_type, a paste and its
// undo change user.BEOS:TYPE alone: every file ends with the very xattrs it
// had, user.mime_type (another program's) untouched throughout.
TEST_F(Undo, WithTheMimeTypeAttributeOffOnlyThePlatformsIsPutBack)
{
	const std::vector<std::string> off = {"BE_MIME_TYPE_XATTR=0"};
	std::vector<std::string> files = make_states("off-");
	auto xattrs = [&] {
		std::vector<std::optional<std::string>> values;
		for (const std::string& file : files) {
			values.push_back(get_xattr(file, "user.BEOS:TYPE"));
			values.push_back(get_xattr(file, "user.mime_type"));
		}
		return values;
	};
	auto before = xattrs();
	process_result run = run_tool("Quennick", files, off);
	EXPECT_EQ(run.status, 0) << run.err;
	for (const std::string& file : files)
		EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"), "image/jpeg" + kNul)
		    << file;
	process_result undone = undo(off);
	EXPECT_EQ(undone.status, 0) << undone.err;
	EXPECT_EQ(xattrs(), before);
}

// Two runs over the same files, listed newest first, undone one at a time:
// the first undo gives back what the second run found, the second what
// the first run found.
TEST_F(Undo, TwoRunsThenTwoUndosGoBackOneRunEach)
{
	std::vector<std::string> files = make_states();
	std::vector<std::string> before = types_of(files);
	ASSERT_EQ(run_tool("Quennick", files).status, 0);
	std::vector<std::string> afterFirst = types_of(files);
	copy_type("text/second");
	ASSERT_EQ(run_tool("Quennick", files).status, 0);

	process_result history = run_tracker({"history"});
	EXPECT_EQ(history.status, 0) << history.err;
	std::istringstream lines(history.out);
	std::vector<std::string> listed;
	for (std::string line; std::getline(lines, line);)
		listed.push_back(line);
	ASSERT_EQ(listed.size(), 2u) << history.out;
	EXPECT_EQ(listed[0].substr(0, 2), "2\t");
	EXPECT_NE(
	    listed[0].find("\tQuennick\tpaste text/second\t5 files\t" + root()),
	    std::string::npos)
	    << listed[0];
	EXPECT_NE(listed[1].find("\tQuennick\tpaste image/jpeg\t5 files\t"),
	          std::string::npos)
	    << listed[1];

	EXPECT_EQ(undo().status, 0);
	EXPECT_EQ(types_of(files), afterFirst);
	EXPECT_EQ(undo().status, 0);
	EXPECT_EQ(types_of(files), before);
}

// Files changed since the run (by another run that keeps no history, or
// another program), replaced by another file of the same name (one that got
// the run's very type, and maybe the inode number the old one had), or
// gone, are named and left as they are; the others go back.
TEST_F(Undo, FilesChangedReplacedOrGoneSinceAreLeftAsTheyAre)
{
	make_folder("files");
	std::vector<std::string> files;
	for (const char* name : {"kept.jpg", "retyped.jpg", "cut.jpg",
	                         "replaced.jpg", "gone.jpg", "photo12.jpg"})
		files.push_back(make_file(std::string("files/") + name));
	set_xattr(path("files/cut.jpg"), "user.mime_type", "text/old");
	ASSERT_EQ(run_tool("Quennick", files).status, 0);

	copy_type("text/other");
	ASSERT_EQ(
	    run_tool("Quennick", {path("files/retyped.jpg")}, {"BE_TYPE_HISTORY=0"})
	        .status,
	    0);
	set_xattr(path("files/photo12.jpg"), "user.mime_type", "image/png");
	process_result cut =
	    run_tracker({"attr", "rm", path("files/cut.jpg"), "BEOS:TYPE"});
	ASSERT_EQ(cut.status, 0) << cut.err;
	unlink(path("files/replaced.jpg").c_str());
	make_file("files/replaced.jpg", "another photo");
	set_xattr(path("files/replaced.jpg"), "user.mime_type", "image/jpeg");
	unlink(path("files/gone.jpg").c_str());

	// The walk went from the last file selected to the first.
	process_result undone = undo();
	EXPECT_EQ(undone.status, 0);
	EXPECT_EQ(undone.err, "tracker: files/photo12.jpg changed since; left as "
	                      "it is\n"
	                      "tracker: files/gone.jpg is gone; nothing to "
	                      "restore\n"
	                      "tracker: files/replaced.jpg changed since; left as "
	                      "it is\n"
	                      "tracker: files/cut.jpg changed since; left as it "
	                      "is\n"
	                      "tracker: files/retyped.jpg changed since; left as "
	                      "it is\n");
	EXPECT_EQ(undone.out, "Restored the types of 1 file; 4 changed since, "
	                      "left as they are; 1 gone\n");
	EXPECT_EQ(file_type_of(path("files/kept.jpg")), std::nullopt);
	EXPECT_EQ(file_type_of(path("files/retyped.jpg")), "text/other" + kNul);
	EXPECT_EQ(file_type_of(path("files/cut.jpg")), std::nullopt);
	EXPECT_EQ(file_type_of(path("files/replaced.jpg")), "image/jpeg" + kNul);
	EXPECT_EQ(file_type_of(path("files/photo12.jpg")), "image/png" + kNul);
}

// A file reached twice in one run (a hard link in another folder, and the
// same path again) goes back to what it held before the run.
TEST_F(Undo, AFileReachedTwiceGoesBackToWhatItHeldBeforeTheRun)
{
	std::string file = make_file("photo.jpg");
	set_xattr(file, "user.mime_type", "text/old");
	make_folder("other");
	ASSERT_EQ(link(file.c_str(), path("other/link.jpg").c_str()), 0);
	ASSERT_EQ(run_tool("Quennick", {file, path("other/link.jpg"), file}).status,
	          0);
	process_result undone = undo();
	EXPECT_EQ(undone.out, "Restored the types of 1 file\n");
	EXPECT_EQ(file_type_of(file), "text/old" + kNul);
}

// A copy changes no type and leaves no entry; with BE_TYPE_HISTORY=0 no run
// does, and an undo has nothing to undo.
TEST_F(Undo, CopiesAndRunsWithTheHistoryOffLeaveNoEntry)
{
	std::string file = make_file("photo.jpg");
	copy_type("text/again");
	EXPECT_TRUE(history_files().empty());
	ASSERT_EQ(run_tool("Quennick", {file}, {"BE_TYPE_HISTORY=0"}).status, 0);
	EXPECT_TRUE(history_files().empty());
	EXPECT_EQ(undo().err, "tracker: undo: nothing to undo\n");
	EXPECT_EQ(file_type_of(file), "text/again" + kNul);
}

// The history is the user's alone; beyond its size the oldest runs go, and
// a run larger than the bound is still kept whole.
TEST_F(Undo, TheHistoryIsPrivateAndBoundedOldestFirst)
{
	std::vector<std::string> files;
	make_folder("files");
	for (int i = 0; i < 200; i++)
		files.push_back(make_file("files/p" + std::to_string(i) + ".jpg"));
	const std::vector<std::string> small = {"BE_TYPE_HISTORY_SIZE=1K"};
	ASSERT_EQ(run_tool("Quennick", {files[0]}, small).status, 0);
	ASSERT_EQ(run_tool("Quennick", {files[1]}, small).status, 0);
	ASSERT_EQ(history_files().size(), 2u);
	struct stat st;
	ASSERT_EQ(stat(history_folder().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0700u);
	ASSERT_EQ(stat(history_files()[0].c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);

	copy_type("text/large");
	ASSERT_EQ(run_tool("Quennick", files, small).status, 0);
	std::vector<std::string> left = history_files();
	ASSERT_EQ(left.size(), 1u);
	EXPECT_GT(fs::file_size(left[0]), 1024u);
	process_result undone = undo();
	EXPECT_EQ(undone.out, "Restored the types of 200 files\n");
	EXPECT_EQ(file_type_of(files[0]), "image/jpeg" + kNul);
	EXPECT_EQ(file_type_of(files[199]), std::nullopt);

	// Past its age, a run goes at the next one's end.
	ASSERT_EQ(run_tool("Quennick", {files[0]}).status, 0);
	ASSERT_EQ(
	    run_tool("Quennick", {files[1]}, {"BE_TYPE_HISTORY_DAYS=0"}).status, 0);
	left = history_files();
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(fs::path(left[0]).filename(), "0000000002");
}

// A type that cannot be put back (an immutable file) is named with why, the
// run stays, and an undo again finishes it; a run whose file is still
// locked by its writer is not undone.
TEST_F(Undo, ATypeThatCannotBePutBackIsTriedAgainAndARunningOneWaits)
{
	std::string a = make_file("a.jpg");
	std::string b = make_file("b.jpg");
	ASSERT_EQ(run_tool("Quennick", {a, b}).status, 0);
	if (system(("chattr +i '" + b + "' 2>/dev/null").c_str()) != 0)
		GTEST_SKIP() << "chattr +i needs root and a file system that has it";
	process_result refused = undo();
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "tracker: b.jpg: cannot restore its type: it is "
	                       "immutable\n");
	EXPECT_EQ(refused.out, "Restored the types of 1 file; 1 could not be "
	                       "restored (tracker undo again tries them)\n");
	EXPECT_EQ(file_type_of(a), std::nullopt);
	ASSERT_EQ(system(("chattr -i '" + b + "'").c_str()), 0);

	ASSERT_EQ(history_files().size(), 1u);
	int held = open(history_files()[0].c_str(), O_RDONLY | O_CLOEXEC);
	ASSERT_GE(held, 0);
	ASSERT_EQ(flock(held, LOCK_EX), 0);
	process_result busy = undo();
	close(held);
	EXPECT_EQ(busy.status, 1);
	EXPECT_EQ(busy.err, "tracker: " + history_files()[0] +
	                        ": that change is still running; undo it once "
	                        "it has finished; nothing restored\n");

	process_result again = undo();
	EXPECT_EQ(again.status, 0) << again.err;
	EXPECT_EQ(again.out, "Restored the types of 2 files\n");
	EXPECT_EQ(file_type_of(b), std::nullopt);
	EXPECT_TRUE(history_files().empty());
}

// A paste and a cut killed right after each of their attribute calls, over
// files in every state: an undo then puts back every file the run
// changed, and leaves the others as they were.
TEST_F(Undo, ARunKilledAtAnyCallIsUndoneForTheFilesItChanged)
{
	int round = 0;
	for (const char* tool : {"Quennick", "Harrowin"}) {
		int kills = 0;
		for (int skip = 0; skip < 40; skip++) {
			SCOPED_TRACE(std::string(tool) + " killed after call " +
			             std::to_string(skip + 1));
			std::vector<std::string> files =
			    make_states("r" + std::to_string(round++) + "-");
			if (std::string(tool) == "Harrowin")
				files.erase(files.begin()); // the cut copies the first
			std::vector<std::string> before = types_of(files);
			process_result killed =
			    run_tool(tool, files,
			             {preload_setting(std::string(TYPECLIP_TEST_DIR) +
			                              "/fault_injector.so"),
			              "FAULT_CALLS=xattr", "FAULT_PATH=" + path("files/*"),
			              "FAULT_SKIP=" + std::to_string(skip), "FAULT_TIMES=1",
			              "FAULT_KILL=1"});
			process_result undone = undo();
			EXPECT_EQ(types_of(files), before) << undone.out << undone.err;
			EXPECT_EQ(undone.err.find("changed since"), std::string::npos)
			    << undone.err;
			if (killed.status != 128 + SIGKILL)
				break;
			kills++;
			// Nothing of it is left to undo.
			EXPECT_EQ(undo().err, "tracker: undo: nothing to undo\n");
		}
		EXPECT_GT(kills, 5) << tool;
	}
}

// A boot volume with no room left for the history: the paste stops before
// it changes any type and says why; with the history off it goes through.
// A read-only settings folder stops it the same way.
TEST_F(Undo, AHistoryThatCannotBeWrittenStopsTheRunBeforeAnyChange)
{
	if (!is_root())
		GTEST_SKIP() << "mounting a file system needs root";
	std::string volume = mount_ext4("volume", 8192);
	ASSERT_FALSE(volume.empty());
	setenv("BE_BOOT_VOLUME", volume.c_str(), 1);
	copy_type("image/jpeg");
	std::vector<std::string> files = make_states();
	std::vector<std::string> before = types_of(files);
	fill_up(volume);

	process_result full = run_tool("Quennick", files);
	EXPECT_EQ(full.status, 1);
	std::string folder = volume + "/home/config/settings/typeclip/history";
	EXPECT_EQ(full.err, "tracker: Quennick: cannot write the history in " +
	                        folder +
	                        ": No space left on device; no type changed "
	                        "(BE_TYPE_HISTORY=0 turns the history off)\n");
	EXPECT_EQ(types_of(files), before);

	process_result off = run_tool("Quennick", files, {"BE_TYPE_HISTORY=0"});
	EXPECT_EQ(off.status, 0) << off.err;
	EXPECT_EQ(file_type_of(files[0]), "image/jpeg" + kNul);

	remount_read_only(volume);
	process_result readOnly = run_tool("Quennick", files);
	EXPECT_EQ(readOnly.status, 1);
	EXPECT_NE(readOnly.err.find("cannot write the history in "),
	          std::string::npos)
	    << readOnly.err;
	EXPECT_EQ(file_type_of(files[0]), "image/jpeg" + kNul);
}

// A history damaged anywhere (a byte of any record flipped, or cut short)
// or written by a newer version is refused: nothing is restored, and the
// entry stays for the person to look at.
TEST_F(Undo, ADamagedOrNewerHistoryIsRefusedAndTypesNoFile)
{
	std::vector<std::string> files = make_states();
	ASSERT_EQ(run_tool("Quennick", files).status, 0);
	std::vector<std::string> after = types_of(files);
	ASSERT_EQ(history_files().size(), 1u);
	std::string entry = history_files()[0];
	const std::string original = read_file(entry);

	struct damage {
		const char* name;
		std::string bytes;
		std::string said;
	};
	std::vector<damage> damages;
	// Flipped anywhere, the magic, the version and every record included.
	for (size_t at = 0; at < original.size(); at += 5) {
		std::string flipped = original;
		flipped[at] = (char)(flipped[at] ^ 0x20);
		damages.push_back({"a flipped byte", flipped, ""});
	}
	// Cut inside a record: cut at one's end, it reads as a killed run.
	damages.push_back({"cut short", original.substr(0, original.size() - 12),
	                   "damaged (a record is cut short)"});
	std::string newer = original;
	newer[4] = 2;
	damages.push_back({"newer", newer,
	                   "written by a newer version of typeclip (history "
	                   "version 2)"});
	for (const damage& d : damages) {
		SCOPED_TRACE(d.name);
		write_file(entry, d.bytes);
		process_result undone = undo();
		EXPECT_EQ(undone.status, 1) << undone.out;
		EXPECT_NE(undone.err.find("tracker: " + entry + ": " + d.said),
		          std::string::npos)
		    << undone.err;
		EXPECT_NE(undone.err.find("; nothing restored\n"), std::string::npos);
		EXPECT_EQ(types_of(files), after);
		EXPECT_EQ(read_file(entry), d.bytes);
	}
	write_file(entry, original);
	EXPECT_EQ(undo().status, 0);
}

// 100,000 files in one run, undone in one go.
TEST_F(Undo, AHundredThousandFilesAreUndone)
{
	make_folder("many");
	std::vector<std::string> files;
	for (int i = 0; i < 100000; i++) {
		std::string file = path("many/photo" + std::to_string(i) + ".jpg");
		int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
		files.push_back(file);
	}
	set_xattr(files[500], "user.mime_type", "text/old");
	process_result pasted = run_tool("Quennick", files);
	ASSERT_EQ(pasted.status, 0) << pasted.err;
	process_result undone = undo();
	EXPECT_EQ(undone.status, 0) << undone.err;
	EXPECT_EQ(undone.out, "Restored the types of 100,000 files\n");
	EXPECT_EQ(file_type_of(files[0]), std::nullopt);
	EXPECT_EQ(file_type_of(files[500]), "text/old" + kNul);
	EXPECT_EQ(file_type_of(files[99999]), std::nullopt);
}

} // namespace
