// The move into the Tracker add-on folder where only code sets the scene
// up: a move the platform refuses, and what a start leaves alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
