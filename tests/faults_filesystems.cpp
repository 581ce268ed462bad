// File systems that fail for real under the add-ons: one without user
// extended attributes, a full one and a read-only one, mounted in the
// scratch folder (which needs root). Each selection is a file on the disk,
// a file on the failing file system and another file on the disk, so the
// walk (last selected first) changes the first, fails on the second and
// leaves the third alone.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "faults_support.h"

namespace
{

namespace fs = std::filesystem;

// The paste of text/new that fails on b: c has it, a keeps its type.
const char kPasteFailsOnB[] = R"(
Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/new"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/new
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/new to file.

BEOS:TYPE = text/new: text/new	9
Adding TYPE: text/new to file.
Writing the BEOS:TYPE attribute: 
 Written_bytes != Length+1.

)";

// The cut of a, b and c up to the removal that fails on b. The refusals of
// these file systems have no name in the cut's report, so its last line
// stays open.
const char kCutUpToB[] = R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() successful. :)

remove_type() 
Removing TYPE of file.
Removing TYPE of file.
Could not remove filetype.)";

class FileSystems : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		if (!is_root())
			GTEST_SKIP() << "mounting a file system needs root";
	}

	// Put type on the clipboard with a copy from a file of its own.
	void copy_to_clipboard(const std::string& type)
	{
		copy_type(type, "source-" + std::to_string(fCopies++));
	}

	// a and c on the disk with types text/a and text/c; b, in folder, with
	// text/b when the file system takes it.
	void make_selection(const std::string& folder)
	{
		fA = make_file("a");
		fB = folder + "/b";
		fC = make_file("c");
		write_file(fB, "");
		give_type(fA, "text/a" + kNul);
		give_type(fC, "text/c" + kNul);
		// Where the file system takes no attributes, b has no type.
		setxattr(fB.c_str(), "user.BEOS:TYPE", "text/b", 7, 0);
	}

	// The paste of text/new and then the cut of a, b and c: both stop at b,
	// so c changes and a keeps its type; check_b, when given, looks at b
	// after each. The refusals of these file systems have no name in the
	// cut's report, so its last line stays open.
	void
	expect_paste_and_cut_stop_at_b(const std::function<void()>& check_b = {})
	{
		copy_to_clipboard("text/new");
		EXPECT_EQ(run_addon("Quennick", {fA, fB, fC}), kPasteFailsOnB);
		EXPECT_EQ(type_of(fC), "text/new" + kNul);
		if (check_b)
			check_b();
		EXPECT_EQ(type_of(fA), "text/a" + kNul);

		give_type(fC, "text/c" + kNul);
		EXPECT_EQ(run_addon("Harrowin", {fA, fB, fC}), kCutUpToB);
		EXPECT_EQ(type_of(fC), std::nullopt);
		if (check_b)
			check_b();
		EXPECT_EQ(type_of(fA), "text/a" + kNul);
	}

	std::string fA, fB, fC;
	int fCopies = 0;
};

TEST_F(FileSystems, WithoutUserAttributesPasteAndCutStopAtTheFileThere)
{
	// ramfs keeps no user extended attributes at all.
	std::string ramfs = mount_fs("ramfs", "ramfs");
	ASSERT_FALSE(ramfs.empty());
	make_selection(ramfs);
	ASSERT_EQ(type_of(fB), std::nullopt);
	// B_NOT_SUPPORTED ends the walks at b.
	expect_paste_and_cut_stop_at_b();
	EXPECT_NE(clipboard_dump().find("text/a"), std::string::npos);
}

TEST_F(FileSystems, WithoutUserAttributesCopyFindsNoTypeAndKeepsTheClipboard)
{
	std::string ramfs = mount_fs("ramfs", "ramfs");
	ASSERT_FALSE(ramfs.empty());
	copy_to_clipboard("text/earlier");
	std::string file = ramfs + "/file";
	write_file(file, "");
	EXPECT_EQ(run_addon("Lodestrel", {file}), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : Darn.. Somethings wrong the TYPE-attribute of that file.
read_type() failed: B_ERROR 
)");
	EXPECT_NE(clipboard_dump().find("text/earlier"), std::string::npos);
}

TEST_F(FileSystems, ReadOnlyPasteAndCutStopAtTheFileThere)
{
	std::string tmpfs = mount_fs("tmpfs", "tmpfs", "size=1m");
	ASSERT_FALSE(tmpfs.empty());
	make_selection(tmpfs);
	remount_read_only(tmpfs);
	// B_READ_ONLY_DEVICE ends the walks at b, which keeps its type.
	expect_paste_and_cut_stop_at_b(
	    [&] { EXPECT_EQ(type_of(fB), "text/b" + kNul); });
	// The run names the cause.
	process_result pasted = run_tracker(
	    {"run", bin_path("Quennick"), "--folder", root(), fA, fB, fC});
	EXPECT_EQ(pasted.status, 1);
	EXPECT_EQ(pasted.err, "tracker: Quennick: " + fB +
	                          ": cannot change its type: read-only file "
	                          "system; 1 of 3 files typed\n");
}

// A clipboard whose store cannot be written: the commit is reported, the
// earlier record stays, and the cut removes nothing, since the type would
// otherwise be lost for good.
TEST_F(FileSystems, ReadOnlyClipboardFailsTheCommitAndTheCutRemovesNothing)
{
	std::string volume = mount_fs("volume", "tmpfs", "size=1m");
	ASSERT_FALSE(volume.empty());
	setenv("BE_BOOT_VOLUME", volume.c_str(), 1);
	copy_to_clipboard("text/earlier");
	remount_read_only(volume);

	make_typed({"a", "b"});
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("b")}), R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() successful. :)
be_clipboard->Commit(): 
)");
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
	EXPECT_NE(clipboard_dump().find("text/earlier"), std::string::npos);
}

TEST_F(FileSystems, FullClipboardReportsDeviceFullAndKeepsTheEarlierRecord)
{
	std::string volume = mount_ext4("volume", 8192);
	ASSERT_FALSE(volume.empty());
	setenv("BE_BOOT_VOLUME", volume.c_str(), 1);
	copy_to_clipboard("text/earlier");
	fill_up(volume);

	make_typed({"a", "b"});
	EXPECT_EQ(run_addon("Lodestrel", {path("a")}), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() succesfull. :)
be_clipboard->Commit(): B_DEVICE_FULL 

)");
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("b")}), R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() successful. :)
be_clipboard->Commit(): B_DEVICE_FULL 

)");
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
	EXPECT_NE(clipboard_dump().find("text/earlier"), std::string::npos);
	// No half-written store or temporary file is left behind.
	for (const auto& entry : fs::directory_iterator(
	         volume + "/home/config/settings/typeclip/clipboard"))
		EXPECT_EQ(entry.path().filename(), "system");
}

// A type too long to fit in the inode needs a block of its own, which a
// full file system does not have.
TEST_F(FileSystems, FullPasteStopsAtTheFileThere)
{
	std::string full = mount_ext4("full", 8192);
	ASSERT_FALSE(full.empty());
	make_selection(full);
	fill_up(full);

	std::string type = "application/x-" + std::string(200, 'l');
	copy_to_clipboard(type);
	// The whole trace, with TYPE standing for the type's 214 characters.
	std::string expected = R"(
Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "TYPE"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: TYPE
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: TYPE to file.

BEOS:TYPE = TYPE: TYPE	215
Adding TYPE: TYPE to file.
Writing the BEOS:TYPE attribute: 
 Written_bytes != Length+1.

)";
	std::string trace = run_addon("Quennick", {fA, fB, fC});
	for (size_t at; (at = trace.find(type)) != std::string::npos;)
		trace.replace(at, type.size(), "TYPE");
	EXPECT_EQ(trace, expected);
	EXPECT_EQ(type_of(fC), type + kNul);
	EXPECT_EQ(type_of(fB), "text/b" + kNul);
	EXPECT_EQ(type_of(fA), "text/a" + kNul);
}

// A full file system where a file's inode has room for one attribute of
// the type's size but not for two: a new file takes the pasted type whole,
// in its one attribute. A file that holds an older raw type beside which
// no second attribute fits keeps it: the paste stops there, and the file
// never holds half of a change.
TEST_F(FileSystems, RoomForOneAttributeTakesThePasteWhole)
{
	std::string full = mount_ext4("one", 8192);
	ASSERT_FALSE(full.empty());
	const std::string fresh = full + "/fresh";
	const std::string old = full + "/old";
	const std::string raw = "\x01raw type of thirty bytes...";
	write_file(fresh, "");
	write_file(old, "");
	set_xattr(old, "user.BEOS:TYPE", raw);
	fill_up(full);
	// The room left in old's inode: not another attribute of that size.
	ASSERT_NE(setxattr(old.c_str(), "user.probe", raw.data(), raw.size(), 0),
	          0);
	ASSERT_EQ(errno, ENOSPC);

	const std::string type = "application/x-thirty-bytes-00";
	copy_to_clipboard(type);
	process_result pasted = run_tracker({"run", bin_path("Quennick"), fresh});
	EXPECT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_EQ(get_xattr(fresh, "user.mime_type"), type);
	EXPECT_EQ(get_xattr(fresh, "user.BEOS:TYPE"), std::nullopt);

	process_result refused = run_tracker({"run", bin_path("Quennick"), old});
	EXPECT_EQ(refused.status, 1);
	EXPECT_NE(refused.err.find("no room left for its type"), std::string::npos)
	    << refused.err;
	EXPECT_EQ(get_xattr(old, "user.BEOS:TYPE"), raw);
	EXPECT_EQ(get_xattr(old, "user.mime_type"), std::nullopt);

	// Cut and pasted again, through the one attribute's room.
	EXPECT_EQ(run_tracker({"run", bin_path("Harrowin"), fresh}).status, 0);
	EXPECT_EQ(file_type_of(fresh), std::nullopt);
	copy_to_clipboard(type);
	EXPECT_EQ(run_tracker({"run", bin_path("Quennick"), fresh}).status, 0);
	EXPECT_EQ(file_type_of(fresh), type + kNul);
}

// A file whose type another program set (curl --xattr keeps it in
// user.mime_type alone) on a full file system: a paste or `tracker attr set`
// of a type too long to fit fails, and the file keeps that type exactly.
TEST_F(FileSystems, FullFileSystemKeepsAForeignMirror)
{
	std::string full = mount_ext4("full", 8192);
	ASSERT_FALSE(full.empty());
	std::string file = full + "/page.html";
	write_file(file, "<p>");
	set_xattr(file, "user.mime_type", "text/html");
	fill_up(full);

	std::string type = "application/x-" + std::string(200, 'l');
	copy_to_clipboard(type);
	process_result pasted = run_tracker({"run", bin_path("Quennick"), file});
	EXPECT_EQ(pasted.status, 1);
	EXPECT_NE(pasted.err.find("0 of 1 file typed"), std::string::npos)
	    << pasted.err;
	EXPECT_EQ(get_xattr(file, "user.mime_type"), "text/html");
	EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"), std::nullopt);

	process_result set =
	    run_tracker({"attr", "set", file, "BEOS:TYPE", "--string", type});
	EXPECT_EQ(set.status, 1);
	EXPECT_EQ(get_xattr(file, "user.mime_type"), "text/html");
	EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"), std::nullopt);
	EXPECT_EQ(run_tracker({"attr", "get", file, "BEOS:TYPE"}).out,
	          "text/html" + kNul);
}

} // namespace

namespace
{

// Faults that no real file system can be made to show on demand, injected
// at the system-call boundary of the tracker process: a disk that fails
// with an I/O error in the middle of a walk, and a commit whose very last
// step fails.
class InjectedFaults : public FaultTest
{
protected:
	process_result run_with_fault(const std::string& addon,
	                              const std::vector<std::string>& paths,
	                              const std::string& calls,
	                              const std::string& pattern)
	{
		process_options options;
		options.env = {preload_setting(std::string(TYPECLIP_TEST_DIR) +
		                               "/fault_injector.so"),
		               "FAULT_CALLS=" + calls, "FAULT_PATH=" + pattern,
		               "FAULT_ERRNO=EIO", "FAULT_LOG=" + path("faults")};
		std::vector<std::string> args{"run", bin_path(addon), "--folder",
		                              root()};
		args.insert(args.end(), paths.begin(), paths.end());
		process_result result = run_tracker(args, options);
		// A fault the add-on meets is a failed run, told in one line.
		EXPECT_EQ(result.status, 1) << result.err;
		EXPECT_TRUE(result.err.rfind("tracker: " + addon + ": ", 0) == 0 &&
		            result.err.find('\n') == result.err.size() - 1)
		    << result.err;
		// The fault was hit, so the test shows what it claims to.
		EXPECT_NE(read_file(path("faults")), "");
		return result;
	}
};

TEST_F(InjectedFaults, DiskErrorInTheMiddleOfAPasteEndsItThere)
{
	make_typed({"a", "b", "c", "source"});
	ASSERT_NE(run_addon("Lodestrel", {path("source")}).find("succesfull"),
	          std::string::npos);
	process_result pasted = run_with_fault(
	    "Quennick", {path("a"), path("b"), path("c")}, "xattr", "*/b");
	EXPECT_EQ(pasted.out, R"(
Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/source"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/source
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/source to file.

BEOS:TYPE = text/source: text/source	12
Adding TYPE: text/source to file.
Writing the BEOS:TYPE attribute: 
 Written_bytes != Length+1.

)");
	expect_stopped_at_b("text/source" + kNul);
}

// On the spelling without the *xattrat calls (Debian 12's 6.1), a file is
// opened in its folder for its attributes after the walk's stat: a file
// swapped for a link to another in between is not written through. The
// link's own attributes cannot be written, so the paste stops there; the
// file the link leads to keeps its type.
TEST_F(InjectedFaults, AFileSwappedForALinkBeforeItIsOpenedIsNotWrittenThrough)
{
	make_typed({"source", "victim", "target"});
	ASSERT_NE(run_addon("Lodestrel", {path("source")}).find("succesfull"),
	          std::string::npos);
	process_options options;
	options.env = {
	    preload_setting(std::string(TYPECLIP_TEST_DIR) + "/fault_injector.so"),
	    "FAULT_CALLS=openat",
	    "FAULT_PATH=*/target",
	    "FAULT_TIMES=1",
	    "FAULT_SWAP=" + path("victim"),
	    "FAULT_LOG=" + path("faults")};
	process_result pasted =
	    run_process({bin_path("enosys_xattrat"), bin_path("tracker"), "run",
	                 bin_path("Quennick"), "--folder", root(), path("target")},
	                options);
	EXPECT_NE(read_file(path("faults")), "");
	EXPECT_EQ(pasted.status, 1) << pasted.err;
	EXPECT_NE(pasted.out.find("Written_bytes != Length+1."), std::string::npos)
	    << pasted.out;
	EXPECT_TRUE(fs::is_symlink(path("target")));
	EXPECT_EQ(type_of(path("victim")), "text/victim" + kNul);
}

// A type that cannot be read (the disk fails on the first read of it) is
// a failure with its cause, never taken for a file without a type nor for
// another attribute's value; the clipboard keeps the earlier record.
TEST_F(InjectedFaults, ATypeThatCannotBeReadIsNotTakenForNone)
{
	make_typed({"source"});
	ASSERT_NE(run_addon("Lodestrel", {path("source")}).find("succesfull"),
	          std::string::npos);
	std::string file = make_file("file");
	give_type(file, "text/a" + kNul);
	process_options options;
	options.env = {
	    preload_setting(std::string(TYPECLIP_TEST_DIR) + "/fault_injector.so"),
	    "FAULT_CALLS=xattr",
	    "FAULT_PATH=*/file",
	    "FAULT_TIMES=1",
	    "FAULT_ERRNO=EIO",
	    "FAULT_LOG=" + path("faults")};
	process_result copied = run_tracker(
	    {"run", bin_path("Lodestrel"), "--folder", root(), file}, options);
	EXPECT_NE(read_file(path("faults")), "");
	EXPECT_EQ(copied.status, 1);
	EXPECT_EQ(copied.err.find("has no type"), std::string::npos) << copied.err;
	EXPECT_NE(copied.err.find("cannot read its type: I/O error"),
	          std::string::npos)
	    << copied.err;
	EXPECT_EQ(clipboard_record(), "text/source");
}

// A cut whose last removal fails puts the raw type it removed back, but
// never over a type another writer set in between: the file ends with
// that writer's type, whole.
TEST_F(InjectedFaults, APutBackTypeNeverReplacesOneWrittenMeanwhile)
{
	std::string file = make_file("file");
	set_xattr(file, "user.BEOS:TYPE", "raw-old");
	process_options options;
	options.env = {
	    preload_setting(std::string(TYPECLIP_TEST_DIR) + "/fault_injector.so"),
	    "FAULT_CALLS=removexattrat,fremovexattr,lremovexattr",
	    "FAULT_PATH=*/file",
	    "FAULT_SKIP=1",
	    "FAULT_TIMES=1",
	    "FAULT_ERRNO=EIO",
	    "FAULT_XATTR=user.BEOS:TYPE=text/other",
	    "FAULT_LOG=" + path("faults")};
	process_result cut =
	    run_tracker({"attr", "rm", file, "BEOS:TYPE"}, options);
	EXPECT_NE(read_file(path("faults")), "");
	EXPECT_EQ(cut.status, 1) << cut.err;
	EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"), "text/other");
	EXPECT_EQ(get_xattr(file, "user.mime_type"), std::nullopt);
}

// A file system that refuses the exchange of the new store with the old
// one (EINVAL, as one without RENAME_EXCHANGE answers): the commit renames
// the new store over the old instead, and the copy succeeds whole.
TEST_F(InjectedFaults, CommitWithoutAnExchangeRenamesTheStoreOverTheOld)
{
	make_typed({"a", "source"});
	ASSERT_NE(run_addon("Lodestrel", {path("source")}).find("succesfull"),
	          std::string::npos);
	process_options options;
	options.env = {
	    preload_setting(std::string(TYPECLIP_TEST_DIR) + "/fault_injector.so"),
	    "FAULT_CALLS=renameat2", "FAULT_PATH=*/clipboard/system",
	    "FAULT_ERRNO=EINVAL", "FAULT_LOG=" + path("faults")};
	process_result copied =
	    run_tracker({"run", bin_path("Lodestrel"), path("a")}, options);
	EXPECT_EQ(copied.status, 0) << copied.err;
	EXPECT_NE(read_file(path("faults")), "");
	EXPECT_NE(run_addon("Quennick", {path("source")}).find("type: text/a\n"),
	          std::string::npos);
	for (const auto& entry : fs::directory_iterator(clipboard_folder()))
		EXPECT_EQ(entry.path().filename(), "system");
}

// The new store is written whole and only its rename over the old one
// fails: the commit is reported, the earlier record stays, no temporary
// file is left, and the cut removes nothing.
TEST_F(InjectedFaults, CommitWhoseRenameFailsKeepsTheEarlierRecord)
{
	make_typed({"a", "b", "source"});
	ASSERT_NE(run_addon("Lodestrel", {path("source")}).find("succesfull"),
	          std::string::npos);
	std::string before = read_file(clipboard_folder() + "/system");
	process_result cut =
	    run_with_fault("Harrowin", {path("a"), path("b")},
	                   "rename,renameat,renameat2", "*/clipboard/system");
	EXPECT_EQ(cut.out, R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() successful. :)
be_clipboard->Commit(): 
)");
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
	EXPECT_EQ(read_file(clipboard_folder() + "/system"), before);
	for (const auto& entry : fs::directory_iterator(clipboard_folder()))
		EXPECT_EQ(entry.path().filename(), "system");
}

} // namespace

namespace
{

// Whether the *xattrat calls can be used in this process (not under a
// launcher that answers them ENOSYS): then no attribute call needs /proc.
bool kernel_has_xattrat()
{
	return syscall(465, AT_FDCWD, "", 0x80000000u, nullptr, 0) < 0 &&
	       errno == EINVAL;
}

} // namespace

// Without /proc (a chroot, a container; here a mount namespace of the
// test's own that has none): the host and the tools start, every call
// that has a way without /proc works, and every other one says that it
// needs /proc; no command succeeds having done nothing.
TEST_F(FileSystems, WithoutProcEveryCallWorksOrSaysItNeedsProc)
{
#ifdef TYPECLIP_SANITIZED
	GTEST_SKIP() << "the sanitizers' runtime needs /proc itself";
#endif
	copy_to_clipboard("text/x-noproc");
	std::string file = make_file("file");
	give_type(file, "text/x-file" + kNul);
	symlink("file", path("link").c_str());
	std::string folder = make_folder("folder");
	set_xattr(folder, "user.note", "kept");
	fs::create_directories(boot() + "/apps");
	std::string tool = boot() + "/apps/Quennick";
	fs::copy_file(bin_path("Quennick"), tool);

	struct command {
		std::vector<std::string> args;
		int status;
		std::string out, err;
	};
	const std::string needs = "needs /proc, which is not mounted here";
	bool xattrat = kernel_has_xattrat();
	std::vector<command> commands = {
	    {{bin_path("tracker"), "attr", "get", "file", "BEOS:TYPE"},
	     0,
	     "text/x-file" + kNul,
	     ""},
	    {{bin_path("tracker"), "attr", "list", "folder"},
	     xattrat ? 0 : 1,
	     xattrat ? "note\n" : "",
	     xattrat ? "" : "tracker: folder: " + needs + "\n"},
	    {{bin_path("tracker"), "attr", "get", "link", "BEOS:TYPE"},
	     1,
	     "",
	     "tracker: link: " + needs + "\n"},
	    {{bin_path("tracker"), "run", "Quennick", "file"},
	     2,
	     "",
	     "tracker: Quennick: cannot load: " + needs + "\n"},
	    {{tool},
	     0,
	     "\nQuennick -- main()\n"
	     "addon_is_at_home():my_app_entry.SetTo()B_OK \n"
	     "addon_is_at_home():my_app_path.SetTo()B_OK \n"
	     "/boot/apps/\n",
	     ""},
	};
	fs::create_directories(boot() + "/home/config/add-ons/Tracker");
	fs::copy_file(bin_path("Quennick"),
	              boot() + "/home/config/add-ons/Tracker/Quennick");

	std::string skip;
	int status = in_own_mount_namespace(
	    [&] {
		    if (umount2("/proc", MNT_DETACH) != 0 ||
		        access("/proc/self", F_OK) == 0)
			    return 124;
		    for (size_t i = 0; i < commands.size(); i++) {
			    process_options options;
			    options.cwd = root();
			    options.env = {"BE_ALERT_CHOICE=0"};
			    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
			    process_result r = run_process(commands[i].args, options);
			    write_file(path("ran" + std::to_string(i)),
			               std::to_string(r.status) + "\n" + r.out + "\n" +
			                   r.err);
		    }
		    return 0;
	    },
	    &skip);
	if (status < 0 || status == 124)
		GTEST_SKIP() << (status < 0 ? skip : "/proc cannot be taken away here");
	ASSERT_EQ(status, 0);
	for (size_t i = 0; i < commands.size(); i++) {
		SCOPED_TRACE(commands[i].args.back());
		EXPECT_EQ(read_file(path("ran" + std::to_string(i))),
		          std::to_string(commands[i].status) + "\n" + commands[i].out +
		              "\n" + commands[i].err);
	}
	EXPECT_EQ(type_of(file), "text/x-file" + kNul);
}
