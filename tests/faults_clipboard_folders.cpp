// The folders above the clipboard store, attacked for real: another user's
// folder on the way, a link planted among them, a boot volume in a folder
// everyone may write into, a umask of 000, copies killed in the middle of
// a commit. Root's copy never writes through what another user controls.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "faults_support.h"

namespace
{

namespace fs = std::filesystem;

const char* const kStoreFolders[] = {
    "home", "home/config", "home/config/settings",
    "home/config/settings/typeclip", "home/config/settings/typeclip/clipboard"};

mode_t mode_of(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class ClipboardFolders : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		give_type(make_file("source"), "text/of-root" + kNul);
	}

	std::string copy_trace()
	{
		return run_addon("Lodestrel", {path("source")});
	}

	// The temporary stores in the clipboard folder.
	int temporaries()
	{
		int count = 0;
		for (const auto& entry : fs::directory_iterator(clipboard_folder()))
			count += entry.path().filename().string()[0] == '.' ? 1 : 0;
		return count;
	}
};

// A folder of root's that another user points the tree at: it holds a
// store and has a mode of its own, which the copy must leave alone.
struct decoy {
	std::string folder;
	std::string file;
};

TEST_F(ClipboardFolders, CopyRefusesWhatAnotherUserControls)
{
	if (!is_root())
		GTEST_SKIP() << "giving folders away needs root";
	struct attack {
		const char* what;
		std::function<void(const decoy&)> plant;
	};
	const std::string settings = boot() + "/home/config/settings";
	const std::vector<attack> attacks{
	    {"typeclip replaced by a link to a folder of root's",
	     [&](const decoy& d) {
		     fs::create_directories(settings);
		     fs::create_symlink(d.folder, settings + "/typeclip");
	     }},
	    {"settings of another user, typeclip a link in it",
	     [&](const decoy& d) {
		     fs::create_directories(settings);
		     ASSERT_EQ(chown(settings.c_str(), kNobody, kNobody), 0);
		     fs::create_symlink(d.folder, settings + "/typeclip");
	     }},
	    {"clipboard replaced by a link to a folder of root's",
	     [&](const decoy& d) {
		     fs::create_directories(settings + "/typeclip");
		     fs::create_symlink(d.folder + "/clipboard",
		                        settings + "/typeclip/clipboard");
	     }},
	    {"home made by another user",
	     [&](const decoy&) {
		     fs::create_directories(boot() + "/home");
		     ASSERT_EQ(chown((boot() + "/home").c_str(), kNobody, kNobody), 0);
	     }},
	    {"config writable by everyone",
	     [&](const decoy&) {
		     fs::create_directories(boot() + "/home/config");
		     ASSERT_EQ(chmod((boot() + "/home/config").c_str(), 0777), 0);
	     }},
	    {"settings writable by its group",
	     [&](const decoy&) {
		     fs::create_directories(settings);
		     ASSERT_EQ(chmod(settings.c_str(), 0775), 0);
	     }},
	    {"typeclip writable by everyone, sticky, below root's own folders",
	     [&](const decoy&) {
		     fs::create_directories(settings + "/typeclip");
		     ASSERT_EQ(chmod((settings + "/typeclip").c_str(), 01777), 0);
	     }},
	};
	for (const attack& a : attacks) {
		SCOPED_TRACE(a.what);
		fs::remove_all(boot() + "/home");
		fs::remove_all(path("roots"));
		decoy d{make_folder("roots"), path("roots/clipboard/system")};
		fs::create_directories(d.folder + "/clipboard");
		ASSERT_EQ(chmod(d.folder.c_str(), 0751), 0);
		ASSERT_EQ(chmod((d.folder + "/clipboard").c_str(), 0755), 0);
		write_file(d.file, "a file of root's");
		a.plant(d);

		std::string trace = copy_trace();
		EXPECT_TRUE(trace.ends_with("Could not lock clipboard.\n\n")) << trace;
		EXPECT_EQ(read_file(d.file), "a file of root's");
		EXPECT_EQ(mode_of(d.folder), 0751u);
		EXPECT_EQ(mode_of(d.folder + "/clipboard"), 0755u);
		EXPECT_EQ(fs::directory_iterator(d.folder + "/clipboard")->path(),
		          d.file);
	}
}

// The setting: the boot volume in a folder everyone may write
// into, with the sticky bit. Root's own tree in it is used; a tree another
// user made there first is not.
TEST_F(ClipboardFolders, SharedStickyBootVolumeIsUsedOnlyForOnesOwnTree)
{
	if (!is_root())
		GTEST_SKIP() << "giving folders away needs root";
	ASSERT_EQ(chmod(boot().c_str(), 01777), 0);
	EXPECT_TRUE(copy_trace().ends_with("read_type() succesfull. :)\n\n"));
	EXPECT_EQ(clipboard_record(), "text/of-root");

	fs::remove_all(boot() + "/home");
	ASSERT_EQ(chmod(boot().c_str(), 0777), 0);
	EXPECT_TRUE(copy_trace().ends_with("Could not lock clipboard.\n\n"));
	EXPECT_FALSE(fs::exists(boot() + "/home"));
}

// Under umask 000 the folders the layer makes still get their own modes,
// the boot volume's too.
TEST_F(ClipboardFolders, FoldersMadeUnderUmaskZeroGetTheirModes)
{
	std::string fresh = path("fresh/boot");
	process_options options;
	options.env = {"BE_BOOT_VOLUME=" + fresh};
	mode_t saved = umask(0);
	process_result copy =
	    run_tracker({"run", bin_path("Lodestrel"), path("source")}, options);
	umask(saved);
	EXPECT_TRUE(copy.out.ends_with("read_type() succesfull. :)\n\n"))
	    << copy.out << copy.err;
	EXPECT_EQ(mode_of(path("fresh")), 0755u);
	EXPECT_EQ(mode_of(fresh), 0755u);
	for (const char* folder : kStoreFolders) {
		SCOPED_TRACE(folder);
		bool last = std::string(folder).ends_with("clipboard");
		EXPECT_EQ(mode_of(fresh + "/" + folder), last ? 0700u : 0755u);
	}
	EXPECT_EQ(
	    mode_of(fresh + "/home/config/settings/typeclip/clipboard/system"),
	    0600u);
}

// Copies killed at random moments of their commits: whatever they leave
// behind, the next commit removes, the temporary names of earlier versions
// too.
TEST_F(ClipboardFolders, KilledCopiesLeaveNoTemporaryStorePastTheNextCommit)
{
	ASSERT_TRUE(copy_trace().ends_with("read_type() succesfull. :)\n\n"));
	write_file(clipboard_folder() + "/.system.4242.7.123456789", "old");
	std::mt19937 random(11);
	std::uniform_int_distribution<int> delay(0, 4000);
	for (int i = 0; i < 150; i++) {
		BackgroundProcess copy({bin_path("tracker"), "run",
		                        bin_path("Lodestrel"), path("source")});
		usleep(delay(random));
		copy.kill_now(SIGKILL);
		copy.wait();
		EXPECT_LE(temporaries(), 1) << "after copy " << i;
	}
	ASSERT_TRUE(copy_trace().ends_with("read_type() succesfull. :)\n\n"));
	EXPECT_EQ(temporaries(), 0);
	EXPECT_EQ(clipboard_record(), "text/of-root");
}

// Out of descriptors (ulimit -n), the lock fails with its real reason and
// status, which the layer keeps for the tool to show.
TEST_F(ClipboardFolders, LockOutOfDescriptorsKeepsItsReason)
{
	// Descriptors the test runner left open are closed first, so that the
	// helper has exactly one free: enough to load, one too few to lock.
	process_result held = run_process(
	    {"/bin/sh", "-c",
	     "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 4 && "
	     "exec \"$0\" hold",
	     clipboard_helper()});
	EXPECT_EQ(held.status, 1) << held.out << held.err;
	EXPECT_TRUE(held.out.starts_with("lock refused: " + boot())) << held.out;
	// B_NO_MORE_FDS, the platform's EMFILE.
	EXPECT_TRUE(held.out.ends_with(": Too many open files (-2147459062)\n"))
	    << held.out;
}

// A refused lock names the folder and why, in tracker clipboard's line and
// in the line that ends a run, as the add-on check does.
TEST_F(ClipboardFolders, RefusedLockNamesTheFolderAndWhy)
{
	if (!is_root())
		GTEST_SKIP() << "giving folders away needs root";
	const std::string settings = boot() + "/home/config/settings";
	struct refusal {
		const char* what;
		std::function<void()> plant;
		std::string refused; // below settings
		std::string reason;
	};
	const std::vector<refusal> refusals{
	    {"typeclip a link",
	     [&] {
		     fs::create_directories(settings);
		     fs::create_symlink(make_folder("roots"), settings + "/typeclip");
	     },
	     "/typeclip", "a symbolic link"},
	    {"typeclip of another user",
	     [&] {
		     fs::create_directories(settings + "/typeclip");
		     ASSERT_EQ(
		         chown((settings + "/typeclip").c_str(), kNobody, kNobody), 0);
	     },
	     "/typeclip", "owned by uid 65534, neither the caller nor root"},
	    {"settings writable by everyone",
	     [&] {
		     fs::create_directories(settings);
		     ASSERT_EQ(chmod(settings.c_str(), 0777), 0);
	     },
	     "", "writable by others"},
	};
	for (const refusal& c : refusals) {
		SCOPED_TRACE(c.what);
		fs::remove_all(boot() + "/home");
		fs::remove_all(path("roots"));
		c.plant();
		std::string line = settings + c.refused + ": " + c.reason +
		                   ", so the clipboard is not locked";
		process_result shown = run_tracker({"clipboard"});
		EXPECT_EQ(shown.status, 1);
		EXPECT_EQ(shown.err, "tracker: " + line + "\n");
		process_result copy =
		    run_tracker({"run", bin_path("Lodestrel"), path("source")});
		EXPECT_EQ(copy.status, 1);
		EXPECT_EQ(copy.err,
		          "tracker: Lodestrel: " + line + "; nothing changed\n");
	}
}

// An unprivileged user whose clipboard folder is root's (mode 0755, so
// they could read it) is refused at the lock, and told whose it is.
TEST_F(ClipboardFolders, UnprivilegedUserRefusesRootsClipboardFolder)
{
	if (!is_root() || !nobody_can_run_tracker())
		GTEST_SKIP() << "needs root, and user 65534 able to run the tracker";
	std::string boot = nobody_boot();
	std::string clipboard = boot + "/home/config/settings/typeclip/clipboard";
	fs::create_directories(clipboard);
	for (const std::string& p :
	     {boot + "/home", boot + "/home/config", boot + "/home/config/settings",
	      boot + "/home/config/settings/typeclip"})
		ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
	ASSERT_EQ(chmod(clipboard.c_str(), 0755), 0);
	process_options as_nobody;
	as_nobody.env = {"BE_BOOT_VOLUME=" + boot};
	const std::string line =
	    clipboard + ": owned by uid 0, not by the caller, so the clipboard "
	                "is not locked";

	process_result shown = run_tracker_as_nobody({"clipboard"}, as_nobody);
	EXPECT_EQ(shown.status, 1);
	EXPECT_EQ(shown.out, "");
	EXPECT_EQ(shown.err, "tracker: " + line + "\n");
	process_result copy = run_tracker_as_nobody(
	    {"run", bin_path("Lodestrel"), path("source")}, as_nobody);
	EXPECT_EQ(copy.status, 1);
	EXPECT_TRUE(copy.out.ends_with("Could not lock clipboard.\n\n"))
	    << copy.out;
	EXPECT_EQ(copy.err, "tracker: Lodestrel: " + line + "; nothing changed\n");
	EXPECT_TRUE(fs::is_empty(clipboard));
}

} // namespace
