// The move into the Tracker add-on folder after "Move": each step's
// accepted results and the one failure message, and what a start leaves
// alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "standalone_support.h"

namespace fs = std::filesystem;

namespace
{

const char kMoveFailed[] = "Help! Something's wrong. I can't move myself to "
                           "\n/boot/home/config/add-ons/Tracker/";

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

} // namespace

TEST_F(Install, MoveIntoTheTrackerFolder)
{
	const std::string tracker = kTrackerFolder;
	struct move_case {
		const char* what;
		std::function<void()> before;
		bool moves;
		std::function<void()> after; // more checks
	} cases[] = {
	    {"no user add-on folder at all", [] {}, true,
	     [this] {
		     EXPECT_TRUE(fs::is_directory(path("boot/home/config/add-ons")));
	     }},
	    {"no Tracker subfolder",
	     [this] { make_folder("boot/home/config/add-ons"); }, true, nullptr},
	    {"an empty Tracker folder", [&] { make_folder(tracker); }, true,
	     nullptr},
	    {"an entry of the same name",
	     [&] {
		     make_folder(tracker);
		     make_file(tracker + "/Harrowin", "an older Harrowin");
	     },
	     true,
	     [&] {
		     EXPECT_EQ(read_file(path(tracker + "/Harrowin")),
		               read_file(bin_path("Harrowin")));
	     }},
	    {"Tracker is a plain file",
	     [this] {
		     make_folder("boot/home/config/add-ons");
		     make_file("boot/home/config/add-ons/Tracker", "not a folder");
	     },
	     false,
	     [this] {
		     EXPECT_EQ(read_file(path("boot/home/config/add-ons/Tracker")),
		               "not a folder");
	     }},
	    {"the add-on folder is a plain file",
	     [this] {
		     make_folder("boot/home/config");
		     make_file("boot/home/config/add-ons", "not a folder");
	     },
	     false, nullptr},
	    {"a non-empty folder of the same name",
	     [&] {
		     make_folder(tracker + "/Harrowin");
		     make_file(tracker + "/Harrowin/keep", "kept");
	     },
	     false,
	     [&] {
		     EXPECT_EQ(read_file(path(tracker + "/Harrowin/keep")), "kept");
	     }},
	};
	for (const move_case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string file = place("Harrowin", "boot/apps");
		c.before();
		process_result r = start(file, "1");
		EXPECT_EQ(r.out, folder_trace("Harrowin", "/boot/apps/") +
		                     (c.moves ? "" : kMoveFailed));
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(fs::exists(file), !c.moves);
		if (c.moves) {
			EXPECT_EQ(read_file(path(tracker + "/Harrowin")),
			          read_file(bin_path("Harrowin")));
		}
		if (c.after)
			c.after();
		fs::remove_all(boot());
		fs::create_directories(boot());
	}
}

// The platform refuses the move itself: the executable's folder is
// immutable. The Tracker folder made on the way stays.
TEST_F(Install, RefusedMoveKeepsTheFolderItMade)
{
	std::string file = place("Quennick", "boot/apps");
	if (!make_immutable(path("boot/apps")))
		GTEST_SKIP() << "chattr +i is not available here";
	process_result r = start(file, "1");
	EXPECT_EQ(r.out, folder_trace("Quennick", "/boot/apps/") + kMoveFailed);
	EXPECT_EQ(r.status, 0);
	EXPECT_TRUE(fs::exists(file));
	EXPECT_TRUE(fs::is_directory(path(kTrackerFolder)));
	EXPECT_TRUE(fs::is_empty(path(kTrackerFolder)));
}

// After a successful move the add-on is where Tracker looks: the host lists
// it and runs it by name, and its next start finds itself at home. Both
// entries of the moved file work.
TEST_F(Install, AfterTheMoveTrackerFindsIt)
{
	for (std::string name : {"Harrowin", "Lodestrel", "Quennick"}) {
		SCOPED_TRACE(name);
		std::string file = place(name, "boot/apps");
		ASSERT_EQ(start(file, "1").status, 0);
		ASSERT_FALSE(fs::exists(file));
	}
	process_result list = run_tracker({"list"});
	EXPECT_EQ(list.out, "Harrowin\nLodestrel\nQuennick\n");
	EXPECT_EQ(list.status, 0);

	std::string typed = make_file("typed.txt", "text");
	set_xattr(typed, "user.BEOS:TYPE", std::string("text/x-moved") + '\0');
	process_result run = run_tracker({"run", "Lodestrel", typed});
	EXPECT_EQ(run.status, 0);
	EXPECT_NE(run.out.find("\nLodestrel -- process_refs()\n"),
	          std::string::npos)
	    << run.out;
	EXPECT_EQ(run_tracker({"run", "Quennick", make_file("plain.txt")}).status,
	          0);
	EXPECT_EQ(get_xattr(path("plain.txt"), "user.BEOS:TYPE"),
	          std::string("text/x-moved") + '\0');

	process_result again =
	    start(path(std::string(kTrackerFolder) + "/Harrowin"), "1");
	EXPECT_EQ(again.out,
	          folder_trace("Harrowin", "/boot/home/config/add-ons/Tracker/") +
	              "Add-On is at home. Let's get going with the files! \n");
	EXPECT_EQ(again.status, 0);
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
