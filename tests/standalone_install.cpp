// The move into the Tracker add-on folder where only code sets the scene
// up: a move the platform refuses, and what a start leaves alone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "mount.h"
#include "standalone_support.h"

namespace fs = std::filesystem;

namespace
{

class Install : public StandaloneTest
{
protected:
	void TearDown() override
	{
		if (!fImmutable.empty()) {
			EXPECT_EQ(system(("chattr -i '" + fImmutable + "'").c_str()), 0);
		}
		StandaloneTest::TearDown();
	}
	// Make a folder immutable for real; false when the file system cannot.
	bool make_immutable(const std::string& folder)
	{
		if (system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) != 0)
			return false;
		fImmutable = folder;
		return true;
	}
	std::string fImmutable;
};

// Quennick's trace when it is started from /boot/apps, "Move" is pressed
// and the move is refused.
const char kRefusedMoveTrace[] = R"(
Quennick -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
Help! Something's wrong. I can't move myself to 
/boot/home/config/add-ons/Tracker/)";

} // namespace

// The move into the add-on folder after "Move", and what the host then
// finds, are in tests/transcripts/install_move.t.

// The platform refuses the move itself: the executable's folder is
// immutable. The Tracker folder made on the way stays.
TEST_F(Install, RefusedMoveKeepsTheFolderItMade)
{
	std::string file = place("Quennick", "boot/apps");
	if (!make_immutable(path("boot/apps")))
		GTEST_SKIP() << "chattr +i is not available here";
	process_result r = start(file, "1");
	EXPECT_EQ(r.out, kRefusedMoveTrace);
	EXPECT_EQ(r.status, 0);
	EXPECT_TRUE(fs::exists(file));
	EXPECT_TRUE(fs::is_directory(path(kTrackerFolder)));
	EXPECT_TRUE(fs::is_empty(path(kTrackerFolder)));
}

// The add-on folder belongs to another user, who may write into it: the
// tool is not moved there (that user could take or replace it), says why
// on standard error and keeps its trace.
TEST_F(Install, RefusesAnAddonFolderAnotherUserControls)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "giving a folder away needs root";
	std::string file = place("Quennick", "boot/apps");
	std::string addons = path("boot/home/config/add-ons");
	fs::create_directories(addons);
	ASSERT_EQ(chown(addons.c_str(), 65534, 65534), 0);
	ASSERT_EQ(chmod(addons.c_str(), 0777), 0);
	process_result r = start(file, "1");
	EXPECT_EQ(r.out, kRefusedMoveTrace);
	EXPECT_EQ(r.err, "Quennick: " + fs::canonical(addons).string() +
	                     ": owned by uid 65534, neither the caller nor root, "
	                     "so it is not moved there\n");
	EXPECT_EQ(r.status, 0);
	EXPECT_TRUE(fs::exists(file));
	EXPECT_TRUE(fs::is_empty(path(kTrackerFolder)));
}

// A start, on any of its paths, leaves the clipboard and every file's type
// as they were.
TEST_F(Install, AStartTouchesNoClipboardAndNoType)
{
	ASSERT_EQ(run_tracker({"clipboard", "text", "text/x-before"}).status, 0);
	std::string clipboard = run_tracker({"clipboard"}).out;
	const std::string type = std::string("text/x-kept") + '\0';
	for (std::string name : {"Harrowin", "Lodestrel", "Quennick"}) {
		SCOPED_TRACE(name);
		std::string file = place(name, "boot/apps");
		std::string neighbour = make_file("boot/apps/neighbour", "x");
		set_xattr(neighbour, "user.BEOS:TYPE", type);
		set_xattr(file, "user.BEOS:TYPE", type);
		EXPECT_EQ(start(file, "0").status, 0);
		EXPECT_EQ(start(file, "1").status, 0);
		std::string moved = path(std::string(kTrackerFolder) + "/" + name);
		EXPECT_EQ(start(moved, "1").status, 0);
		EXPECT_EQ(get_xattr(neighbour, "user.BEOS:TYPE"), type);
		EXPECT_EQ(get_xattr(moved, "user.BEOS:TYPE"), type);
		EXPECT_EQ(run_tracker({"clipboard"}).out, clipboard);
	}
}

namespace
{

// The add-on folder on a file system of its own, as when the boot volume
// and a download sit on two disks.
class InstallAcross : public Install
{
protected:
	void SetUp() override
	{
		Install::SetUp();
		fMount = std::make_unique<ScratchMount>("tmpfs", make_folder("boot"));
		if (!fMount->failure().empty())
			GTEST_SKIP() << fMount->failure();
		fTool = place("Quennick", "downloads");
		chmod(fTool.c_str(), 0750);
		set_xattr(fTool, "user.BEOS:TYPE",
		          std::string("application/x-vnd.Be-elfexecutable") + '\0');
		fBytes = read_file(fTool);
	}
	void TearDown() override
	{
		fMount.reset();
		Install::TearDown();
	}

	std::string installed() const
	{
		return path(kTrackerFolder) + "/Quennick";
	}

	std::unique_ptr<ScratchMount> fMount;
	std::string fTool;
	std::string fBytes;
};

} // namespace

// "Move" onto another file system copies, renames into place and removes
// the original, as mv does: the same bytes, mode and attributes, and no
// temporary file left beside it.
TEST_F(InstallAcross, AMoveToAnotherFileSystemLandsWhole)
{
	process_result r = start(fTool, "1");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out.find("Help!"), std::string::npos) << r.out;
	EXPECT_FALSE(fs::exists(fs::symlink_status(fTool)));
	EXPECT_EQ(read_file(installed()), fBytes);
	struct stat st;
	ASSERT_EQ(stat(installed().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0750u);
	EXPECT_EQ(get_xattr(installed(), "user.BEOS:TYPE"),
	          std::string("application/x-vnd.Be-elfexecutable") + '\0');
	std::vector<std::string> names;
	for (const fs::directory_entry& entry :
	     fs::directory_iterator(path(kTrackerFolder)))
		names.push_back(entry.path().filename());
	EXPECT_EQ(names, std::vector<std::string>{"Quennick"});
	// At home now: the next start says so.
	EXPECT_NE(start(installed(), "").out.find("Add-On is at home."),
	          std::string::npos);
}

// Killed (SIGKILL from strace) at each step of the move, the tool leaves
// one whole executable: the original, the installed one, or both; never
// none, and never a part of one under the tool's name.
TEST_F(InstallAcross, AMoveKilledAtAnyStepLeavesOneWholeExecutable)
{
	if (access("/usr/bin/strace", X_OK) != 0)
		GTEST_SKIP() << "strace is not installed";
	const struct {
		const char* call;
		int when;
	} cases[] = {
	    {"copy_file_range", 1}, // before the first byte is copied
	    {"fchmod", 1},          // copied, not yet executable
	    {"fsync", 1},           // whole, not yet renamed
	    {"renameat", 2},        // the first rename is refused across
	    {"unlinkat", 1},        // renamed into place, the original not gone
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.when));
		// The folders are there: the tool's only calls of these are the
		// move's.
		fs::remove_all(path(kTrackerFolder));
		fs::create_directories(path(kTrackerFolder));
		fTool = place("Quennick", "downloads");
		process_options options;
		options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
		options.env = {"BE_ALERT_CHOICE=1"};
		process_result r =
		    run_process({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null",
		                 "-e", std::string("trace=") + c.call, "-e",
		                 std::string("inject=") + c.call +
		                     ":signal=KILL:when=" + std::to_string(c.when),
		                 fTool},
		                options);
		EXPECT_EQ(r.status, 128 + SIGKILL) << r.out << r.err;
		bool original = fs::exists(fs::symlink_status(fTool));
		bool moved = fs::exists(fs::symlink_status(installed()));
		EXPECT_TRUE(original || moved);
		if (original) {
			EXPECT_EQ(read_file(fTool), fBytes);
		}
		if (moved) {
			EXPECT_EQ(read_file(installed()), fBytes);
		}
		// What a kill leaves beside it is hidden, and no program until it
		// is whole.
		for (const fs::directory_entry& entry :
		     fs::directory_iterator(path(kTrackerFolder))) {
			std::string name = entry.path().filename();
			if (name == "Quennick")
				continue;
			EXPECT_EQ(name[0], '.') << name;
			struct stat st;
			ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
			if ((st.st_mode & 0111) != 0) {
				EXPECT_EQ(read_file(entry.path()), fBytes) << name;
			}
		}
		// What the kill left never stands in the way of the next move.
		if (original) {
			process_result again = start(fTool, "1");
			EXPECT_EQ(again.out.find("Help!"), std::string::npos) << again.out;
			EXPECT_EQ(read_file(installed()), fBytes);
		}
	}
}

// "Move" from a read-only stick over an installed copy of the same tool:
// the copy takes the installed one's place and stays there, the original
// stays on the stick, as mv leaves them. The trace ends with the move
// failure message and a line on standard error says what happened; exit
// status 0.
TEST_F(InstallAcross, AnOriginalThatCannotBeRemovedLeavesTheCopyInstalled)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a read-only stick needs root";
	std::string image = path("stick.img");
	std::string problem = make_ext4_image(image, 8192);
	if (!problem.empty())
		GTEST_SKIP() << problem;
	ScratchMount stick("ext4", make_folder("stick"), "", image);
	if (!stick.failure().empty())
		GTEST_SKIP() << stick.failure();
	std::string tool = place("Quennick", "stick");
	ASSERT_EQ(stick.remount_read_only(), "");
	fs::create_directories(path(kTrackerFolder));
	write_file(installed(), "the copy installed before\n");
	ASSERT_EQ(chmod(installed().c_str(), 0755), 0);

	process_result r = start(tool, "1");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, "\nQuennick -- main()\n"
	                 "addon_is_at_home():my_app_entry.SetTo()B_OK \n"
	                 "addon_is_at_home():my_app_path.SetTo()B_OK \n" +
	                     path("stick") +
	                     "/\nHelp! Something's wrong. I can't move myself to "
	                     "\n/boot/home/config/add-ons/Tracker/");
	EXPECT_EQ(r.err, "Quennick: " + tool +
	                     ": cannot be removed (Read-only file system); the "
	                     "copy in " +
	                     fs::canonical(path(kTrackerFolder)).string() +
	                     " is installed, and this one stays\n");
	EXPECT_EQ(read_file(installed()), fBytes);
	EXPECT_EQ(read_file(tool), fBytes);
	std::vector<std::string> names;
	for (const fs::directory_entry& entry :
	     fs::directory_iterator(path(kTrackerFolder)))
		names.push_back(entry.path().filename());
	EXPECT_EQ(names, std::vector<std::string>{"Quennick"});
	EXPECT_NE(start(installed(), "").out.find("Add-On is at home."),
	          std::string::npos);
}

namespace
{

// A tool of the system add-on folder of an install of the test's own: the
// layer, copied into its library folder, finds that folder beside itself.
class InstallSystemTool : public Install
{
protected:
	void SetUp() override
	{
		Install::SetUp();
		std::string lib = make_folder("prefix/lib");
		fs::copy_file(TYPECLIP_LIB_DIR "/libbe.so.0", lib + "/libbe.so.0");
		fSystemFolder = make_folder("prefix/lib/typeclip/add-ons/Tracker");
		fTool = fSystemFolder + "/Lodestrel";
		fs::copy_file(bin_path("Lodestrel"), fTool);
		fLibrarySetting = "LD_LIBRARY_PATH=" + lib;
	}

	process_result list()
	{
		process_options options;
		options.env = {fLibrarySetting};
		return run_tracker({"list"}, options);
	}

	std::string fSystemFolder;
	std::string fTool;
	std::string fLibrarySetting;
};

} // namespace

// A "Move" of a system tool killed between making its link under a
// temporary name and moving the link into place: the temporary is hidden,
// no add-on, and the next "Move" still puts the link there.
TEST_F(InstallSystemTool, AMoveKilledBetweenItsTwoCallsBlocksNoLaterOne)
{
	if (access("/usr/bin/strace", X_OK) != 0)
		GTEST_SKIP() << "strace is not installed";
	process_options options;
	options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
	options.env = {"BE_ALERT_CHOICE=1", fLibrarySetting};
	process_result killed = run_process(
	    {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e",
	     "trace=renameat", "-e", "inject=renameat:signal=KILL:when=1", fTool},
	    options);
	ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.out << killed.err;
	std::vector<std::string> left;
	for (const fs::directory_entry& entry :
	     fs::directory_iterator(path(kTrackerFolder)))
		left.push_back(entry.path().filename());
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(left[0][0], '.') << left[0];
	EXPECT_EQ(list().out, "Lodestrel\t" + fSystemFolder + "\n");
	// Nor does integrate make a menu entry of it.
	std::string home = make_folder("home");
	process_options desktop;
	desktop.env = {fLibrarySetting, "HOME=" + home};
	desktop.unset = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
	                 "DBUS_SESSION_BUS_ADDRESS"};
	process_result integrated = run_tracker({"integrate"}, desktop);
	EXPECT_EQ(integrated.status, 0) << integrated.err;
	EXPECT_EQ(integrated.out.find(left[0]), std::string::npos)
	    << integrated.out;
	for (const fs::directory_entry& entry :
	     fs::recursive_directory_iterator(home))
		EXPECT_EQ(entry.path().string().find(left[0]), std::string::npos)
		    << entry.path();

	process_result moved = start(fTool, "1", {fLibrarySetting});
	EXPECT_EQ(moved.status, 0);
	EXPECT_EQ(moved.out.find("Help!"), std::string::npos) << moved.out;
	std::string mine = path(std::string(kTrackerFolder) + "/Lodestrel");
	EXPECT_EQ(fs::read_symlink(mine), fTool);
	EXPECT_EQ(list().out, "Lodestrel\t/boot/home/config/add-ons/Tracker\n");
}
