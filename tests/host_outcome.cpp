// tracker run tells what a run came to: exit 0 or 1 with one line on
// standard error, read from the report the tools leave and not from the
// trace; a
// trace that cannot be written never stops or changes the work; and a
// selection that cannot be kept whole is never run in part.
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "addons_support.h"
#include "mount.h"

namespace fs = std::filesystem;

namespace
{

class RunOutcome : public AddonTest
{
public:
	// For the set-up steps of a table of cases.
	using AddonTest::copy_type;
	using AddonTest::give_type;
	using AddonTest::make_typed;
	using ScratchTest::make_file;
	using ScratchTest::make_folder;
	using ScratchTest::path;

protected:
	// tracker run of the built add-on over names of root(), from root(), so
	// that messages name the files as given.
	process_result run(const std::string& addon,
	                   const std::vector<std::string>& names)
	{
		std::vector<std::string> args{"run", bin_path(addon)};
		args.insert(args.end(), names.begin(), names.end());
		process_options options;
		options.cwd = root();
		return run_tracker(args, options);
	}

	// The same through sh, for what a shell sets up around it: a limit, a
	// pipe, a closed descriptor. "$@" is the tracker command; its exit
	// status goes to the file "status".
	process_result shell(const std::string& around,
	                     const std::vector<std::string>& args)
	{
		std::vector<std::string> argv{"/bin/sh", "-c", around, "sh",
		                              bin_path("tracker")};
		argv.insert(argv.end(), args.begin(), args.end());
		process_options options;
		options.cwd = root();
		return run_process(argv, options);
	}

	int status_file()
	{
		return std::stoi(read_file(path("status")));
	}

	// A file frozen with chattr +i (or made append-only with +a), which
	// even root cannot retype; false where the file system or the rights
	// do not allow it.
	bool freeze(const std::string& name, const char* flag = "+i")
	{
		std::string file = path(name);
		fFrozen.push_back(file);
		return system(("chattr " + std::string(flag) + " '" + file +
		               "' 2>/dev/null")
		                  .c_str()) == 0;
	}

	void TearDown() override
	{
		for (const std::string& file : fFrozen)
			system(("chattr -i -a '" + file + "' 2>/dev/null").c_str());
		AddonTest::TearDown();
	}

	std::vector<std::string> fFrozen;
};

TEST_F(RunOutcome, EachOutcomeHasItsExitStatusAndOneLine)
{
	struct outcome_case {
		const char* what;
		std::function<void(RunOutcome*)> setup;
		std::string addon;
		std::vector<std::string> names;
		int status;
		std::string err;
	};
	const std::vector<outcome_case> cases = {
	    {"a copy",
	     [](RunOutcome* t) { t->make_typed({"a"}); },
	     "Lodestrel",
	     {"a"},
	     0,
	     ""},
	    {"a copy of a file without a type",
	     [](RunOutcome* t) { t->make_file("plain"); },
	     "Lodestrel",
	     {"plain"},
	     1,
	     "tracker: Lodestrel: plain: has no type; nothing copied\n"},
	    {"a copy of an empty type",
	     [](RunOutcome* t) { t->give_type(t->make_file("empty"), ""); },
	     "Lodestrel",
	     {"empty"},
	     1,
	     "tracker: Lodestrel: empty: its type is empty or cannot be read; "
	     "nothing copied\n"},
	    {"a copy of a file that is not there",
	     [](RunOutcome*) {},
	     "Lodestrel",
	     {"gone"},
	     1,
	     "tracker: Lodestrel: gone: cannot read its type: No such file or "
	     "directory; nothing copied\n"},
	    {"a paste",
	     [](RunOutcome* t) {
		     t->copy_type("image/png");
		     t->make_file("a");
		     t->make_file("b");
	     },
	     "Quennick",
	     {"a", "b"},
	     0,
	     ""},
	    {"a paste from an empty clipboard",
	     [](RunOutcome* t) {
		     t->make_file("a");
		     run_tracker({"clipboard", "clear"});
	     },
	     "Quennick",
	     {"a"},
	     1,
	     "tracker: Quennick: the clipboard holds no type; nothing typed\n"},
	    {"a paste from a clipboard holding text",
	     [](RunOutcome* t) {
		     t->make_file("a");
		     run_tracker({"clipboard", "text", "hello"});
	     },
	     "Quennick",
	     {"a"},
	     1,
	     "tracker: Quennick: the clipboard holds text, not a type; nothing "
	     "typed\n"},
	    // Neither done nor failed: nothing to do, said as a note.
	    {"a paste onto folders only",
	     [](RunOutcome* t) {
		     t->copy_type("image/png");
		     t->make_folder("dir");
	     },
	     "Quennick",
	     {"dir"},
	     0,
	     "tracker: Quennick: no plain file in the selection; nothing "
	     "typed\n"},
	    // The walk goes past an entry it cannot examine, as it must, but
	    // the run names the one selected first and counts them.
	    {"a paste over entries that are not there",
	     [](RunOutcome* t) {
		     t->copy_type("image/png");
		     t->make_file("a");
		     t->make_folder("dir");
		     symlink("loop", t->path("loop").c_str());
	     },
	     "Quennick",
	     {"gone", "a", "dir", "loop", "missing"},
	     1,
	     "tracker: Quennick: gone: cannot be examined: No such file or "
	     "directory; 1 file typed, 3 entries skipped\n"},
	    {"a paste over missing entries only",
	     [](RunOutcome* t) { t->copy_type("image/png"); },
	     "Quennick",
	     {"missing"},
	     1,
	     "tracker: Quennick: missing: cannot be examined: No such file or "
	     "directory; 0 files typed, 1 entry skipped\n"},
	    {"a cut over a loop",
	     [](RunOutcome* t) {
		     t->make_typed({"a"});
		     symlink("loop", t->path("loop").c_str());
	     },
	     "Harrowin",
	     {"a", "loop"},
	     1,
	     "tracker: Harrowin: loop: cannot be examined: Too many symbolic "
	     "links; type copied, removed from 1 file, 1 entry skipped\n"},
	    // An empty type (its NUL alone) and one cut to the 256 bytes read
	    // are carried as the tools always did, and said.
	    {"a copy of a type that is its NUL alone",
	     [](RunOutcome* t) { t->give_type(t->make_file("nul"), kNul); },
	     "Lodestrel",
	     {"nul"},
	     0,
	     "tracker: Lodestrel: nul: its type is empty; an empty type was "
	     "copied\n"},
	    {"a cut of a type that is its NUL alone",
	     [](RunOutcome* t) { t->give_type(t->make_file("nul"), kNul); },
	     "Harrowin",
	     {"nul"},
	     0,
	     "tracker: Harrowin: nul: its type is empty; an empty type was "
	     "copied\n"},
	    {"a paste of an empty type",
	     [](RunOutcome* t) {
		     t->copy_type("");
		     t->make_file("a");
		     t->make_file("b");
	     },
	     "Quennick",
	     {"a", "b"},
	     0,
	     "tracker: Quennick: the type pasted is empty; 2 files now have an "
	     "empty type\n"},
	    {"a copy of a type longer than the read",
	     [](RunOutcome* t) {
		     t->give_type(t->make_file("long"), std::string(300, 't'));
	     },
	     "Lodestrel",
	     {"long"},
	     0,
	     "tracker: Lodestrel: long: its type is longer than 256 bytes; only "
	     "the first 256 were copied\n"},
	    // 256 bytes and its NUL is the whole type.
	    {"a copy of a type of 256 bytes and its NUL",
	     [](RunOutcome* t) {
		     t->give_type(t->make_file("full"), std::string(256, 't') + kNul);
	     },
	     "Lodestrel",
	     {"full"},
	     0,
	     ""},
	    {"a copy of a type of 257 bytes",
	     [](RunOutcome* t) {
		     t->give_type(t->make_file("over"), std::string(257, 't'));
	     },
	     "Lodestrel",
	     {"over"},
	     0,
	     "tracker: Lodestrel: over: its type is longer than 256 bytes; only "
	     "the first 256 were copied\n"},
	    {"a cut",
	     [](RunOutcome* t) {
		     t->make_typed({"a", "b"});
	     },
	     "Harrowin",
	     {"a", "b"},
	     0,
	     ""},
	    // The cut stops at the first file without a type, as it always did.
	    {"a cut over a file without a type",
	     [](RunOutcome* t) {
		     t->make_typed({"a", "c"});
		     t->make_file("b");
	     },
	     "Harrowin",
	     {"a", "b", "c"},
	     1,
	     "tracker: Harrowin: b: has no type; type copied, removed from 1 of "
	     "3 files\n"},
	};
	for (const outcome_case& c : cases) {
		SCOPED_TRACE(c.what);
		fs::remove_all(root());
		fs::create_directories(root());
		c.setup(this);
		process_result r = run(c.addon, c.names);
		EXPECT_EQ(r.status, c.status) << r.err;
		EXPECT_EQ(r.err, c.err);
		EXPECT_NE(r.out, "");
	}
}

// Files that refuse the change: the line names the file, the reason in
// words, and how far the walk got (it goes from the last file back).
TEST_F(RunOutcome, AWriteOrRemovalRefusedNamesTheFileAndHowFarItGot)
{
	copy_type("image/png");
	for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat", "e.dat"})
		make_file(name);
	if (!freeze("b.dat"))
		GTEST_SKIP() << "chattr +i needs root and a file system that has it";
	const std::vector<std::string> names = {"a.dat", "b.dat", "c.dat", "d.dat",
	                                        "e.dat"};
	process_result pasted = run("Quennick", names);
	EXPECT_EQ(pasted.status, 1);
	EXPECT_EQ(pasted.err, "tracker: Quennick: b.dat: not allowed to change "
	                      "its type: it is immutable; 3 of 5 files typed\n");
	EXPECT_EQ(type_of(path("c.dat")), "image/png" + kNul);
	EXPECT_EQ(type_of(path("a.dat")), std::nullopt);

	process_result cut = run("Harrowin", {"c.dat", "b.dat", "d.dat"});
	EXPECT_EQ(cut.status, 1);
	EXPECT_EQ(cut.err, "tracker: Harrowin: b.dat: not allowed to change its "
	                   "type: it is immutable; type copied, removed from 1 of "
	                   "3 files\n");

	// An append-only file, and a link to a plain file, which the total
	// counts as the walk does.
	make_file("f.dat");
	symlink("c.dat", path("link").c_str());
	ASSERT_TRUE(freeze("f.dat", "+a"));
	process_result appended = run("Quennick", {"a.dat", "f.dat", "link"});
	EXPECT_EQ(appended.status, 1);
	EXPECT_EQ(appended.err, "tracker: Quennick: f.dat: not allowed to change "
	                        "its type: it is append-only; 1 of 3 files "
	                        "typed\n");
}

// With few descriptors (ulimit -n 16) a paste over many folders still
// types every file: the layer pins a few folders at most, and lets go of
// the oldest when the process runs out of descriptors.
TEST_F(RunOutcome, FewDescriptorsStillTypeEveryFolder)
{
	copy_type("image/png");
	std::vector<std::string> args{"run", bin_path("Quennick")};
	for (int i = 0; i < 32; i++) {
		std::string name = "d" + std::to_string(i) + "/f";
		make_folder("d" + std::to_string(i));
		make_file(name);
		args.push_back(name);
	}
	process_result r = shell("ulimit -n 16; \"$@\"", args);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	for (int i = 0; i < 32; i++)
		EXPECT_EQ(type_of(path("d" + std::to_string(i) + "/f")),
		          "image/png" + kNul);
}

// A lock refused for lack of descriptors (EMFILE where the clipboard's
// folder is opened): the trace says only that it could not lock, the line
// says why and where.
TEST_F(RunOutcome, AClipboardThatCannotBeLockedGivesTheReason)
{
	copy_type("image/png");
	make_file("f");
	process_options options;
	options.cwd = root();
	options.env = {preload_setting(TYPECLIP_TEST_DIR "/fault_injector.so"),
	               "FAULT_CALLS=openat", "FAULT_PATH=*/typeclip/clipboard*",
	               "FAULT_ERRNO=24"};
	process_result r = run_tracker({"run", bin_path("Quennick"), "f"}, options);
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.out.find("Could not lock clipboard.\n"), std::string::npos)
	    << r.out;
	EXPECT_EQ(r.err, "tracker: Quennick: cannot lock the clipboard in "
	                 "/boot/home/config/settings/typeclip/clipboard (" +
	                     boot() +
	                     "/home/config/settings/typeclip/clipboard): Too "
	                     "many open files; nothing changed\n");
	EXPECT_EQ(type_of(path("f")), std::nullopt);
}

// A reader that stops early (head) must not stop the paste: every file is
// typed, and the lost trace is told at the end.
TEST_F(RunOutcome, AClosedTracePipeNeitherStopsNorChangesTheWork)
{
	copy_type("image/png");
	std::string list;
	for (int i = 0; i < 2000; i++) {
		std::string name = "f" + std::to_string(i);
		make_file(name);
		list += name + '\0';
	}
	write_file(path("list"), list);
	for (const char* addon : {"Quennick", "Harrowin"}) {
		SCOPED_TRACE(addon);
		process_result r =
		    shell("{ \"$@\"; echo $? >status; } | head -c 10 >/dev/null",
		          {"run", bin_path(addon), "--refs-from", "list"});
		EXPECT_EQ(status_file(), 1);
		EXPECT_EQ(r.err, "tracker: standard output: Broken pipe\n");
		std::optional<std::string> expected =
		    std::string(addon) == "Quennick"
		        ? std::optional<std::string>("image/png" + kNul)
		        : std::nullopt;
		for (int i = 0; i < 2000; i += 199)
			EXPECT_EQ(type_of(path("f" + std::to_string(i))), expected) << i;
		EXPECT_EQ(type_of(path("f1999")), expected);
	}
}

// Every command checks that its output was written: a full disk, a closed
// standard output.
TEST_F(RunOutcome, EveryCommandTellsAFailedWriteToStandardOutput)
{
	copy_type("image/png");
	make_file("a");
	struct write_case {
		std::vector<std::string> args;
		const char* around;
		std::string err;
	};
	const std::vector<write_case> cases = {
	    {{"run", bin_path("Quennick"), "a"},
	     "\"$@\" >/dev/full",
	     "tracker: standard output: "},
	    {{"run", bin_path("Quennick"), "a"},
	     "\"$@\" >&-",
	     "tracker: standard output: Bad file descriptor\n"},
	    {{"list"},
	     "\"$@\" >&-",
	     "tracker: standard output: Bad file descriptor\n"},
	    {{"--help"},
	     "\"$@\" >/dev/full",
	     "tracker: standard output: No space left on device\n"},
	    {{"clipboard", "--help"},
	     "\"$@\" >/dev/full",
	     "tracker: standard output: No space left on device\n"},
	    {{"clipboard"},
	     "\"$@\" >/dev/full",
	     "tracker: standard output: No space left on device\n"},
	    {{"attr", "list", "a"},
	     "\"$@\" >&-",
	     "tracker: standard output: Bad file descriptor\n"},
	    {{"integrate", "--help"},
	     "\"$@\" >/dev/full",
	     "tracker: standard output: No space left on device\n"},
	};
	for (const write_case& c : cases) {
		SCOPED_TRACE(std::string(c.around) + " " + c.args[0]);
		process_result r =
		    shell(std::string(c.around) + "; echo $? >status", c.args);
		EXPECT_EQ(status_file(), 1);
		EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
		EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
	}
	// The paste itself went through.
	EXPECT_EQ(type_of(path("a")), "image/png" + kNul);
}

// Short of memory while the selection is built, the host stops before the
// add-on runs; it never hands on a selection that lost entries.
TEST_F(RunOutcome, ShortOfMemoryTheSelectionIsWholeOrNotRunAtAll)
{
	copy_type("image/png");
	const int kFiles = 200000;
	std::string list;
	for (int i = 0; i < kFiles; i++)
		list += "f" + std::to_string(i) + '\0';
	write_file(path("list"), list);
	// The refs may name files that do not exist: the walk skips them, and
	// the test needs no 200,000 files to see what reached the add-on.
	for (int i = 0; i < kFiles; i += 20000)
		make_file("f" + std::to_string(i));
	make_file("f199999");
	bool stopped = false;
	for (int limit : {60000, 30000, 20000, 16000, 12000, 8000}) {
		SCOPED_TRACE(limit);
		process_result r = shell(
		    "ulimit -v " + std::to_string(limit) + "; \"$@\"; echo $? >status",
		    {"run", bin_path("Quennick"), "--refs-from", "list"});
		int status = status_file();
		if (status == 0) {
			// A whole run: every file typed.
			EXPECT_EQ(type_of(path("f0")), "image/png" + kNul);
			EXPECT_EQ(type_of(path("f199999")), "image/png" + kNul);
			continue;
		}
		EXPECT_NE(r.err, "");
		if (status == 2) {
			stopped = true;
			EXPECT_EQ(r.out, "") << "the add-on ran";
		}
		for (int i = 0; i < kFiles; i += 20000)
			fs::remove(path("f" + std::to_string(i)));
		for (int i = 0; i < kFiles; i += 20000)
			make_file("f" + std::to_string(i));
	}
	EXPECT_TRUE(stopped) << "no limit made the selection fail";
}

} // namespace

// The host's paths are host paths, as file managers and shells hand them
// over: a file under the host's own /boot (made in a mount namespace of
// the test's own, never in the real one) is the file typed, and the file
// of that name in the boot volume is left alone.
TEST_F(RunOutcome, PathsUnderTheHostsOwnBootAreTheHosts)
{
	copy_type("text/x-host");
	fs::create_directories(boot() + "/x");
	std::string volumeFile = make_file("boot/x/real.dat");
	std::string list = path("list");
	write_file(list, std::string("/boot/x/listed.dat") + '\0');
	std::string skip;
	int status = in_own_mount_namespace(
	    [&] {
		    if (!fs::is_directory("/boot") ||
		        mount("tmpfs", "/boot", "tmpfs", 0, "mode=0755") != 0)
			    return 124;
		    fs::create_directory("/boot/x");
		    write_file("/boot/x/real.dat", "");
		    write_file("/boot/x/listed.dat", "");
		    process_result r =
		        run_tracker({"run", bin_path("Quennick"), "/boot/x/real.dat",
		                     "--refs-from", list, "--folder", "/boot/x"});
		    process_result got =
		        run_tracker({"attr", "get", "/boot/x/real.dat", "BEOS:TYPE"});
		    write_file(path("ran"), std::to_string(r.status) + "\n" + r.err);
		    write_file(path("got"), got.out + got.err);
		    write_file(path("listed"),
		               type_of("/boot/x/listed.dat").value_or("(none)"));
		    return 0;
	    },
	    &skip);
	if (status < 0 || status == 124)
		GTEST_SKIP() << (status < 0 ? skip : "no /boot to mount on here");
	ASSERT_EQ(status, 0);
	EXPECT_EQ(read_file(path("ran")), "0\n");
	EXPECT_EQ(read_file(path("got")), "text/x-host" + kNul);
	EXPECT_EQ(read_file(path("listed")), "text/x-host" + kNul);
	EXPECT_EQ(type_of(volumeFile), std::nullopt);
}

// "NAME/" names a folder: on a plain file it is refused as Linux refuses
// it, "Not a directory", before anything runs; a folder so named is one.
TEST_F(RunOutcome, ANameWithASlashOnAFileIsNotADirectory)
{
	copy_type("text/x-slash");
	make_file("p1");
	make_folder("folder");
	fs::create_symlink("p1", path("link"));
	for (const char* given : {"p1/", "link/", "p1//"}) {
		SCOPED_TRACE(given);
		process_result r = run("Quennick", {given});
		EXPECT_EQ(r.status, 2);
		EXPECT_EQ(r.err,
		          "tracker: " + std::string(given) + ": Not a directory\n");
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(type_of(path("p1")), std::nullopt);
	}
	process_result folder = run("Quennick", {"folder/"});
	EXPECT_EQ(folder.status, 0) << folder.err;
	process_result attr =
	    run_tracker({"attr", "get", path("p1") + "/", "BEOS:TYPE"});
	EXPECT_EQ(attr.status, 1);
	EXPECT_EQ(attr.err, "tracker: " + path("p1") + "/: Not a directory\n");
}

// A seccomp filter that answers EPERM for the *xattrat calls, as some
// container runtimes' default one does, is no refusal of the files: the
// other spelling is used, for plain files and folders alike, and a file
// that does refuse still names its own cause.
TEST_F(RunOutcome, AFilterRefusingTheXattratCallsIsNoRefusalOfTheFiles)
{
	copy_type("text/x-filtered");
	make_file("a.dat");
	make_file("b.dat");
	make_folder("folder");
	auto filtered = [&](std::vector<std::string> args) {
		args.insert(args.begin(),
		            {bin_path("eperm_xattrat"), bin_path("tracker")});
		process_options options;
		options.cwd = root();
		return run_process(args, options);
	};
	process_result pasted =
	    filtered({"run", bin_path("Quennick"), "a.dat", "b.dat"});
	EXPECT_EQ(pasted.status, 0);
	EXPECT_EQ(pasted.err, "");
	EXPECT_EQ(type_of(path("a.dat")), "text/x-filtered" + kNul);
	EXPECT_EQ(type_of(path("b.dat")), "text/x-filtered" + kNul);
	process_result cut = filtered({"run", bin_path("Harrowin"), "a.dat"});
	EXPECT_EQ(cut.status, 0) << cut.err;
	EXPECT_EQ(type_of(path("a.dat")), std::nullopt);

	process_result set =
	    filtered({"attr", "set", "folder", "note", "--string", "kept"});
	EXPECT_EQ(set.status, 0) << set.err;
	process_result listed = filtered({"attr", "list", "folder"});
	EXPECT_EQ(listed.out, "note\n") << listed.err;
	EXPECT_EQ(filtered({"attr", "rm", "folder", "note"}).status, 0);
	EXPECT_EQ(get_xattr(path("folder"), "user.note"), std::nullopt);

	if (!freeze("b.dat"))
		GTEST_SKIP() << "chattr +i needs root and a file system that has it";
	process_result refused = filtered({"run", bin_path("Quennick"), "b.dat"});
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "tracker: Quennick: b.dat: not allowed to change "
	                       "its type: it is immutable; 0 of 1 file typed\n");
}
