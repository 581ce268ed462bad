// A real file manager from Debian (Thunar) on an X server and a session
// bus of the test's own: files are selected in its window and an entry of
// its menu is chosen, as a person would; the files get the type and the
// notification server gets the run's summary.
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addons_support.h"
#include "desktop_session.h"

namespace fs = std::filesystem;

namespace
{

const char kPython[] = "/usr/bin/python3";

class FileManager : public AddonTest
{
protected:
	// Wait until every file has the type, up to seconds.
	bool typed(const std::vector<std::string>& files, const std::string& type,
	           int seconds)
	{
		for (int waited = 0; waited <= seconds * 10; waited++) {
			bool all = true;
			for (const std::string& file : files)
				all = all && type_of(file) == type;
			if (all)
				return true;
			struct timespec pause = {0, 100 * 1000 * 1000};
			nanosleep(&pause, NULL);
		}
		return false;
	}
};

TEST_F(FileManager, ThunarPastesATypeFromItsMenu)
{
	for (const char* program : {"thunar", "xdotool"}) {
		if (find_program(program).empty())
			GTEST_SKIP() << program << " is not installed (scripts/setup)";
	}
	if (run_process({kPython, "-c", "import pyatspi"}).status != 0)
		GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup)";
	desktop_session session;
	std::string problem = session.start(make_folder("session"));
	if (!problem.empty())
		GTEST_SKIP() << problem;

	// The tools installed and put into the menus, for a user of the test's
	// own; the system's folders hold nothing of their own.
	std::string addons = boot() + "/home/config/add-ons/Tracker";
	fs::create_directories(addons);
	for (const char* name : {"Lodestrel", "Harrowin", "Quennick"})
		fs::copy_file(bin_path(name), addons + "/" + name);
	std::vector<std::string> env = session.env();
	env.push_back("XDG_CONFIG_DIRS=" + make_folder("etc/xdg"));
	process_options options;
	options.env = env;
	process_result made = run_tracker({"integrate"}, options);
	ASSERT_EQ(made.status, 0) << made.err;
	EXPECT_NE(made.out.find("Restart Thunar to see the change: thunar -q\n"),
	          std::string::npos)
	    << made.out;

	// A window of files, and a folder among them: the entries stay.
	give_type(make_file("photo.jpg"), "image/png" + kNul);
	ASSERT_EQ(
	    run_tracker({"run", bin_path("Lodestrel"), path("photo.jpg")}).status,
	    0);
	std::string window = make_folder("holiday pictures");
	std::vector<std::string> files;
	for (const char* name : {"one.raw", "two's.raw", "three.raw"})
		files.push_back(make_file(std::string("holiday pictures/") + name));
	make_folder("holiday pictures/more");

	background_process thunar;
	ASSERT_TRUE(thunar.start({find_program("thunar"), window},
	                         path("thunar.log"), env));
	process_options driver;
	driver.env = env;
	driver.timeout_seconds = 90;
	process_result chosen = run_process(
	    {kPython, TYPECLIP_SOURCE_TESTS "/desktop_menu_entry.py", "thunar",
	     "holiday pictures - Thunar", "Paste type (Quennick)"},
	    driver);
	ASSERT_EQ(chosen.status, 0) << chosen.err << read_file(path("thunar.log"));

	EXPECT_TRUE(typed(files, "image/png" + kNul, 30))
	    << read_file(path("thunar.log"));
	EXPECT_TRUE(session.wait_for_call("member=Notify\n"
	                                  "   string \"typeclip\"\n"
	                                  "   uint32 0\n"
	                                  "   string \"dialog-information\"\n"
	                                  "   string \"Pasted image/png onto 3 "
	                                  "files\"\n"))
	    << session.calls();
	thunar.stop();
}

} // namespace
