// A deliverable started on its own: its trace, its answer to where it
// lives, and its exit status, for each path of a start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "standalone_support.h"

namespace fs = std::filesystem;

namespace
{

const char kAtHome[] = "Add-On is at home. Let's get going with the files! \n";

class Launch : public StandaloneTest
{
};

} // namespace

// The paths of a start of Harrowin that differ only in where it lies and
// in the button pressed. BE_ALERT_CHOICE=1 at home shows that no offer is
// made: had one been, the executable would have moved.
TEST_F(Launch, EachPathOfAStart)
{
	struct path_case {
		const char* what;
		std::string folder;  // where the executable lies, under root()
		std::string choice;  // button the offer returns
		std::string text;    // the folder text printed
		std::string tail;    // printed after the folder line
		std::string ends_in; // where the executable is afterwards
	} cases[] = {
	    {"at home", kTrackerFolder, "1", "/boot/home/config/add-ons/Tracker/",
	     kAtHome, kTrackerFolder},
	    {"don't move", "boot/apps", "0", "/boot/apps/", "", "boot/apps"},
	    {"an index past the buttons", "boot/apps", "2", "/boot/apps/", "",
	     "boot/apps"},
	    {"closed without a choice", "boot/apps", "-1", "/boot/apps/", "",
	     "boot/apps"},
	    {"move", "boot/apps", "1", "/boot/apps/", "", kTrackerFolder},
	};
	for (const path_case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string file = place("Harrowin", c.folder);
		process_result r = start(file, c.choice);
		EXPECT_EQ(r.out, folder_trace("Harrowin", c.text) + c.tail);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
		EXPECT_TRUE(fs::is_regular_file(path(c.ends_in + "/Harrowin")));
		if (c.ends_in != c.folder) {
			EXPECT_FALSE(fs::exists(file));
		}
		fs::remove_all(boot());
		fs::create_directories(boot());
	}
}

// Folders that are not the home folder, though they look like it or lie
// next to it. The folder text is printed verbatim, never as a format; a
// link to the executable counts where the executable itself lies.
TEST_F(Launch, FoldersThatAreNotHome)
{
	struct folder_case {
		const char* what;
		std::string folder;
		std::string text;
	} cases[] = {
	    {"letter case", "boot/home/config/add-ons/tracker",
	     "/boot/home/config/add-ons/tracker/"},
	    {"the parent", "boot/home/config/add-ons",
	     "/boot/home/config/add-ons/"},
	    {"a subfolder", std::string(kTrackerFolder) + "/old",
	     "/boot/home/config/add-ons/Tracker/old/"},
	    {"outside the boot volume", "apps", root() + "/apps/"},
	    {"format directives", "boot/100%d %s%n", "/boot/100%d %s%n/"},
	};
	for (const folder_case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string file = place("Lodestrel", c.folder);
		process_result r = start(file, "0");
		EXPECT_EQ(r.out, folder_trace("Lodestrel", c.text));
		EXPECT_EQ(r.status, 0);
		EXPECT_TRUE(fs::exists(file));
	}
}

// Started through a link or a relative path, the executable's own place
// decides.
TEST_F(Launch, TheFormOfTheStartDoesNotMatter)
{
	std::string away = place("Quennick", "boot/apps");
	make_folder(kTrackerFolder);
	std::string link = path(std::string(kTrackerFolder) + "/Quennick");
	fs::create_symlink(away, link);
	process_result r = start(link, "0");
	EXPECT_EQ(r.out, folder_trace("Quennick", "/boot/apps/"));

	std::string home = place("Harrowin", kTrackerFolder);
	fs::create_symlink(home, path("boot/apps/Harrowin"));
	r = start(path("boot/apps/Harrowin"), "0");
	EXPECT_EQ(r.out,
	          folder_trace("Harrowin", "/boot/home/config/add-ons/Tracker/") +
	              kAtHome);

	process_options options;
	options.cwd = path(kTrackerFolder);
	options.env = {"BE_ALERT_CHOICE=0"};
	r = run_process({"./Harrowin"}, options);
	EXPECT_EQ(r.out,
	          folder_trace("Harrowin", "/boot/home/config/add-ons/Tracker/") +
	              kAtHome);
}

// The executable's node cannot be set when its entry is gone by the time
// it looks: here it is removed before the start, and started through a
// descriptor still open on it. Each deliverable prints its own message
// (Quennick's ends without a line feed) and ends with 1 before any check.
TEST_F(Launch, ExecutableGoneBeforeItLooks)
{
	struct lost_case {
		const char* name;
		std::string out;
	} cases[] = {
	    {"Harrowin", "\nHarrowin -- main()\nUh, Hullo?..\n It's so dark I "
	                 "can't see where I am..\n"},
	    {"Lodestrel", "\nLodestrel -- main()\nUh, Hullo?..\n It's so dark I "
	                  "can't see where I am..\n"},
	    {"Quennick", "\nQuennick -- main()\nUh, Hullo?..\n It's so dark I "
	                 "can't see where I am.."},
	};
	for (const lost_case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string file = place(c.name, "boot/apps");
		int fd = open(file.c_str(), O_RDONLY); // inherited by the child
		ASSERT_GE(fd, 0);
		ASSERT_EQ(unlink(file.c_str()), 0);
		process_result r = start("/proc/self/fd/" + std::to_string(fd), "1");
		close(fd);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 1);
		EXPECT_FALSE(
		    fs::exists(path(std::string(kTrackerFolder) + "/" + c.name)));
	}
}

// The offer as a person sees it on a terminal: each deliverable's title
// and text and the two buttons; the answer picks a button by label or by
// number.
TEST_F(Launch, TheOfferOnATerminal)
{
	struct offer_case {
		const char* name;
		const char* answer;
		bool moves;
	} cases[] = {
	    {"Harrowin", "Move", true},
	    {"Quennick", "1", false},
	    {"Lodestrel", "2", true},
	};
	for (const offer_case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string name = c.name;
		std::string file = place(name, "boot/apps");
		std::string terminal;
		process_result r = start_on_terminal(file, c.answer, &terminal);
		EXPECT_EQ(r.out, folder_trace(name, "/boot/apps/"));
		EXPECT_EQ(r.status, 0);
		std::string shown =
		    name + "\nHi! I'm " + name +
		    " 001 !\n\nI'd like to live in\n/boot/home/config/add-ons/"
		    "Tracker/\n\nI could try to move myself, if you like..\n"
		    "  1) Don't move\n  2) Move\nChoose 1-2: ";
		// The terminal turns line feeds into CR LF.
		std::string seen;
		for (char ch : terminal)
			if (ch != '\r')
				seen += ch;
		EXPECT_EQ(seen.substr(0, shown.size()), shown);
		EXPECT_EQ(fs::exists(file), !c.moves);
		EXPECT_EQ(fs::exists(path(std::string(kTrackerFolder) + "/" + name)),
		          c.moves);
	}
}
