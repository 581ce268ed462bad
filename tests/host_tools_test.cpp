// tracker list, attr and clipboard, and the command line itself, through the
// real executable, with getfattr and this process as second readers.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <Clipboard.h>
#include <Message.h>
#include <TypeConstants.h>

#include "process.h"
#include "scratch.h"
#include "visible_text_cases.h"

namespace fs = std::filesystem;

namespace
{

// Built by count, because a "\0" literal would convert to an empty string.
const std::string kNul(1, '\0');

class HostToolsTest : public ScratchTest
{
protected:
	// The value as getfattr, another program, reads it; nothing if missing.
	std::optional<std::string> getfattr(const std::string& file,
	                                    const std::string& name)
	{
		// Attributes live in the "user." namespace on the host, so callers pass the name without
		// it. The values are printed raw, with no line feed added, and can be compared byte for
		// byte.
		process_result r = run_process(
		    {"/usr/bin/getfattr", "--only-values", "-n", "user." + name, file});
		// Any failure gives nullopt, while an attribute that exists but is empty gives an empty
		// string.
		if (r.status != 0)
			return std::nullopt;
		return r.out;
	}

	// Sorting makes the comparison independent of the order in which the file system lists
	// attributes. "b\na\n" becomes {a, b}, with no empty entry for the final line feed.
	static std::vector<std::string> sorted_lines(const std::string& text)
	{
		std::vector<std::string> lines;
		std::istringstream in(text);
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		std::sort(lines.begin(), lines.end());
		return lines;
	}
};

TEST_F(HostToolsTest, AttrSetStoresExactlyTheBytesGiven)
{
	std::string file = make_file("f", "content");
	std::string big(300, 'x');
	// A NUL in the middle shows up any step that treats the value as a C string: it would store
	// 100 bytes instead of 300.
	big[100] = '\0';
	write_file(path("big"), big);
	// The type is the code that attr list --long must report afterwards. Only two cases pass an
	// explicit string type or code; the others rely on what the bytes say, so big is RAWT although
	// it holds a NUL.
	struct setting {
		std::vector<std::string> options;
		std::string input; // standard input
		std::string stored;
		std::string type;
	} cases[] = {
	    {{"--string", "text/plain"}, "", "text/plain" + kNul, "CSTR"},
	    {{"--value", "text/plain"}, "", "text/plain", "RAWT"},
	    {{"-v", ""}, "", "", "RAWT"},
	    {{"--from", path("big")}, "", big, "RAWT"},
	    {{"-F", "-", "-t", "CSTR"}, "a/b" + kNul, "a/b" + kNul, "CSTR"},
	    // A shorter value replaces a longer one entirely.
	    {{"--value", "ab"}, "", "ab", "RAWT"},
	};
	// The cases run in order on one attribute of one file, so each must replace what the one
	// before left. The last writes 2 bytes over 4, and its "ab" is what the refusal below must
	// leave in place.
	for (const setting& c : cases) {
		SCOPED_TRACE(c.options[0] + " " + c.options[1]);
		std::vector<std::string> args{"attr", "set", file, "BEOS:TYPE"};
		args.insert(args.end(), c.options.begin(), c.options.end());
		process_options options;
		options.input = c.input;
		process_result r = run_tracker(args, options);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.out + r.err, "");
		EXPECT_EQ(file_type_of(file), c.stored);
		EXPECT_EQ(run_tracker({"attr", "get", file, "BEOS:TYPE"}).out,
		          c.stored);
		// The size counts the stored bytes, NUL included: "text/plain" set with --string is listed
		// as CSTR and 11, with --value as RAWT and 10.
		EXPECT_EQ(run_tracker({"attr", "list", "--long", file}).out,
		          c.type + "\t" + std::to_string(c.stored.size()) +
		              "\tBEOS:TYPE\n");
	}
	// Setting attributes must leave the file's own data alone.
	EXPECT_EQ(read_file(file), "content");

	// A code is what the bytes say: one they do not say is refused, and
	// nothing is written.
	process_result refused = run_tracker({"attr", "set", file, "BEOS:TYPE",
	                                      "-s", "image/png", "--type", "MIMS"});
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "tracker: " + file +
	                           ": BEOS:TYPE: the code MIMS cannot be kept; a "
	                           "value's code is what its bytes say (CSTR for "
	                           "text with its NUL, RAWT for any other)\n");
	EXPECT_EQ(file_type_of(file), "ab");
}

TEST_F(HostToolsTest, AttrListsGetsAndRemovesWhatOthersWrote)
{
	std::string file = make_file("f");
	ASSERT_EQ(
	    run_process({"/usr/bin/setfattr", "-n", "user.one", "-v", "1", file})
	        .status,
	    0);
	// setfattr reads a value starting with 0x as hexadecimal, so this stores the two bytes 00 and
	// ff.
	ASSERT_EQ(run_process({"/usr/bin/setfattr", "-n", "user.two words", "-v",
	                       "0x00ff", file})
	              .status,
	          0);

	process_result r = run_tracker({"attr", "list", file});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(sorted_lines(r.out),
	          (std::vector<std::string>{"one", "two words"}));
	// Written without a type code of ours: raw data.
	r = run_tracker({"attr", "list", "-l", file});
	EXPECT_EQ(sorted_lines(r.out),
	          (std::vector<std::string>{"RAWT\t1\tone", "RAWT\t2\ttwo words"}));
	// The explicit length keeps the leading NUL; without it the expected string would be empty.
	EXPECT_EQ(run_tracker({"attr", "get", file, "two words"}).out,
	          std::string("\0\xff", 2));

	r = run_tracker({"attr", "rm", file, "one"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out + r.err, "");
	EXPECT_EQ(getfattr(file, "one"), std::nullopt);
	// Removing one attribute must not disturb the other, as read by a program that shares no code
	// with the host.
	EXPECT_EQ(getfattr(file, "two words"), std::string("\0\xff", 2));

	// A link stands for its target.
	fs::create_symlink(file, path("link"));
	EXPECT_EQ(run_tracker({"attr", "get", path("link"), "two words"}).out,
	          std::string("\0\xff", 2));
}

TEST_F(HostToolsTest, AttrFailuresNameTheFileAndExitOne)
{
	std::string file = make_file("f");
	std::string frozen = make_file("frozen");
	// The immutable flag stops even root from writing an attribute, which mode bits would not.
	// Setting it needs privilege and a file system that supports it, hence the assertion.
	ASSERT_EQ(system(("chattr +i '" + frozen + "'").c_str()), 0);
	// These are well-formed commands that fail at their work, so they exit with 1, not the 2 of a
	// bad command line. The /dev/zero case has no end of input: it returns only because reading
	// stops once the limit of 64 * 1024 = 65536 bytes is passed.
	struct failure {
		std::vector<std::string> args;
		std::string err;
	} cases[] = {
	    // A missing attribute is told apart from a missing file.
	    {{"attr", "get", file, "absent"},
	     "tracker: " + file + ": absent: No such attribute\n"},
	    {{"attr", "rm", file, "absent"},
	     "tracker: " + file + ": absent: No such attribute\n"},
	    {{"attr", "list", path("none")},
	     "tracker: " + path("none") + ": No such file or directory\n"},
	    {{"attr", "set", path("none"), "n", "-s", "x"},
	     "tracker: " + path("none") + ": No such file or directory\n"},
	    // What no attribute can hold is not read to its end.
	    {{"attr", "set", file, "n", "--from", "/dev/zero"},
	     "tracker: /dev/zero: more than 65536 bytes; an attribute holds at "
	     "most 64 KiB\n"},
	    {{"attr", "set", file, "n", "--from", path("none")},
	     "tracker: " + path("none") + ": No such file or directory\n"},
	    {{"attr", "set", frozen, "n", "-s", "x"},
	     "tracker: " + frozen + ": Operation not allowed\n"},
	};
	for (const failure& c : cases) {
		SCOPED_TRACE(c.args[1] + " " + c.args[2]);
		process_result r = run_tracker(c.args);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, c.err);
	}
	// The failed set commands must have left no attribute n behind on either file.
	EXPECT_EQ(getfattr(frozen, "n"), std::nullopt);
	EXPECT_EQ(getfattr(file, "n"), std::nullopt);
}

TEST_F(HostToolsTest, ListShowsExecutableFilesAndLinksToThem)
{
	// No add-on folder yet: nothing to list.
	process_result r = run_tracker({"list"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out + r.err, "");

	std::string folder = boot() + "/home/config/add-ons/Tracker";
	fs::create_directories(folder + "/Folder");
	// Created out of alphabetical order, so that the sorted output expected below is not an
	// accident. notes never gets an execute bit and must be left out.
	for (const char* name : {"Zeta", "Alpha", "notes"})
		write_file(folder + "/" + name, "x");
	chmod((folder + "/Zeta").c_str(), 0755);
	// Execute permission for the owner alone is enough to be listed.
	chmod((folder + "/Alpha").c_str(), 0700);
	// A folder has execute bits too, so it must be left out for what it is, not for its mode.
	chmod((folder + "/Folder").c_str(), 0755);
	fs::create_symlink(folder + "/Alpha", folder + "/Link");
	// A link counts by its target: this one leads nowhere and the next leads to a folder, so
	// neither is listed.
	fs::create_symlink(folder + "/gone", folder + "/Dangling");
	fs::create_symlink(folder + "/Folder", folder + "/FolderLink");
	r = run_tracker({"list"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	const std::string from = "\t/boot/home/config/add-ons/Tracker\n";
	// The link appears under its own name, and the second column is the platform's path, not the
	// folder under boot() where the files really are.
	EXPECT_EQ(r.out, "Alpha" + from + "Link" + from + "Zeta" + from);
}

// The dump is the host's own: a type that holds a terminal's escape
// sequence or a line feed is shown, not obeyed, while the paste's trace
// of the same clipboard keeps its bytes.
TEST_F(HostToolsTest, ClipboardDumpShowsControlCharactersEscaped)
{
	// The hexadecimal escapes end at the first character that is not a hex digit, so \x1b stops
	// before the bracket and \x07 before the x.
	std::string source = make_file("source");
	ASSERT_EQ(run_tracker({"attr", "set", source, "BEOS:TYPE", "--string",
	                       "text/\x1b]2;owned\x07x\nline\\"})
	              .status,
	          0);
	// This add-on's run is what fills the clipboard that the next command dumps; the order of the
	// two matters.
	ASSERT_EQ(run_tracker({"run", bin_path("Lodestrel"), source}).status, 0);
	process_result r = run_tracker({"clipboard"});
	EXPECT_EQ(r.status, 0) << r.err;
	// In the dump the escape byte becomes \x1b, the bell \x07, the line feed \n, and the backslash
	// is doubled, so that a literal backslash cannot be mistaken for the start of an escape.
	EXPECT_EQ(r.out, "BMessage(0x00000000) {\n"
	                 "\tTolvarin-Brasswold (CSTR, 1 value)\n"
	                 "\t\t[0] \"text/\\x1b]2;owned\\x07x\\nline\\\\\"\n"
	                 "}\n");
	// The same clipboard goes to a fresh file, and the add-on's own output must reach standard
	// output with its bytes unchanged.
	process_result pasted =
	    run_tracker({"run", bin_path("Quennick"), make_file("target")});
	EXPECT_NE(pasted.out.find("text/\x1b]2;owned\x07x\nline\\"),
	          std::string::npos);
}

// Every character a terminal would obey, that turns the line around or
// breaks it, and every byte that is not UTF-8 is written out, by the rule
// the file managers' extensions follow too.
TEST_F(HostToolsTest, ClipboardDumpEscapesWhatATerminalWouldObey)
{
	for (const visible_text_case& c : visible_text_cases()) {
		SCOPED_TRACE(c.shown);
		// Each text replaces the one before, so the dump always holds a single value.
		ASSERT_EQ(run_tracker({"clipboard", "text", c.text}).status, 0);
		process_result r = run_tracker({"clipboard"});
		EXPECT_EQ(r.status, 0) << r.err;
		// The byte count is that of the raw text, not of what is shown: an escape byte printed as
		// the four characters \x1b still counts as 1.
		EXPECT_EQ(r.out, "BMessage(0x00000000) {\n"
		                 "\ttext/plain (MIME, 1 value)\n"
		                 "\t\t[0] \"" +
		                     c.shown + "\" (" + std::to_string(c.text.size()) +
		                     " bytes)\n}\n");
	}
}

// Attribute names come from whoever wrote the file: listed, and named in a
// refusal, they are shown by the same rule.
TEST_F(HostToolsTest, AttributeNamesAreShownEscaped)
{
	for (const visible_text_case& c : visible_text_cases()) {
		SCOPED_TRACE(c.shown);
		// A fresh file for each case, removed at the end of the pass, keeps the listing down to
		// the one name under test.
		std::string file = make_file("named");
		// The name is written straight to the file, as some other program might have done, rather
		// than through the host.
		set_xattr(file, "user." + c.text, "value");
		process_result listed = run_tracker({"attr", "list", file});
		EXPECT_EQ(listed.status, 0) << listed.err;
		EXPECT_EQ(listed.out, c.shown + "\n");
		process_result long_form =
		    run_tracker({"attr", "list", "--long", file});
		// "value" is five bytes without a closing NUL, hence RAWT and 5.
		EXPECT_EQ(long_form.out, "RAWT\t5\t" + c.shown + "\n");
		// The code MIMS does not fit the value x, which provokes a refusal that has to quote the
		// attribute's name.
		process_result refused = run_tracker(
		    {"attr", "set", file, c.text, "--type", "MIMS", "--value", "x"});
		EXPECT_EQ(refused.status, 1);
		// Only the part up to the name is compared; the wording of the refusal is checked in full
		// by the test that sets attributes.
		EXPECT_EQ(refused.err.substr(0, refused.err.find(": the code")),
		          "tracker: " + file + ": " + c.shown);
		fs::remove(file);
	}
}

TEST_F(HostToolsTest, ClipboardTextIsSeenByAnotherProcess)
{
	process_result r = run_tracker({"clipboard", "text", "hello there"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out + r.err, "");
	{
		// This test process opens the system clipboard itself, so the text has to have passed
		// through the shared store. The lock is held while the data is read, because the pointer
		// from FindData belongs to the clipboard's message, and is released before the next
		// command needs it.
		BClipboard clipboard("system");
		ASSERT_TRUE(clipboard.Lock());
		const void* data;
		ssize_t size;
		ASSERT_EQ(
		    clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size),
		    B_OK);
		// Built from pointer and size, so a stray closing NUL in the stored data would fail the
		// comparison.
		EXPECT_EQ(std::string((const char*)data, size), "hello there");
		// One name in all: setting the text leaves no other field on the clipboard.
		EXPECT_EQ(clipboard.Data()->CountNames(B_ANY_TYPE), 1);
		clipboard.Unlock();
	}
	r = run_tracker({"clipboard"});
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.out.find("text/plain"), std::string::npos) << r.out;

	r = run_tracker({"clipboard", "clear"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out + r.err, "");
	{
		// Locking again after the command finished gives this process the cleared state, not the
		// message it read before.
		BClipboard clipboard("system");
		ASSERT_TRUE(clipboard.Lock());
		EXPECT_TRUE(clipboard.Data()->IsEmpty());
		clipboard.Unlock();
	}
	EXPECT_EQ(run_tracker({"clipboard"}).out.find("text/plain"),
	          std::string::npos);
}

TEST_F(HostToolsTest, ClipboardOutOfReachExitsOne)
{
	// A boot volume that is a plain file holds no clipboard store.
	std::string blocked = make_file("not-a-volume");
	process_options options;
	// Nothing can be created beneath a plain file, so the store's path below it can never come
	// into being.
	options.env = {"BE_BOOT_VOLUME=" + blocked};
	// Reading, clearing and writing must all fail in the same way.
	for (std::vector<std::string> args :
	     std::vector<std::vector<std::string>>{{"clipboard"},
	                                           {"clipboard", "clear"},
	                                           {"clipboard", "text", "x"}}) {
		process_result r = run_tracker(args, options);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		// The message gives the platform's path first and the host's real one in parentheses, so a
		// user can find the file on disk.
		EXPECT_EQ(r.err, "tracker: clipboard: cannot lock the clipboard in "
		                 "/boot/home/config/settings/typeclip/clipboard (" +
		                     blocked +
		                     "/home/config/settings/typeclip/clipboard)\n");
	}
}

TEST_F(HostToolsTest, HelpGoesToStandardOutput)
{
	// Help wins over everything else on the line: "run x -h" does not try to load x, and "attr set
	// -h" does not complain about the missing FILE.
	for (std::vector<std::string> args :
	     std::vector<std::vector<std::string>>{{"--help"},
	                                           {"-h"},
	                                           {"run", "--help"},
	                                           {"run", "x", "-h"},
	                                           {"list", "--help"},
	                                           {"attr", "--help"},
	                                           {"attr", "set", "-h"},
	                                           {"clipboard", "-h"}}) {
		SCOPED_TRACE(args[0]);
		process_result r = run_tracker(args);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		// The usage text must open the output, with nothing printed before it.
		EXPECT_EQ(r.out.rfind("usage: tracker ", 0), 0u) << r.out;
	}
}

// The version is the project's, and the help names the manual page and
// every setting of the layer that the manual page lists.
TEST_F(HostToolsTest, VersionAndHelpNameTheManualPageAndTheSettings)
{
	std::string project = read_file(TYPECLIP_SOURCE_DIR "/CMakeLists.txt");
	// The search starts at the project call, so a VERSION earlier in the file is not taken for it.
	// If the call is not found, the outer search starts at npos and fails too, which the assertion
	// catches.
	size_t at = project.find(" VERSION ", project.find("project(typeclip"));
	ASSERT_NE(at, std::string::npos);
	// 9 is the length of " VERSION " with both its spaces. The version then runs to the next space
	// or closing parenthesis.
	std::string version = project.substr(at + 9);
	version = version.substr(0, version.find_first_of(" )"));
	for (const char* option : {"--version", "-V"}) {
		process_result r = run_tracker({option});
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, "tracker (typeclip) " + version + "\n");
	}

	process_result help = run_tracker({"--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.out.find("'man tracker'"), std::string::npos) << help.out;
	std::string manual = read_file(TYPECLIP_SOURCE_DIR "/man/tracker.1");
	int settings = 0;
	// Each setting in the manual page is a tagged paragraph whose bold tag starts with BE_, which
	// is what this pattern finds.
	for (size_t line = manual.find("\n.TP\n.B BE_"); line != std::string::npos;
	     line = manual.find("\n.TP\n.B BE_", line + 1)) {
		// Skips the 8 characters of "\n.TP\n.B ", so the name begins at BE_ and runs to the end of
		// its line.
		std::string name = manual.substr(line + 8);
		name = name.substr(0, name.find('\n'));
		// The spaces on both sides demand the whole name, so a longer setting that starts the same
		// way does not count.
		EXPECT_NE(help.out.find("  " + name + " "), std::string::npos)
		    << name << " is not in the help:\n"
		    << help.out;
		settings++;
	}
	// The exact count keeps the loop from passing by finding nothing. It has to change along with
	// the number of settings in the manual page.
	EXPECT_EQ(settings, 6);
}

TEST_F(HostToolsTest, BadCommandLinesGetASynopsisAndExitTwo)
{
	// The problem is given without the "tracker: " in front and the line feed behind, which the
	// loop adds. The synopsis shows whether the usage printed is that of the command in question.
	struct misuse {
		std::vector<std::string> args;
		std::string problem;
		std::string synopsis; // the start of the synopsis that follows
	} cases[] = {
	    {{}, "no command named", "usage: tracker run "},
	    {{"frob"}, "unknown command 'frob'", "usage: tracker run "},
	    {{"run"}, "run: no add-on named", "usage: tracker run "},
	    {{"run", "--bogus"},
	     "run: unknown option '--bogus'",
	     "usage: tracker run "},
	    {{"run", "-x"}, "run: unknown option '-x'", "usage: tracker run "},
	    {{"run", "addon", "--folder"},
	     "run: option '--folder' needs a value",
	     "usage: tracker run "},
	    {{"list", "extra"}, "list: too many arguments", "usage: tracker list"},
	    {{"attr"}, "attr: no action named", "usage: tracker attr "},
	    {{"attr", "frob", "f"},
	     "attr: unknown action 'frob'",
	     "usage: tracker attr "},
	    {{"attr", "get", "f"},
	     "attr get: no attribute NAME named",
	     "usage: tracker attr "},
	    {{"attr", "list"}, "attr list: no FILE named", "usage: tracker attr "},
	    {{"attr", "rm", "f", "n", "x"},
	     "attr rm: too many arguments",
	     "usage: tracker attr "},
	    {{"attr", "set", "f", "n"},
	     "attr set: give one of --string, --value or --from",
	     "usage: tracker attr "},
	    {{"attr", "set", "f", "n", "-s", "a", "-v", "b"},
	     "attr set: give one of --string, --value or --from",
	     "usage: tracker attr "},
	    {{"attr", "set", "f", "n", "-t", "CSTRX", "-v", "b"},
	     "attr set: the type code 'CSTRX' is not four characters",
	     "usage: tracker attr "},
	    {{"attr", "get", "f", "n", "-s", "x"},
	     "attr get: takes no value or type",
	     "usage: tracker attr "},
	    {{"clipboard", "text"},
	     "clipboard text: no TEXT given",
	     "usage: tracker clipboard"},
	    {{"clipboard", "paste"},
	     "clipboard: unknown action 'paste'",
	     "usage: tracker clipboard"},
	};
	for (const misuse& c : cases) {
		SCOPED_TRACE(c.problem);
		// Files such as f are never created here, yet the complaint is about the arguments: the
		// command line is judged before any file is touched.
		process_result r = run_tracker(c.args);
		EXPECT_EQ(r.status, 2);
		EXPECT_EQ(r.out, "");
		std::string first = "tracker: " + c.problem + "\n";
		EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
		// The synopsis must follow the problem line directly; only its start is compared.
		EXPECT_EQ(r.err.substr(first.size(), c.synopsis.size()), c.synopsis);
	}
}

} // namespace
