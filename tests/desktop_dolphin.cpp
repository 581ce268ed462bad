// Dolphin from Debian with the build's menu plugin (QT_PLUGIN_PATH), on an
// X server and a session bus of the test's own with a real notification
// server, its HOME and XDG folders in the scratch folder. The entries are
// chosen from the selection's real context menu, driven with the keyboard
// (tests/desktop_qt_menu_entry.py).
#include <stdio.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "addons_support.h"
#include "desktop_session.h"

namespace fs = std::filesystem;

namespace
{

const char kPython[] = "/usr/bin/python3";
const char kDriver[] = TYPECLIP_SOURCE_TESTS "/desktop_qt_menu_entry.py";
const char kPlugins[] = TYPECLIP_DOLPHIN_PLUGIN_PATH;

class DolphinMenu : public AddonTest
{
protected:
	// Why Dolphin cannot be driven here, or empty once the session is up.
	std::string unusable()
	{
#ifdef TYPECLIP_SANITIZED
		// The sanitizer's runtime must come first in a process, and Dolphin
		// is not built with it.
		return "the plugin is sanitized and cannot load into Dolphin";
#endif
		for (const char* program : {"dolphin", "xdotool"}) {
			if (find_program(program).empty())
				return std::string(program) +
				       " is not installed (scripts/setup --tests)";
		}
		if (*kPlugins == '\0' || !fs::exists(kPlugins))
			return "Dolphin's plugin was not built (libkf5kio-dev on Debian "
			       "12, libkf6kio-dev on 13: scripts/setup --tests)";
		if (run_process({kPython, "-c", "import pyatspi"}).status != 0)
			return "python3-pyatspi is not installed (scripts/setup --tests)";
		return session.start(make_folder("session"));
	}

	// The session's environment for Dolphin and its helpers: the build's
	// plugin on Qt's plugin path, and Qt on the accessibility bus, which
	// tells the driver the current menu item.
	std::vector<std::string> env()
	{
		std::vector<std::string> env = session.env();
		env.push_back(std::string("QT_PLUGIN_PATH=") + kPlugins);
		env.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
		env.push_back("LANG=C.UTF-8");
		env.push_back("XDG_CONFIG_DIRS=" + make_folder("etc/xdg"));
		return env;
	}

	// The tools installed for the session's user and put into the menus
	// by tracker (or by host, a copy of it): what integrate printed.
	std::string integrated(const std::vector<std::string>& env,
	                       const std::string& host = bin_path("tracker"))
	{
		std::string addons = boot() + "/home/config/add-ons/Tracker";
		fs::create_directories(addons);
		for (const char* name : {"Lodestrel", "Harrowin", "Quennick"})
			fs::copy_file(bin_path(name), addons + "/" + name,
			              fs::copy_options::skip_existing);
		process_options options;
		options.env = env;
		process_result made = run_process({host, "integrate"}, options);
		EXPECT_EQ(made.status, 0) << made.err;
		return made.out;
	}

	// Dolphin started on folder (below the scratch folder).
	void start(const std::vector<std::string>& env, const std::string& folder)
	{
		ASSERT_TRUE(dolphin.start(
		    {find_program("dolphin"), "--new-window", path(folder)},
		    path("dolphin.log"), env));
	}

	// label chosen from the context menu of all count files of Dolphin's
	// window on folder.
	void choose(const std::vector<std::string>& env, const std::string& folder,
	            const std::string& label, int count)
	{
		process_options driver;
		driver.env = env;
		driver.timeout_seconds = 300;
		process_result chosen =
		    run_process({kPython, kDriver, "dolphin", folder + "*", label,
		                 std::to_string(count)},
		                driver);
		ASSERT_EQ(chosen.status, 0)
		    << chosen.err << read_file(path("dolphin.log"));
	}

	// The recent documents' file, or nothing when there is none.
	std::optional<std::string> recent_documents()
	{
		std::string file = session.home() + "/.local/share/recently-used.xbel";
		if (!fs::exists(file))
			return std::nullopt;
		return read_file(file);
	}

	desktop_session session;
	background_process dolphin;
};

// Paste type from the context menu of 10,000 files whose paths pass the
// 2 MiB an argument list may hold: every file is typed, one notification
// tells so, and the recent documents are as they were. With the plugin
// there, integrate makes no service menu beside it.
TEST_F(DolphinMenu, PastesOntoTenThousandFiles)
{
	std::string problem = unusable();
	if (!problem.empty())
		GTEST_SKIP() << problem;
	std::vector<std::string> environment = env();
	// Without the plugin where Dolphin looks, the service menus are made;
	// with it they go, and the entry files name Dolphin.
	std::vector<std::string> without = environment;
	without.push_back("QT_PLUGIN_PATH=" + make_folder("no plugin"));
	std::string made = integrated(without);
	const std::string serviceMenu =
	    session.home() +
	    "/.local/share/kio/servicemenus/typeclip-Quennick.desktop";
	EXPECT_NE(made.find("made " + serviceMenu + "\n"), std::string::npos)
	    << made;
	EXPECT_NE(made.find("No menu plugin is installed for Dolphin: the "
	                    "package typeclip-dolphin adds the menu entries, "
	                    "which take a selection of any size.\n"),
	          std::string::npos)
	    << made;
	made = integrated(environment);
	EXPECT_NE(made.find("removed " + serviceMenu + "\n"), std::string::npos)
	    << made;
	EXPECT_FALSE(fs::exists(serviceMenu));
	EXPECT_NE(made.find("made " + session.home() +
	                    "/.local/share/typeclip/menu/Paste type "
	                    "(Quennick).entry\n"),
	          std::string::npos)
	    << made;
	EXPECT_NE(read_file(session.home() + "/.local/share/typeclip/menu/Paste "
	                                     "type (Quennick).entry")
	              .find("\nFileManagers=dolphin;\n"),
	          std::string::npos);
	EXPECT_EQ(made.find("made " + session.home() + "/.local/share/kio"),
	          std::string::npos)
	    << made;
	EXPECT_NE(made.find("Menu plugin for Dolphin: installed in " +
	                    std::string(kPlugins) + "/"),
	          std::string::npos)
	    << made;

	const int kFiles = 10000;
	std::vector<std::string> files = make_numbered_files("many", kFiles, 210);
	size_t bytes = 0;
	for (const std::string& file : files)
		bytes += file.size() + 1;
	ASSERT_GT(bytes, 2u << 20);
	copy_type("image/png");
	std::optional<std::string> recent = recent_documents();

	start(environment, "many");
	choose(environment, "many", "Paste type (Quennick)", kFiles);

	EXPECT_TRUE(session.wait_for_call("string \"Pasted image/png onto " +
	                                      std::to_string(kFiles) + " files\"",
	                                  120))
	    << session.calls();
	EXPECT_EQ(files_without_type(files, "image/png" + kNul), 0u);
	EXPECT_EQ(session.notification_count(), 1u) << session.calls();
	EXPECT_EQ(recent_documents(), recent);
	EXPECT_TRUE(dolphin.running());
	dolphin.stop();
}

// An entry whose tracker is gone (moved, its package removed) says so on
// the desktop, and Dolphin goes on: its next entry runs.
TEST_F(DolphinMenu, AGoneTrackerIsToldAndDolphinGoesOn)
{
	std::string problem = unusable();
	if (!problem.empty())
		GTEST_SKIP() << problem;
	std::vector<std::string> environment = env();
	std::string host = path("host/tracker");
	fs::create_directories(path("host"));
	fs::copy_file(bin_path("tracker"), host);
	integrated(environment, host);
	fs::remove(host);

	make_folder("few");
	std::vector<std::string> files = {make_file("few/one.raw"),
	                                  make_file("few/two.raw")};
	copy_type("image/png");
	start(environment, "few");
	choose(environment, "few", "Paste type (Quennick)", 2);
	EXPECT_TRUE(session.wait_for_call("string \"typeclip cannot run\""))
	    << session.calls();
	EXPECT_TRUE(session.wait_for_call(host + " is gone: install typeclip "
	                                         "again and run tracker integrate"))
	    << session.calls();
	for (const std::string& file : files)
		EXPECT_EQ(type_of(file), std::nullopt);

	// The entries made again by the build's tracker: the same window runs
	// them.
	integrated(environment);
	choose(environment, "few", "Paste type (Quennick)", 2);
	EXPECT_TRUE(session.wait_for_call("string \"Pasted image/png onto 2 "
	                                  "files\""))
	    << session.calls();
	for (const std::string& file : files)
		EXPECT_EQ(type_of(file), "image/png" + kNul);
	EXPECT_TRUE(dolphin.running());
	dolphin.stop();
}

} // namespace
