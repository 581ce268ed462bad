// tracker run --notify: the outcome of a run as a desktop notification,
// checked in the call that reaches a real notification server (dunst on an
// X server and a session bus of the test's own); without a bus or a
// server the summary goes to standard error and nothing fails.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "addons_support.h"
#include "desktop_session.h"
#include "mount.h"

namespace fs = std::filesystem;

namespace
{

class Notification : public AddonTest
{
protected:
	void SetUp() override
	{
		AddonTest::SetUp();
		if (find_program("notify-send").empty())
			GTEST_SKIP() << "notify-send is not installed (scripts/setup "
			                "installs libnotify-bin)";
	}

	// tracker run --notify of addon over names of root(), in env.
	process_result run(const std::string& addon,
	                   const std::vector<std::string>& names,
	                   const std::vector<std::string>& env)
	{
		std::vector<std::string> args{"run", "--notify", bin_path(addon)};
		args.insert(args.end(), names.begin(), names.end());
		process_options options;
		options.cwd = root();
		options.env = env;
		options.unset = {"DBUS_SESSION_BUS_ADDRESS"};
		for (const std::string& setting : env) {
			if (setting.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0)
				options.unset.clear();
		}
		return run_tracker(args, options);
	}

	// The Notify call's summary as dbus-monitor prints it: the fourth
	// argument, after the application's name, the id and the icon.
	static std::string notify_call(const std::string& icon,
	                               const std::string& summary)
	{
		return "member=Notify\n"
		       "   string \"typeclip\"\n"
		       "   uint32 0\n"
		       "   string \"" +
		       icon + "\"\n   string \"" + summary + "\"\n";
	}
};

TEST_F(Notification, EachOutcomeReachesTheNotificationServer)
{
	desktop_session session;
	std::string problem = session.start(make_folder("session"));
	if (!problem.empty())
		GTEST_SKIP() << problem;

	give_type(make_file("photo.jpg"), "image/png" + kNul);
	process_result copied = run("Lodestrel", {"photo.jpg"}, session.env());
	EXPECT_EQ(copied.status, 0) << copied.err;
	EXPECT_EQ(copied.err, "");
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-information", "Copied image/png from photo.jpg")))
	    << session.calls();

	std::vector<std::string> files = {"a.dat", "b.dat", "c.dat", "d.dat"};
	for (const std::string& name : files)
		make_file(name);
	process_result pasted = run("Quennick", files, session.env());
	EXPECT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-information", "Pasted image/png onto 4 files")))
	    << session.calls();

	// A failure: its summary, why, what was left as it was, and the line
	// on standard error too.
	make_file("<&b>.dat");
	std::string frozen = "'" + path("b.dat") + "' '" + path("<&b>.dat") + "'";
	if (system(("chattr +i " + frozen + " 2>/dev/null").c_str()) == 0) {
		process_result stopped = run("Quennick", files, session.env());
		process_result named =
		    run("Quennick", {"a.dat", "<&b>.dat"}, session.env());
		system(("chattr -i " + frozen).c_str());
		EXPECT_EQ(stopped.status, 1);
		EXPECT_EQ(stopped.err, "tracker: Quennick: b.dat: not allowed to "
		                       "change its type: it is immutable; 2 of 4 "
		                       "files typed\n");
		EXPECT_TRUE(session.wait_for_call(
		    notify_call("dialog-warning", "Stopped at b.dat: it is immutable") +
		    "   string \"2 of 4 files typed; the files selected before "
		    "b.dat were left as they were\"\n"))
		    << session.calls();
		// The body is markup to the server: a name's "<" and "&" reach it
		// as entities (the summary is plain text).
		EXPECT_EQ(named.status, 1);
		EXPECT_TRUE(session.wait_for_call(
		    notify_call("dialog-warning",
		                "Stopped at <&b>.dat: it is immutable") +
		    "   string \"0 of 2 files typed; the files selected before "
		    "&lt;&amp;b&gt;.dat were left as they were\"\n"))
		    << session.calls();
	}

	// An entry that cannot be examined is named and counted; an empty type
	// and one cut to the 256 bytes read are said, though nothing failed.
	process_result skipped =
	    run("Quennick", {"gone.dat", "a.dat"}, session.env());
	EXPECT_EQ(skipped.status, 1);
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-warning",
	                "Skipped gone.dat: No such file or directory") +
	    "   string \"1 file typed, 1 entry skipped\"\n"))
	    << session.calls();
	give_type(make_file("nul"), kNul);
	EXPECT_EQ(run("Lodestrel", {"nul"}, session.env()).status, 0);
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-information", "Copied an empty type from nul") +
	    "   string \"The type copied is empty\"\n"))
	    << session.calls();
	EXPECT_EQ(run("Quennick", {"a.dat", "b.dat"}, session.env()).status, 0);
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-information", "Pasted an empty type onto 2 files") +
	    "   string \"2 files now have an empty type\"\n"))
	    << session.calls();
	give_type(make_file("long"), std::string(300, 'x'));
	EXPECT_EQ(run("Lodestrel", {"long"}, session.env()).status, 0);
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-information",
	                "Copied " + std::string(256, 'x') + " from long") +
	    "   string \"Only the first 256 bytes of its longer type were "
	    "taken\"\n"))
	    << session.calls();

	run_tracker({"clipboard", "clear"});
	process_result empty = run("Quennick", {"a.dat"}, session.env());
	EXPECT_EQ(empty.status, 1);
	EXPECT_TRUE(session.wait_for_call(notify_call(
	    "dialog-warning", "Nothing pasted: the clipboard holds no type")))
	    << session.calls();
}

// A name or a type that is not UTF-8 (a Latin-1 name, a type holding
// 0xff) or that turns the text around still shows, escaped as everywhere
// else: notify-send takes only valid UTF-8. Without a server the line on
// standard error is escaped the same way.
TEST_F(Notification, TextThatIsNotUtf8ShowsEscaped)
{
	desktop_session session;
	std::string problem = session.start(make_folder("session"));
	if (!problem.empty())
		GTEST_SKIP() << problem;

	give_type(make_file("caf\xe9.dat"), "image/png" + kNul);
	process_result copied = run("Lodestrel", {"caf\xe9.dat"}, session.env());
	EXPECT_EQ(copied.status, 0) << copied.err;
	EXPECT_TRUE(session.wait_for_call(notify_call(
	    "dialog-information", "Copied image/png from caf\\xe9.dat")))
	    << session.calls();

	give_type(make_file("odd"), "text/\xff\xe2\x80\xaegnp.exe" + kNul);
	copied = run("Lodestrel", {"odd"}, session.env());
	EXPECT_EQ(copied.status, 0) << copied.err;
	EXPECT_TRUE(session.wait_for_call(notify_call(
	    "dialog-information", "Copied text/\\xff\\u202egnp.exe from odd")))
	    << session.calls();

	// A failure: its summary and its body, and its line on standard error.
	make_file("caf\xe9 \x1b[2J.txt");
	process_result failed =
	    run("Lodestrel", {"caf\xe9 \x1b[2J.txt"}, session.env());
	EXPECT_EQ(failed.status, 1);
	EXPECT_EQ(failed.err, "tracker: Lodestrel: caf\\xe9 \\x1b[2J.txt: has no "
	                      "type; nothing copied\n");
	EXPECT_TRUE(session.wait_for_call(notify_call(
	    "dialog-warning", "Nothing copied: caf\\xe9 \\x1b[2J.txt has no type")))
	    << session.calls();

	// No server: the summary goes to standard error, escaped.
	process_result alone = run("Lodestrel", {"caf\xe9.dat"},
	                           {"XDG_RUNTIME_DIR=" + make_folder("runtime")});
	EXPECT_EQ(alone.status, 0);
	EXPECT_EQ(alone.err,
	          "tracker: Lodestrel: Copied image/png from caf\\xe9.dat\n");
}

TEST_F(Notification, WithoutABusOrAServerTheSummaryGoesToStandardError)
{
	give_type(make_file("photo.jpg"), "image/png" + kNul);
	const std::string summary =
	    "tracker: Lodestrel: Copied image/png from photo.jpg\n";

	// No session bus at all.
	process_result alone = run("Lodestrel", {"photo.jpg"},
	                           {"XDG_RUNTIME_DIR=" + make_folder("runtime")});
	EXPECT_EQ(alone.status, 0);
	EXPECT_EQ(alone.err, summary);
	EXPECT_NE(alone.out, "");
	// A failure is its one line, not that line and the summary after it.
	make_file("plain");
	process_result failed = run("Lodestrel", {"plain"},
	                            {"XDG_RUNTIME_DIR=" + make_folder("runtime2")});
	EXPECT_EQ(failed.status, 1);
	EXPECT_EQ(failed.err,
	          "tracker: Lodestrel: plain: has no type; nothing copied\n");

	// A bus on which no notification service answers.
	desktop_session session;
	std::string problem = session.start(make_folder("session"), false);
	if (!problem.empty())
		GTEST_SKIP() << problem;
	process_result unheard = run("Lodestrel", {"photo.jpg"}, session.env());
	EXPECT_EQ(unheard.status, 0);
	EXPECT_EQ(unheard.err, summary);
	EXPECT_EQ(unheard.out, alone.out);
}

// A bus that takes the connection and never answers holds the run up for
// a few seconds at most: the notification is given up, the summary goes to
// standard error.
TEST_F(Notification, ABusThatNeverAnswersDoesNotHoldTheRunUp)
{
	give_type(make_file("photo.jpg"), "image/png" + kNul);
	std::string socketPath = path("silent-bus");
	int listener = listening_socket(socketPath);
	ASSERT_GE(listener, 0);

	process_result r =
	    run("Lodestrel", {"photo.jpg"},
	        {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socketPath});
	close(listener);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "tracker: Lodestrel: Copied image/png from photo.jpg\n");
}

// An entry whose add-on or whose tracker is gone tells the user on the
// desktop, not only in the file manager's log.
TEST_F(Notification, ABrokenEntryTellsTheUser)
{
	desktop_session session;
	std::string problem = session.start(make_folder("session"));
	if (!problem.empty())
		GTEST_SKIP() << problem;

	process_options options;
	options.env = session.env();
	process_result gone = run_tracker({"run", "--notify", "Gone"}, options);
	EXPECT_EQ(gone.status, 2);
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-warning", "Gone cannot run") +
	    "   string \"Gone: no such add-on in "
	    "/boot/home/config/add-ons/Tracker (" +
	    boot() + "/home/config/add-ons/Tracker) or " + system_addon_folder() +
	    "; if it was removed, run 'tracker integrate' to delete its menu "
	    "entries\"\n"))
	    << session.calls();

	// A tracker that made its entries, then went away.
	std::string tools = make_folder("tools");
	fs::create_directories(tools + "/bin");
	fs::create_directories(tools + "/lib");
	fs::copy_file(bin_path("tracker"), tools + "/bin/tracker");
	fs::copy_file(std::string(TYPECLIP_LIB_DIR) + "/libbe.so.0",
	              tools + "/lib/libbe.so.0");
	std::string addons = boot() + "/home/config/add-ons/Tracker";
	fs::create_directories(addons);
	fs::copy_file(bin_path("Lodestrel"), addons + "/Lodestrel");
	process_options desktop;
	desktop.env = session.env();
	desktop.env.push_back("HOME=" + make_folder("home"));
	desktop.env.push_back("XDG_CONFIG_HOME=" + path("home/.config"));
	ASSERT_EQ(
	    run_process({tools + "/bin/tracker", "integrate"}, desktop).status, 0);
	fs::remove_all(tools);
	desktop.cwd = root();
	process_result script = run_process(
	    {path("home/.config/caja/scripts/Copy type (Lodestrel)"), "x"},
	    desktop);
	EXPECT_EQ(script.status, 127);
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-warning", "typeclip cannot run") + "   string \"" +
	    tools +
	    "/bin/tracker is gone: install typeclip again and run tracker "
	    "integrate, or delete " +
	    path("home/.config/caja/scripts/Copy type (Lodestrel)") + "\"\n"))
	    << session.calls();
}

// A run that goes on for a while shows that it is at work, and its
// outcome then takes that notification's place: one notification on the
// screen. The run is held up by a reader of its trace that does not read
// (a pipe full after 64 KiB) until the first notification has come.
TEST_F(Notification, ALongRunShowsItIsAtWorkThenItsOutcomeInItsPlace)
{
	desktop_session session;
	std::string problem = session.start(make_folder("session"));
	if (!problem.empty())
		GTEST_SKIP() << problem;
	copy_type("image/png");
	std::string list;
	make_folder("many");
	for (int i = 0; i < 2000; i++)
		list += make_file("many/" + std::to_string(i)) + std::string(1, '\0');
	write_file(path("list"), list);

	std::string trace = path("trace");
	ASSERT_EQ(mkfifo(trace.c_str(), 0600), 0);
	int reader = open(trace.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(reader, 0);
	background_process run;
	ASSERT_TRUE(run.start({bin_path("tracker"), "run", "--notify",
	                       bin_path("Quennick"), "--refs-from", path("list")},
	                      trace, session.env()));
	bool atWork = session.wait_for_call(notify_call(
	    "dialog-information", "Quennick is at work on 2000 entries"));
	// Read the trace to its end: the run goes on and ends.
	fcntl(reader, F_SETFL, 0);
	char buffer[65536];
	std::string printed;
	for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;)
		printed.append(buffer, got);
	close(reader);
	EXPECT_EQ(run.wait(60), 0)
	    << printed.substr(printed.size() > 300 ? printed.size() - 300 : 0);
	ASSERT_TRUE(atWork) << session.calls();
	EXPECT_TRUE(session.wait_for_call("Pasted image/png onto 2000 files"))
	    << session.calls();

	// The outcome takes the place of the first notification (its id, not
	// 0, which asks for a new one): one notification from first to last.
	std::string calls = session.calls();
	std::smatch replaced;
	ASSERT_TRUE(std::regex_search(
	    calls, replaced,
	    std::regex("member=Notify\n   string \"typeclip\"\n   uint32 "
	               "([0-9]+)\n   string \"dialog-information\"\n   string "
	               "\"Pasted image/png onto 2000 files\"")))
	    << calls;
	EXPECT_NE(replaced[1], "0") << calls;
	size_t fresh = 0;
	for (size_t at = calls.find("string \"typeclip\"\n   uint32 0\n");
	     at != std::string::npos;
	     at = calls.find("string \"typeclip\"\n   uint32 0\n", at + 1))
		fresh++;
	EXPECT_EQ(fresh, 1u) << calls;
}

} // namespace

// The cause a notification gives is the one on standard error: "NAME/" on
// a plain file is "Not a directory", and a file whose attribute block is
// full, on a disk that is almost empty, has "no room left for its type".
TEST_F(Notification, ItsCauseIsTheOneOnStandardError)
{
	desktop_session session;
	std::string problem = session.start(make_folder("session"));
	if (!problem.empty())
		GTEST_SKIP() << problem;

	give_type(make_file("photo.jpg"), "image/png" + kNul);
	ASSERT_EQ(run("Lodestrel", {"photo.jpg"}, session.env()).status, 0);
	make_file("p1");
	process_result slash = run("Quennick", {"p1/"}, session.env());
	EXPECT_EQ(slash.status, 2);
	EXPECT_EQ(slash.err, "tracker: p1/: Not a directory\n");
	EXPECT_TRUE(session.wait_for_call(
	    notify_call("dialog-warning", bin_path("Quennick") + " cannot run") +
	    "   string \"p1/: Not a directory\"\n"))
	    << session.calls();

	if (geteuid() != 0)
		GTEST_SKIP() << "mounting an ext4 image needs root";
	std::string image = path("disk.img");
	problem = make_ext4_image(image, 8192);
	if (!problem.empty())
		GTEST_SKIP() << problem;
	ScratchMount disk("ext4", make_folder("disk"), "", image);
	if (!disk.failure().empty())
		GTEST_SKIP() << disk.failure();
	std::string full = disk.folder() + "/full.dat";
	write_file(full, "");
	// The file's attribute block filled, first in large steps, then byte
	// by byte; the disk holds nothing else.
	std::string value(512, 'x');
	for (int i = 0; !value.empty(); i++) {
		std::string name = "user.fill" + std::to_string(i);
		if (setxattr(full.c_str(), name.c_str(), value.data(), value.size(),
		             0) != 0)
			value.resize(value.size() / 2);
	}
	process_result stopped = run("Quennick", {full}, session.env());
	EXPECT_EQ(stopped.status, 1);
	EXPECT_EQ(stopped.err, "tracker: Quennick: disk/full.dat: no room left "
	                       "for its type; 0 of 1 file typed\n");
	EXPECT_TRUE(session.wait_for_call(notify_call(
	    "dialog-warning", "Stopped at full.dat: no room left for its type")))
	    << session.calls();
}
