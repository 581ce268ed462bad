// The Type column and the Type properties page in real file managers from
// Debian (Caja, Nemo, GNOME Files, Thunar), each on an X server and a
// session bus of the test's own, with its own HOME and XDG folders and its
// extension installed into a scratch prefix it is told to load from. The
// cells are read through the accessibility bus; a paste through the real
// tracker host must show in the open window.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addons_support.h"
#include "desktop_session.h"
#include "mount.h"

namespace fs = std::filesystem;

namespace
{

const char kPython[] = "/usr/bin/python3";
// A type of 200 bytes: the column cuts it short, the page shows it whole.
const std::string kLongType =
    "application/vnd.typeclip.a-type-that-goes-on-" + std::string(155, 'x');
const char kDriver[] = TYPECLIP_SOURCE_TESTS "/desktop_type_view.py";

// One file manager: its program, its extension as built and the folder it
// loads extensions from (empty: it takes a list of folders from variable),
// and its settings for a list view with the Type column on.
struct file_manager {
	const char* program;
	const char* accessible;        // its application's name on the bus
	std::vector<std::string> args; // before the folder to open
	const char* module;            // under the build's lib/file-managers
	const char* systemFolder;      // where the file manager looks
	const char* variable;          // or the variable it reads, or NULL
	const char* settings;          // a GSettings key file
	const char* pasteEntry;        // the paste's File menu entry, or NULL: the
	                               // extension's, in the context menu
};

class TypeView : public AddonTest
{
protected:
	// Why this machine cannot run fm, or empty once the session (with a
	// notification server when asked) is up.
	std::string unusable(const file_manager& fm, bool notifications = false)
	{
#ifdef TYPECLIP_SANITIZED
		// The sanitizer's runtime must come first in a process, and the file
		// manager is not built with it.
		return std::string(fm.module) + " is sanitized and cannot load into " +
		       fm.program;
#endif
		for (const char* program : {fm.program, "unshare"}) {
			if (find_program(program).empty())
				return std::string(program) +
				       " is not installed (scripts/setup --tests)";
		}
		if (!fs::exists(std::string(TYPECLIP_LIB_DIR "/file-managers/") +
		                fm.module))
			return std::string(fm.module) + " was not built (its -dev package "
			                                "is missing: scripts/setup)";
		if (run_process({kPython, "-c", "import pyatspi"}).status != 0)
			return "python3-pyatspi is not installed (scripts/setup --tests)";
		if (fm.variable == NULL && !private_mount_namespace_failure().empty())
			return std::string(fm.program) +
			       " loads extensions from its system folder only, and showing "
			       "it a scratch one takes a mount namespace: " +
			       private_mount_namespace_failure();
		return session.start(make_folder("session"), notifications);
	}

	// The file manager's environment: the session's (with a home of its
	// own), settings in a key file there.
	std::vector<std::string> env(const file_manager& fm)
	{
		std::vector<std::string> env = session.env();
		env.push_back("XDG_CONFIG_DIRS=" + make_folder("etc/xdg"));
		env.push_back("GSETTINGS_BACKEND=keyfile");
		std::string settings = session.home() + "/.config/glib-2.0/settings";
		fs::create_directories(settings);
		write_file(settings + "/keyfile", fm.settings);
		if (fm.variable != NULL)
			env.push_back(std::string(fm.variable) + "=" + prefix(fm));
		return env;
	}

	// The scratch folder the extension is installed into, as the package
	// lays it out.
	std::string prefix(const file_manager& fm)
	{
		return path("prefix/" + fs::path(fm.module).parent_path().string());
	}

	// fm's extension installed in the scratch prefix, once.
	void install_extension(const file_manager& fm)
	{
		std::string module =
		    std::string(TYPECLIP_LIB_DIR "/file-managers/") + fm.module;
		std::string installed =
		    prefix(fm) + "/" + fs::path(module).filename().string();
		if (fs::exists(installed))
			return;
		fs::create_directories(prefix(fm));
		fs::copy_file(module, installed);
	}

	// command run where fm's extension folder holds the scratch prefix: a
	// file manager that reads no variable sees the prefix over its system
	// folder (or, when that does not exist, over its parent), in a mount
	// namespace of its own.
	std::vector<std::string> in_view(const file_manager& fm,
	                                 const std::vector<std::string>& command)
	{
		std::vector<std::string> argv;
		bool over = fm.variable == NULL && fs::exists(fm.systemFolder);
		if (fm.variable == NULL)
			argv = {find_program("unshare"),
			        "--mount",
			        "--propagation",
			        "private",
			        "/bin/sh",
			        "-c",
			        "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"",
			        "sh",
			        over ? prefix(fm)
			             : fs::path(prefix(fm)).parent_path().string(),
			        over ? fm.systemFolder
			             : fs::path(fm.systemFolder).parent_path().string()};
		argv.insert(argv.end(), command.begin(), command.end());
		return argv;
	}

	// Start fm on folder, with its extension installed in the scratch
	// prefix.
	void start(const file_manager& fm, const std::vector<std::string>& env,
	           const std::vector<std::string>& args)
	{
		install_extension(fm);
		std::vector<std::string> command = {find_program(fm.program)};
		command.insert(command.end(), fm.args.begin(), fm.args.end());
		command.insert(command.end(), args.begin(), args.end());
		ASSERT_TRUE(
		    manager.start(in_view(fm, command), path("manager.log"), env));
	}

	// What the driver sees, with a failure when it does not see expected.
	process_result view(const std::vector<std::string>& env,
	                    const std::vector<std::string>& args)
	{
		process_options options;
		options.env = env;
		options.timeout_seconds = 60;
		std::vector<std::string> argv = {kPython, kDriver};
		argv.insert(argv.end(), args.begin(), args.end());
		process_result seen = run_process(argv, options);
		EXPECT_EQ(seen.status, 0) << seen.err << "\n"
		                          << read_file(path("manager.log"));
		return seen;
	}

	// fm started on a folder of a typed, an untyped, a mirror-only and two
	// oddly typed files; the environment its helpers run with.
	std::vector<std::string> open_view(const file_manager& fm)
	{
		std::vector<std::string> environment = env(fm);
		std::string folder = make_folder("view");
		give_type(make_file("view/typed"), "image/png" + kNul);
		make_file("view/untyped");
		set_xattr(make_file("view/mirror-only"), "user.mime_type",
		          "text/plain");
		give_type(make_file("view/odd"), "text/x\x1b[31m\xff" + kNul);
		// A right-to-left override would show "…exe.png".
		give_type(make_file("view/turned"),
		          "image/x-\xe2\x80\xaegnp.exe" + kNul);
		give_type(make_file("view/empty"), kNul);
		give_type(make_file("view/long"), kLongType + kNul);
		start(fm, environment, {folder});
		return environment;
	}

	// The column of fm shows each kind of file, then a paste.
	void expect_column(const file_manager& fm)
	{
		std::string problem = unusable(fm);
		if (!problem.empty())
			GTEST_SKIP() << problem;
		std::vector<std::string> environment = open_view(fm);
		view(environment,
		     {"column", fm.accessible, "typed=image/png",
		      "untyped=", "mirror-only=text/plain", "odd=text/x\\x1b[31m\\xff",
		      "turned=image/x-\\u202egnp.exe", "empty=(empty type)",
		      "long=" + kLongType.substr(0, 47) + "\u2026"});
		screenshot(environment, fm);

		// A paste through the real host: the file manager's monitor sees the
		// attribute change and the cell follows.
		give_type(make_file("source"), "image/gif" + kNul);
		ASSERT_EQ(
		    run_tracker({"run", bin_path("Lodestrel"), path("source")}).status,
		    0);
		process_result pasted =
		    run_tracker({"run", bin_path("Quennick"), path("view/untyped")});
		ASSERT_EQ(pasted.status, 0) << pasted.err;
		view(environment,
		     {"column", fm.accessible, "untyped=image/gif", "typed=image/png"});

		// A paste from the file manager's own menu, where tracker integrate
		// put it: Caja's and GNOME Files' from their extension (integrate
		// sees it through CAJA_EXTENSION_DIRS or in the mount namespace), in
		// the context menu of the selection.
		if (fm.pasteEntry == NULL) {
			copy_type("image/jpeg");
			std::string addons = boot() + "/home/config/add-ons/Tracker";
			fs::create_directories(addons);
			fs::copy_file(bin_path("Quennick"), addons + "/Quennick");
			process_options options;
			options.env = environment;
			process_result made = run_process(
			    in_view(fm, {bin_path("tracker"), "integrate"}), options);
			ASSERT_EQ(made.status, 0) << made.err;
			options.timeout_seconds = 120;
			process_result chosen = run_process(
			    {kPython, TYPECLIP_SOURCE_TESTS "/desktop_menu_entry.py",
			     "--context", fm.accessible, "view*", "Paste type (Quennick)",
			     "7"},
			    options);
			ASSERT_EQ(chosen.status, 0)
			    << chosen.err << read_file(path("manager.log"));
			view(environment, {"column", fm.accessible, "typed=image/jpeg",
			                   "untyped=image/jpeg", "empty=image/jpeg"});
		} else {
			copy_type("image/jpeg");
			std::string addons = boot() + "/home/config/add-ons/Tracker";
			fs::create_directories(addons);
			fs::copy_file(bin_path("Quennick"), addons + "/Quennick");
			process_options options;
			options.env = environment;
			process_result made = run_tracker({"integrate"}, options);
			ASSERT_EQ(made.status, 0) << made.err;
			view(environment, {"menu", fm.accessible, "typed", fm.pasteEntry});
			view(environment, {"column", fm.accessible, "typed=image/jpeg",
			                   "untyped=image/gif"});
		}
		manager.stop();
	}

	// Paste type chosen from fm's own menu, where its extension puts it,
	// on a folder of 10,000 files whose paths pass the 2 MiB an argument
	// list may hold: every file is typed, and one notification tells so.
	// tracker integrate, seeing the extension, makes no script or action
	// for fm beside it.
	void expect_menu_takes_any_selection(const file_manager& fm,
	                                     const char* otherEntries)
	{
		std::string problem = unusable(fm, true);
		if (!problem.empty())
			GTEST_SKIP() << problem;
		std::vector<std::string> environment = env(fm);
		install_extension(fm);
		std::string addons = boot() + "/home/config/add-ons/Tracker";
		fs::create_directories(addons);
		for (const char* name : {"Lodestrel", "Harrowin", "Quennick"})
			fs::copy_file(bin_path(name), addons + "/" + name);
		process_options options;
		options.env = environment;
		process_result made = run_process(
		    in_view(fm, {bin_path("tracker"), "integrate"}), options);
		ASSERT_EQ(made.status, 0) << made.err;
		EXPECT_NE(made.out.find("made " + session.home() +
		                        "/.local/share/typeclip/menu/Paste type "
		                        "(Quennick).entry\n"),
		          std::string::npos)
		    << made.out;
		EXPECT_EQ(made.out.find(otherEntries), std::string::npos) << made.out;

		const int kFiles = 10000;
		std::vector<std::string> files =
		    make_numbered_files("many", kFiles, 210);
		size_t bytes = 0;
		for (const std::string& file : files)
			bytes += file.size() + 1;
		ASSERT_GT(bytes, 2u << 20);
		copy_type("image/png");
		start(fm, environment, {path("many")});

		process_options driver;
		driver.env = environment;
		driver.timeout_seconds = 240;
		process_result chosen = run_process(
		    {kPython, TYPECLIP_SOURCE_TESTS "/desktop_menu_entry.py",
		     "--context", fm.accessible, "many*", "Paste type (Quennick)",
		     std::to_string(kFiles)},
		    driver);
		ASSERT_EQ(chosen.status, 0)
		    << chosen.err << read_file(path("manager.log"));

		// The outcome, then its count: a selection cut short shows as a
		// smaller one at once.
		EXPECT_TRUE(
		    session.wait_for_call("string \"Pasted image/png onto ", 60))
		    << session.calls();
		EXPECT_TRUE(session.wait_for_call("string \"Pasted image/png onto " +
		                                      std::to_string(kFiles) +
		                                      " files\"",
		                                  1))
		    << session.calls();
		EXPECT_EQ(files_without_type(files, "image/png" + kNul), 0u);
		EXPECT_EQ(session.notification_count(), 1u) << session.calls();
		manager.stop();
	}

	// The Type page of fm's properties dialog, opened as a desktop opens
	// it (org.freedesktop.FileManager1), shows a file's type, and another
	// file's after a paste.
	void expect_page(const file_manager& fm)
	{
		std::string problem = unusable(fm);
		if (!problem.empty())
			GTEST_SKIP() << problem;
		std::vector<std::string> environment = open_view(fm);
		show_properties(environment, path("view/odd"));
		view(environment, {"page", fm.accessible, "text/x\\x1b[31m\\xff"});
		show_properties(environment, path("view/long"));
		view(environment, {"page", fm.accessible, kLongType});
		screenshot(environment, fm, "page", "long*");

		copy_type("image/gif");
		process_result pasted =
		    run_tracker({"run", bin_path("Quennick"), path("view/untyped")});
		ASSERT_EQ(pasted.status, 0) << pasted.err;
		show_properties(environment, path("view/untyped"));
		view(environment, {"page", fm.accessible, "image/gif"});
		manager.stop();
	}

	// Ask the file manager for the properties dialog of file, once it has
	// taken its name on the bus (asked before, the bus would start another
	// file manager that offers the name).
	void show_properties(const std::vector<std::string>& env,
	                     const std::string& file)
	{
		process_options options;
		options.env = env;
		auto bus = [&](const std::vector<std::string>& call) {
			std::vector<std::string> argv = {find_program("dbus-send"),
			                                 "--session", "--print-reply"};
			argv.insert(argv.end(), call.begin(), call.end());
			return run_process(argv, options);
		};
		bool owned = false;
		for (int tries = 0; tries < 150 && !owned; tries++) {
			owned = bus({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
			             "org.freedesktop.DBus.NameHasOwner",
			             "string:org.freedesktop.FileManager1"})
			            .out.find("boolean true") != std::string::npos;
			if (!owned)
				usleep(200 * 1000);
		}
		ASSERT_TRUE(owned) << read_file(path("manager.log"));
		process_result shown =
		    bus({"--dest=org.freedesktop.FileManager1",
		         "/org/freedesktop/FileManager1",
		         "org.freedesktop.FileManager1.ShowItemProperties",
		         "array:string:file://" + file, "string:"});
		ASSERT_EQ(shown.status, 0)
		    << shown.err << read_file(path("manager.log"));
	}

	// With TYPECLIP_SCREENSHOTS set, the window titled title (a "*" at its
	// end: starting so) saved in that folder as type-KIND-PROGRAM.png (the
	// README's pictures).
	void screenshot(const std::vector<std::string>& env, const file_manager& fm,
	                const char* kind = "column", const char* title = "view")
	{
		const char* folder = getenv("TYPECLIP_SCREENSHOTS");
		if (folder == NULL)
			return;
		process_options options;
		options.env = env;
		process_result saved = run_process(
		    {kPython, TYPECLIP_SOURCE_TESTS "/desktop_screenshot.py", title,
		     std::string(folder) + "/type-" + kind + "-" + fm.program + ".png"},
		    options);
		EXPECT_EQ(saved.status, 0) << saved.err;
	}

	desktop_session session;
	background_process manager;
};

const file_manager kCaja = {
    "caja",
    "caja",
    {"--no-desktop"},
    "caja/extensions-2.0/libtypeclip-caja.so",
    NULL,
    "CAJA_EXTENSION_DIRS",
    "[org/mate/caja/preferences]\n"
    "default-folder-viewer='list-view'\n"
    "[org/mate/caja/list-view]\n"
    "default-visible-columns=['name', 'size', 'typeclip_type']\n",
    NULL};

const file_manager kNemo = {
    "nemo",
    "nemo",
    {},
    "nemo/extensions-3.0/libtypeclip-nemo.so",
    TYPECLIP_NEMO_FOLDER,
    NULL,
    "[org/nemo/preferences]\n"
    "default-folder-viewer='list-view'\n"
    "[org/nemo/list-view]\n"
    "default-visible-columns=['name', 'size', 'typeclip_type']\n",
    "Paste type (Quennick)"};

const file_manager kNautilus = {
    "nautilus",
    "org.gnome.Nautilus",
    {},
    "nautilus/extensions-4/libtypeclip-nautilus.so",
    TYPECLIP_NAUTILUS_FOLDER,
    NULL,
    "[org/gnome/nautilus/preferences]\n"
    "default-folder-viewer='list-view'\n"
    "[org/gnome/nautilus/list-view]\n"
    "default-visible-columns=['name', 'size', 'typeclip_type']\n",
    NULL};

const file_manager kThunar = {"thunar",
                              "thunar",
                              {"--daemon"},
                              "thunarx-3/libtypeclip-thunar.so",
                              TYPECLIP_THUNAR_FOLDER,
                              NULL,
                              "",
                              NULL};

// tracker integrate tells which extensions are installed where their file
// managers look, and what makes a running one load it.
TEST_F(TypeView, IntegrateTellsWhichAreInstalled)
{
	process_options options;
	options.env = {"HOME=" + make_folder("home"),
	               "XDG_CONFIG_HOME=" + path("home/.config"),
	               "XDG_DATA_HOME=" + path("home/.local/share"),
	               "CAJA_EXTENSION_DIRS=" + path("nowhere")};
	bool none = true;
	for (const char* folder :
	     {TYPECLIP_CAJA_FOLDER, TYPECLIP_NEMO_FOLDER, TYPECLIP_NAUTILUS_FOLDER,
	      TYPECLIP_THUNAR_FOLDER}) {
		for (const char* name : {"caja", "nemo", "nautilus", "thunar"})
			none = none && !fs::exists(std::string(folder) + "/libtypeclip-" +
			                           name + ".so");
	}
	process_result told = run_tracker({"integrate"}, options);
	ASSERT_EQ(told.status, 0) << told.err;
	if (none) {
		EXPECT_NE(told.out.find("No MIME type (typeclip) column or page is "
		                        "installed for a file manager: the packages "
		                        "typeclip-caja, typeclip-nemo, "
		                        "typeclip-nautilus and typeclip-thunar add "
		                        "the column to Caja, Nemo and GNOME Files, "
		                        "the page to Caja, Nemo and Thunar, and the "
		                        "menu entries, which take a selection of any "
		                        "size, to each.\n"),
		          std::string::npos)
		    << told.out;
	}

	// Caja also loads from the folders CAJA_EXTENSION_DIRS names.
	std::string module = TYPECLIP_LIB_DIR
	    "/file-managers/caja/extensions-2.0/libtypeclip-caja.so";
	if (!fs::exists(module))
		GTEST_SKIP() << "the Caja extension was not built";
	fs::create_directories(path("prefix/caja"));
	fs::copy_file(module, path("prefix/caja/libtypeclip-caja.so"));
	options.env.back() =
	    "CAJA_EXTENSION_DIRS=" + path("nowhere") + ":" + path("prefix/caja");
	told = run_tracker({"integrate"}, options);
	ASSERT_EQ(told.status, 0) << told.err;
	EXPECT_NE(told.out.find("Type column and page for Caja: installed in " +
	                        path("prefix/caja") +
	                        ", with the menu entries (quit a running Caja "
	                        "to load it: caja -q)\n"),
	          std::string::npos)
	    << told.out;
	EXPECT_EQ(told.out.find("No Type column"), std::string::npos) << told.out;
}

TEST_F(TypeView, CajaMenuPastesOntoTenThousandFiles)
{
	expect_menu_takes_any_selection(kCaja, "/caja/scripts/");
}

TEST_F(TypeView, NemoMenuPastesOntoTenThousandFiles)
{
	expect_menu_takes_any_selection(kNemo, "/nemo/actions/");
}

TEST_F(TypeView, GnomeFilesMenuPastesOntoTenThousandFiles)
{
	expect_menu_takes_any_selection(kNautilus, "/nautilus/scripts/");
}

TEST_F(TypeView, ThunarMenuPastesOntoTenThousandFiles)
{
	expect_menu_takes_any_selection(kThunar, "uca.xml");
}

TEST_F(TypeView, CajaColumnShowsTypesAndFollowsAPaste)
{
	expect_column(kCaja);
}

TEST_F(TypeView, NemoColumnShowsTypesAndFollowsAPaste)
{
	expect_column(kNemo);
}

TEST_F(TypeView, GnomeFilesColumnShowsTypesAndFollowsAPaste)
{
	expect_column(kNautilus);
}

TEST_F(TypeView, ThunarPageShowsTheType)
{
	expect_page(kThunar);
}

TEST_F(TypeView, CajaPageShowsTheType)
{
	expect_page(kCaja);
}

TEST_F(TypeView, NemoPageShowsTheType)
{
	expect_page(kNemo);
}

} // namespace
