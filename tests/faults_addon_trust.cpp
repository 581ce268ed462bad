// tracker run loads an add-on only when nobody but the caller and root
// could have put it there: another user's add-on, folder or link on the
// way is refused with the path and the reason, exit 2 and nothing loaded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "faults_support.h"

namespace
{

namespace fs = std::filesystem;

class AddonTrust : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		if (!is_root())
			GTEST_SKIP() << "giving files away needs root";
		fTracker = boot() + "/home/config/add-ons/Tracker";
		fTarget = make_file("target");
		give_type(fTarget, "text/old" + kNul);
		copy_type("text/pasted");
	}

	// Put a copy of the built paste add-on at path, and the folders above.
	void install(const std::string& at)
	{
		fs::create_directories(fs::path(at).parent_path());
		fs::copy_file(bin_path("Quennick"), at,
		              fs::copy_options::overwrite_existing);
	}

	process_result paste(const std::string& addon = "Quennick")
	{
		return run_tracker({"run", addon, fTarget});
	}

	void expect_pasted(const process_result& r)
	{
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out.rfind(kPasteStarts, 0), 0u) << r.out;
		EXPECT_EQ(type_of(fTarget), "text/pasted" + kNul);
		give_type(fTarget, "text/old" + kNul);
	}

	void expect_refused(const process_result& r, const std::string& refused,
	                    const std::string& reason,
	                    const std::string& addon = "Quennick")
	{
		EXPECT_EQ(r.status, 2);
		EXPECT_EQ(r.out, "") << "the add-on ran";
		EXPECT_EQ(r.err, "tracker: " + refused + ": " + reason + ", so " +
		                     addon + " is not loaded\n");
		EXPECT_EQ(type_of(fTarget), "text/old" + kNul);
	}

	std::string fTracker;
	std::string fTarget;
};

const std::string kNobodyOwns =
    "owned by uid 65534, neither the caller nor root";

// The attack and its neighbours, each against the add-on by name.
TEST_F(AddonTrust, RefusesWhatAnotherUserCouldHavePlaced)
{
	struct attack {
		const char* what;
		std::function<void()> plant;
		std::string refused; // below boot()
		std::string reason;
	};
	const std::string a = boot() + "/home/config/add-ons";
	const std::vector<attack> attacks{
	    {"another user's tree in a shared sticky boot volume",
	     [&] {
		     ASSERT_EQ(chmod(boot().c_str(), 01777), 0);
		     install(fTracker + "/Quennick");
		     for (const std::string& p :
		          {boot() + "/home", boot() + "/home/config", a, fTracker,
		           fTracker + "/Quennick"})
			     ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
	     },
	     "/home", kNobodyOwns},
	    {"the add-on of another user",
	     [&] {
		     install(fTracker + "/Quennick");
		     ASSERT_EQ(
		         chown((fTracker + "/Quennick").c_str(), kNobody, kNobody), 0);
	     },
	     "/home/config/add-ons/Tracker/Quennick", kNobodyOwns},
	    {"an add-on everyone may write",
	     [&] {
		     install(fTracker + "/Quennick");
		     ASSERT_EQ(chmod((fTracker + "/Quennick").c_str(), 0757), 0);
	     },
	     "/home/config/add-ons/Tracker/Quennick", "writable by others"},
	    {"an add-on folder its group may write",
	     [&] {
		     install(fTracker + "/Quennick");
		     ASSERT_EQ(chmod(fTracker.c_str(), 0775), 0);
	     },
	     "/home/config/add-ons/Tracker", "writable by its group"},
	    {"a sticky add-on folder everyone may write, below root's own",
	     [&] {
		     install(fTracker + "/Quennick");
		     ASSERT_EQ(chmod(fTracker.c_str(), 01777), 0);
	     },
	     "/home/config/add-ons/Tracker",
	     "writable by others below a folder of the caller's own"},
	    {"add-ons a link to another user's folder",
	     [&] {
		     std::string theirs = make_folder("theirs");
		     install(theirs + "/Tracker/Quennick");
		     fs::create_directories(boot() + "/home/config");
		     fs::create_symlink(theirs, a);
	     },
	     "/home/config/add-ons", "a symbolic link"},
	};
	for (const attack& t : attacks) {
		SCOPED_TRACE(t.what);
		fs::remove_all(boot() + "/home/config/add-ons");
		fs::remove_all(path("theirs"));
		ASSERT_EQ(chmod(boot().c_str(), 0755), 0);
		for (const std::string& p : {boot() + "/home", boot() + "/home/config"})
			ASSERT_EQ(chown(p.c_str(), 0, 0), 0);
		t.plant();
		expect_refused(paste(), boot() + t.refused, t.reason);
	}
}

// Root's own add-on loads, in a plain folder and in a shared sticky boot
// volume; so does a link in the add-on folder to an add-on of root's.
TEST_F(AddonTrust, LoadsWhatOnlyTheCallerOrRootControls)
{
	install(fTracker + "/Quennick");
	expect_pasted(paste());

	ASSERT_EQ(chmod(boot().c_str(), 01777), 0);
	expect_pasted(paste());

	fs::remove(fTracker + "/Quennick");
	fs::create_symlink(bin_path("Quennick"), fTracker + "/Quennick");
	expect_pasted(paste());
}

// A link in the add-on folder is checked again where it leads.
TEST_F(AddonTrust, LinkToAnotherUsersFolderIsRefusedThere)
{
	std::string theirs = make_folder("theirs");
	install(theirs + "/Quennick");
	ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
	fs::create_directories(fTracker);
	fs::create_symlink(theirs + "/Quennick", fTracker + "/Quennick");
	expect_refused(paste(), fs::canonical(theirs), kNobodyOwns);
}

// By path, the file and its folder are checked.
TEST_F(AddonTrust, AddonByPathIsCheckedFromItsFolder)
{
	std::string theirs = make_folder("theirs");
	install(theirs + "/Quennick");
	expect_pasted(paste(theirs + "/Quennick"));

	ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
	expect_refused(paste(theirs + "/Quennick"), fs::canonical(theirs),
	               "writable by others", theirs + "/Quennick");
	ASSERT_EQ(chmod(theirs.c_str(), 0755), 0);
	ASSERT_EQ(chown((theirs + "/Quennick").c_str(), kNobody, kNobody), 0);
	expect_refused(paste(theirs + "/Quennick"),
	               fs::canonical(theirs).string() + "/Quennick", kNobodyOwns,
	               theirs + "/Quennick");
}

// The refusal line shows the names it quotes escaped, DEL too.
TEST_F(AddonTrust, RefusalLineEscapesTheNamesItShows)
{
	std::string open = make_folder("open\x7f\x1b[2J");
	install(open + "/Quennick");
	ASSERT_EQ(chmod(open.c_str(), 0777), 0);
	std::string shown = fs::canonical(root()).string() + "/open\\x7f\\x1b[2J";
	expect_refused(paste(open + "/Quennick"), shown, "writable by others",
	               root() + "/open\\x7f\\x1b[2J/Quennick");
}

// Another user trusts root's add-on in their own boot volume, and refuses
// root's copy of theirs nothing: the check is by the caller.
TEST_F(AddonTrust, AnotherUserLoadsRootsAddonInTheirOwnTree)
{
	if (!nobody_can_run_tracker())
		GTEST_SKIP() << "user 65534 cannot run the built tracker";
	std::string boot = nobody_boot();
	process_options as_nobody;
	as_nobody.env = {"BE_BOOT_VOLUME=" + boot};
	std::string tracker = boot + "/home/config/add-ons/Tracker";
	install(tracker + "/Quennick");
	for (const std::string& p : {boot + "/home", boot + "/home/config",
	                             boot + "/home/config/add-ons", tracker})
		ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
	std::string file = make_file("theirs");
	ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);

	process_result r =
	    run_tracker_as_nobody({"run", "Quennick", file}, as_nobody);
	// Loaded and run: the paste finds their clipboard empty.
	EXPECT_EQ(r.status, 1) << r.err;
	EXPECT_EQ(
	    r.err,
	    "tracker: Quennick: the clipboard holds no type; nothing typed\n");
	EXPECT_EQ(r.out.rfind(kPasteStarts, 0), 0u) << r.out << r.err;

	// Root's add-on folder made writable by its group: refused for them too.
	ASSERT_EQ(chmod(tracker.c_str(), 0775), 0);
	r = run_tracker_as_nobody({"run", "Quennick", file}, as_nobody);
	EXPECT_EQ(r.status, 2);
	EXPECT_EQ(r.err,
	          "tracker: " + tracker +
	              ": writable by its group, so Quennick is not loaded\n");
}

// The folders above the boot volume's root are checked too.
TEST_F(AddonTrust, RefusesABootVolumeBelowAnotherUsersFolder)
{
	std::string theirs = make_folder("theirs");
	std::string boot = theirs + "/boot";
	std::string tracker = boot + "/home/config/add-ons/Tracker";
	install(tracker + "/Quennick");
	ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
	process_options options;
	options.env = {"BE_BOOT_VOLUME=" + boot};
	expect_refused(run_tracker({"run", "Quennick", fTarget}, options),
	               fs::canonical(theirs), kNobodyOwns);
}

// Another user swaps the folder that holds root's add-on with one of their
// own (renameat2 RENAME_EXCHANGE in a folder of theirs, as fast as they
// can) while root runs it by path and through a link in the add-on folder:
// their code never runs as root.
TEST_F(AddonTrust, AnotherUsersSwapAboveNeverLoadsTheirCode)
{
	if (!nobody_can_run_tracker())
		GTEST_SKIP() << "user 65534 cannot run the built programs";
	std::string shared = make_folder("shared");
	install(shared + "/good/Quennick");
	// Their add-on of the same name: the copy add-on, so its trace shows.
	fs::create_directories(shared + "/evil");
	fs::copy_file(bin_path("Lodestrel"), shared + "/evil/Quennick");
	for (const std::string& p :
	     {shared, shared + "/evil", shared + "/evil/Quennick"})
		ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
	fs::create_directories(fTracker);
	fs::create_symlink(shared + "/good/Quennick", fTracker + "/Quennick");

	BackgroundProcess swapper(
	    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
	     std::string(TYPECLIP_TEST_DIR) + "/faults_exchange_helper", shared,
	     "good", "evil"});
	ASSERT_EQ(swapper.read_line(), "swapping\n") << swapper.output();

	// Every run is refused, at the folder of theirs or at their folder in
	// the place of root's: they are counted apart from loads of either.
	const int rounds = 300;
	const std::string refusedAt = "tracker: " + fs::canonical(shared).string();
	int theirsRan = 0;
	int rootsRan = 0;
	int refused = 0;
	for (int round = 0; round < rounds; round++) {
		std::string addon = round % 2 == 0 ? shared + "/good/Quennick"
		                                   : std::string("Quennick");
		process_result r = paste(addon);
		if (r.out.find("Lodestrel") != std::string::npos)
			theirsRan++;
		else if (r.out.find("Quennick") != std::string::npos)
			rootsRan++;
		else if (r.status == 2 && r.err.rfind(refusedAt, 0) == 0)
			refused++;
		else
			ADD_FAILURE() << r.status << " " << r.out << r.err;
	}
	EXPECT_EQ(theirsRan, 0) << "of " << rounds << " root runs";
	EXPECT_EQ(refused, rounds)
	    << theirsRan << " ran theirs, " << rootsRan << " ran root's";
}

} // namespace
