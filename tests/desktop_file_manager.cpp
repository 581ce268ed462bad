// Real file managers from Debian (Thunar, PCManFM-Qt) on an X server and
// a session bus of the test's own: files are selected in a window and an
// entry of a menu is chosen, as a person would; the files get the type,
// the notification server gets the run's summary, and no line of the
// tools' trace reaches the file manager's output (the session's log).
#include <stdio.h>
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
const char kMenuDriver[] = TYPECLIP_SOURCE_TESTS "/desktop_menu_entry.py";
const char kQtMenuDriver[] = TYPECLIP_SOURCE_TESTS "/desktop_qt_menu_entry.py";
// Qt puts its windows on the accessibility bus only when asked (there is no
// desktop's setting to ask it here).
const char kQtAccessible[] = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
// GTK 2 loads its accessibility bridge only when named.
const char kGtk2Accessible[] = "GTK_MODULES=gail:atk-bridge";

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
	process_result chosen =
	    run_process({kPython, kMenuDriver, "thunar",
	                 "holiday pictures - Thunar", "Paste type (Quennick)"},
	                driver);
	ASSERT_EQ(chosen.status, 0) << chosen.err << read_file(path("thunar.log"));

	expect_pasted(session, files, path("thunar.log"));
	thunar.stop();
	expect_no_trace(read_file(path("thunar.log")));
}

// PCManFM-Qt reads the file-manager actions: the entry stands in the
// context menu of a selection. Qt 5 keeps its pop-up menus off the
// accessibility bus but tells there which item each key makes current:
// the Qt driver goes down the menu, once its window is mapped, to the
// entry's label.
TEST_F(FileManager, PcmanfmQtPastesATypeFromItsContextMenu)
{
	if (run_process({kPython, "-c", "import pyatspi"}).status != 0)
		GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup)";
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
	env.push_back(kQtAccessible);

	std::vector<std::string> files = window_to_paste_into("holiday");
	background_process manager;
	ASSERT_TRUE(manager.start({find_program("pcmanfm-qt"), path("holiday")},
	                          path("pcmanfm-qt.log"), env));
	process_options driver;
	driver.env = env;
	driver.timeout_seconds = 90;
	process_result chosen =
	    run_process({kPython, kQtMenuDriver, "pcmanfm-qt", "holiday",
	                 "Paste type (Quennick)", "3"},
	                driver);
	ASSERT_EQ(chosen.status, 0)
	    << chosen.err << read_file(path("pcmanfm-qt.log"));

	expect_pasted(session, files, path("pcmanfm-qt.log"));
	manager.stop();
	expect_no_trace(read_file(path("pcmanfm-qt.log")));
}

// 10,000 files pasted from the context menu of PCManFM (GTK, its menus on
// the bus through GTK 2's accessibility module) and of PCManFM-Qt, in one
// run with one notification. Their actions get the selection as
// arguments, which the kernel takes up to 2 MiB of: the paths are kept
// short enough to fit.
class ManyFiles : public FileManager
{
protected:
	static const int kFiles = 10000;

	// Paste type chosen from program's context menu (by the driver and its
	// options in how)
	// on a window of 10,000 files whose names have nameLength bytes, with
	// image/png on the clipboard; false when the test is to stop (skipped,
	// with why in skipped, or failed). With fit, the paths must leave the
	// environment room in an argument list, else the test is skipped.
	// files holds the files' paths, manager runs program.
	bool choose_paste(const char* program,
	                  const std::vector<std::string>& environment,
	                  const std::vector<std::string>& how, size_t nameLength,
	                  bool fit, std::vector<std::string>* files)
	{
		if (run_process({kPython, "-c", "import pyatspi"}).status != 0) {
			skipped = "python3-pyatspi is not installed (scripts/setup)";
			return false;
		}
		skipped = start_desktop(session, {program, "xdotool"});
		if (!skipped.empty())
			return false;
		std::string out;
		env = integrated(session, &out);
		env.insert(env.end(), environment.begin(), environment.end());

		*files = make_numbered_files("many", kFiles, nameLength);
		bytes = 0;
		for (const std::string& file : *files)
			bytes += file.size() + 1 + sizeof(char*);
		if (fit && bytes > (1u << 20)) {
			skipped = "the scratch folder's path is too long for 10,000 "
			          "paths in the 2 MiB of an argument list";
			return false;
		}
		give_type(make_file("photo.jpg"), "image/png" + kNul);
		process_result copied =
		    run_tracker({"run", bin_path("Lodestrel"), path("photo.jpg")});
		EXPECT_EQ(copied.status, 0) << copied.err;

		EXPECT_TRUE(manager.start({find_program(program), path("many")},
		                          path("manager.log"), env));
		process_options driver;
		driver.env = env;
		driver.timeout_seconds = 100;
		std::vector<std::string> argv = {kPython};
		argv.insert(argv.end(), how.begin(), how.end());
		argv.insert(argv.end(), {program, "many", "Paste type (Quennick)",
		                         std::to_string(kFiles)});
		process_result chosen = run_process(argv, driver);
		EXPECT_EQ(chosen.status, 0)
		    << chosen.err << read_file(path("manager.log"));
		return !HasFailure();
	}

	// 10,000 short paths: every file typed, one notification.
	void expect_all_pasted(const char* program,
	                       const std::vector<std::string>& environment,
	                       const std::vector<std::string>& how)
	{
		std::vector<std::string> files;
		if (!choose_paste(program, environment, how, 6, true, &files)) {
			if (!skipped.empty())
				GTEST_SKIP() << skipped;
			return;
		}
		EXPECT_TRUE(
		    session.wait_for_call("string \"Pasted image/png onto ", 60))
		    << read_file(path("manager.log"));
		EXPECT_TRUE(session.wait_for_call("string \"Pasted image/png onto " +
		                                      std::to_string(kFiles) +
		                                      " files\"",
		                                  1));
		EXPECT_EQ(files_without_type(files, "image/png" + kNul), 0u);
		EXPECT_EQ(session.notification_count(), 1u) << session.calls();
		manager.stop();
	}

	desktop_session session;
	background_process manager;
	std::vector<std::string> env;
	std::string skipped;
	size_t bytes = 0;
};

TEST_F(ManyFiles, PcmanfmPastesOntoTenThousandFromItsContextMenu)
{
	expect_all_pasted("pcmanfm", {kGtk2Accessible}, {kMenuDriver, "--context"});
}

TEST_F(ManyFiles, PcmanfmQtPastesOntoTenThousandFromItsContextMenu)
{
	expect_all_pasted("pcmanfm-qt", {kQtAccessible}, {kQtMenuDriver});
}

// Paths past the 2 MiB: PCManFM cannot start the action and says so in a
// dialog of its own; no file is typed and no notification comes (nothing
// of typeclip runs to send one).
TEST_F(ManyFiles, PcmanfmSaysASelectionPastTheLimitCannotStart)
{
	std::vector<std::string> files;
	if (!choose_paste("pcmanfm", {kGtk2Accessible}, {kMenuDriver, "--context"},
	                  220, false, &files)) {
		if (!skipped.empty())
			GTEST_SKIP() << skipped;
		return;
	}
	ASSERT_GT(bytes, 2u << 20);
	process_options driver;
	driver.env = env;
	process_result told = run_process(
	    {kPython, TYPECLIP_SOURCE_TESTS "/desktop_shows_text.py", "pcmanfm",
	     "Failed to execute child process \u201cenv\u201d (Argument list "
	     "too long)"},
	    driver);
	EXPECT_EQ(told.status, 0) << told.err;
	int typed = 0;
	for (const std::string& file : files)
		typed += type_of(file) == "image/png" + kNul;
	EXPECT_EQ(typed, 0);
	EXPECT_EQ(session.calls().find("member=Notify\n"), std::string::npos);
	manager.stop();
}

} // namespace
