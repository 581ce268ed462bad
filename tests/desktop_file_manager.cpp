// Real file managers from Debian (Thunar, PCManFM-Qt) on an X server and
// a session bus of the test's own: files are selected in a window and an
// entry of a menu is chosen, as a person would; the files get the type,
// the notification server gets the run's summary, and no line of the
// tools' trace reaches the file manager's output (the session's log).
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <initializer_list>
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

	// Why a file manager's test cannot run here (a program of programs
	// missing, or no desktop session), or empty once session has started.
	std::string start_desktop(desktop_session& session,
	                          std::initializer_list<const char*> programs)
	{
		for (const char* program : programs) {
			if (find_program(program).empty())
				return std::string(program) +
				       " is not installed (scripts/setup)";
		}
		return session.start(make_folder("session"));
	}

	// The tools installed and put into the menus, for a user of the test's
	// own; the system's folders hold nothing of their own. The session's
	// environment, with that user's folders.
	std::vector<std::string> integrated(const desktop_session& session,
	                                    std::string* out)
	{
		std::string addons = boot() + "/home/config/add-ons/Tracker";
		fs::create_directories(addons);
		for (const char* name : {"Lodestrel", "Harrowin", "Quennick"})
			fs::copy_file(bin_path(name), addons + "/" + name);
		std::vector<std::string> env = session.env();
		env.push_back("XDG_CONFIG_DIRS=" + make_folder("etc/xdg"));
		process_options options;
		options.env = env;
		process_result made = run_tracker({"integrate"}, options);
		EXPECT_EQ(made.status, 0) << made.err;
		*out = made.out;
		return env;
	}

	// A type on the clipboard, copied from another file, and a window
	// folder of three files without one.
	std::vector<std::string> window_to_paste_into(const std::string& window)
	{
		give_type(make_file("photo.jpg"), "image/png" + kNul);
		EXPECT_EQ(run_tracker({"run", bin_path("Lodestrel"), path("photo.jpg")})
		              .status,
		          0);
		make_folder(window);
		std::vector<std::string> files;
		for (const char* name : {"one.raw", "two's.raw", "three.raw"})
			files.push_back(make_file(window + "/" + name));
		return files;
	}

	// The paste reached the files and the notification server.
	void expect_pasted(const desktop_session& session,
	                   const std::vector<std::string>& files,
	                   const std::string& log)
	{
		EXPECT_TRUE(typed(files, "image/png" + kNul, 30)) << read_file(log);
		EXPECT_TRUE(session.wait_for_call("member=Notify\n"
		                                  "   string \"typeclip\"\n"
		                                  "   uint32 0\n"
		                                  "   string \"dialog-information\"\n"
		                                  "   string \"Pasted image/png onto 3 "
		                                  "files\"\n"))
		    << session.calls();
	}

	// No line of a tool's trace in a file manager's log.
	static void expect_no_trace(const std::string& log)
	{
		for (const char* line : {"process_refs()", "error_check", "B_OK"})
			EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
	}
};

TEST_F(FileManager, ThunarPastesATypeFromItsMenu)
{
	if (run_process({kPython, "-c", "import pyatspi"}).status != 0)
		GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup)";
	desktop_session session;
	std::string problem = start_desktop(session, {"thunar", "xdotool"});
	if (!problem.empty())
		GTEST_SKIP() << problem;

	std::string out;
	std::vector<std::string> env = integrated(session, &out);
	EXPECT_NE(out.find("Restart Thunar to see the change: thunar -q\n"),
	          std::string::npos)
	    << out;

	// A window of files, and a folder among them: the entries stay.
	std::vector<std::string> files = window_to_paste_into("holiday pictures");
	std::string window = path("holiday pictures");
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

	expect_pasted(session, files, path("thunar.log"));
	thunar.stop();
	expect_no_trace(read_file(path("thunar.log")));
}

// PCManFM-Qt reads the file-manager actions: the entry stands in the
// context menu of a selection, which is driven with the keyboard (Qt's
// menus are not on the accessibility bus here): select all, the menu key,
// then down to the entry. For a selection of plain files PCManFM-Qt 1.2
// lists Open, Open With..., Cut, Copy, Move to Trash, Rename, then the
// actions by label: Copy type, Cut type, Paste type.
TEST_F(FileManager, PcmanfmQtPastesATypeFromItsContextMenu)
{
	desktop_session session;
	std::string problem = start_desktop(session, {"pcmanfm-qt", "xdotool"});
	if (!problem.empty())
		GTEST_SKIP() << problem;
	std::string out;
	std::vector<std::string> env = integrated(session, &out);
	EXPECT_NE(out.find("made " + session.home() +
	                   "/.local/share/file-manager/actions/"
	                   "typeclip-Quennick.desktop\n"),
	          std::string::npos)
	    << out;

	std::vector<std::string> files = window_to_paste_into("holiday");
	std::string window = path("holiday");

	background_process manager;
	ASSERT_TRUE(manager.start({find_program("pcmanfm-qt"), window},
	                          path("pcmanfm-qt.log"), env));
	process_options x;
	x.env = env;
	std::string xdotool = find_program("xdotool");
	std::string id;
	for (int tries = 0; tries < 300 && id.empty(); tries++) {
		id = run_process({xdotool, "search", "--name", "^holiday$"}, x).out;
		id = id.substr(0, id.find('\n'));
		if (id.empty()) {
			struct timespec pause = {0, 100 * 1000 * 1000};
			nanosleep(&pause, NULL);
		}
	}
	ASSERT_FALSE(id.empty()) << read_file(path("pcmanfm-qt.log"));
	auto keys = [&](const std::vector<std::string>& args) {
		std::vector<std::string> argv{xdotool};
		argv.insert(argv.end(), args.begin(), args.end());
		EXPECT_EQ(run_process(argv, x).status, 0) << args[0];
	};
	keys({"windowfocus", "--sync", id});
	keys({"key", "--window", id, "ctrl+a"});
	// Keys sent before the menu is up go to the window instead: on a
	// loaded machine the menu takes a while.
	keys({"sleep", "1.5", "key", "--window", id, "Menu", "sleep", "3"});
	for (int i = 0; i < 9; i++)
		keys({"key", "Down", "sleep", "0.3"});
	keys({"key", "Return"});

	expect_pasted(session, files, path("pcmanfm-qt.log"));
	manager.stop();
	expect_no_trace(read_file(path("pcmanfm-qt.log")));
}

} // namespace
