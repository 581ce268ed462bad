// The paste add-on, Quennick, through `tracker run` on real files, with
// the record put on the clipboard by the copy or the cut in another process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "addons_support.h"

namespace
{

namespace fs = std::filesystem;

const char kDumpStart[] = "Ok, passed that clause.\n";
const char kDumpEnd[] = "clipper is not NULL. Good.\n";

// The paste up to and after the data message, which the tests mask.
const std::string kPasteHead = kPasteOpens + "[clipper]\n" + kClipperFound;

class Paste : public AddonTest
{
protected:
	// Run Quennick on paths; the description of the data message, which is
	// the platform's to word, comes back in dump and stands as "[clipper]\n"
	// in the trace.
	std::string paste(const std::vector<std::string>& paths,
	                  std::string* dump = nullptr,
	                  const std::string& folder = "")
	{
		return mask_dump(run_addon("Quennick", paths, folder), dump);
	}

	// out with the description of the data message put in dump and
	// replaced by "[clipper]\n".
	static std::string mask_dump(const std::string& out,
	                             std::string* dump = nullptr)
	{
		size_t start = out.find(kDumpStart);
		size_t end = out.find(kDumpEnd);
		if (start == std::string::npos || end == std::string::npos ||
		    end < start)
			return out;
		start += strlen(kDumpStart);
		if (dump != nullptr)
			*dump = out.substr(start, end - start);
		return out.substr(0, start) + "[clipper]\n" + out.substr(end);
	}

	// A description of a data message that holds the record type.
	static void expect_record_dump(const std::string& dump,
	                               const std::string& type)
	{
		// Whole lines, in the form of a message description.
		EXPECT_TRUE(std::regex_match(
		    dump,
		    std::regex(R"(BMessage\(0x[0-9a-fA-F]+\) \{\n(\t[^\n]*\n)*\}\n)")))
		    << dump;
		EXPECT_NE(dump.find("Tolvarin-Brasswold"), std::string::npos) << dump;
		EXPECT_NE(dump.find(type), std::string::npos) << dump;
	}

	// The file's type attribute as a second reader sees it: getfattr.
	static std::string getfattr(const std::string& path)
	{
		process_result r =
		    run_process({"/usr/bin/getfattr", "--absolute-names",
		                 "--only-values", "-n", "user.BEOS:TYPE", path});
		EXPECT_EQ(r.status, 0) << r.err;
		return r.out;
	}
};

TEST_F(Paste, CopiedTypeGoesToEveryFileLastSelectedFirst)
{
	copy_type("text/x-source");
	std::string a = make_file("a"), b = make_file("b"), c = make_file("c");
	give_type(a, "text/old" + kNul);
	std::string dump;
	EXPECT_EQ(paste({a, b, c}, &dump),
	          kPasteHead + paste_takes("text/x-source") +
	              paste_adds("text/x-source", 14) +
	              paste_adds("text/x-source", 14) +
	              paste_adds("text/x-source", 14) + "\n");
	expect_record_dump(dump, "text/x-source");
	for (const std::string& file : {a, b, c}) {
		EXPECT_EQ(type_of(file), "text/x-source" + kNul) << file;
		EXPECT_EQ(getfattr(file), "text/x-source" + kNul) << file;
		// The layer reports the type code the value was written with.
		process_result listed = run_tracker({"attr", "list", "--long", file});
		EXPECT_EQ(listed.status, 0) << listed.err;
		EXPECT_EQ(listed.out, "CSTR\t14\tBEOS:TYPE\n");
	}

	// The record stays: a second paste writes the same type.
	std::string d = make_file("d"), e = make_file("e");
	EXPECT_EQ(paste({d, e}), kPasteHead + paste_takes("text/x-source") +
	              paste_adds("text/x-source", 14) +
	              paste_adds("text/x-source", 14) + "\n");
	EXPECT_EQ(type_of(d), "text/x-source" + kNul);
	EXPECT_EQ(type_of(e), "text/x-source" + kNul);
	EXPECT_EQ(clipboard_record(), "text/x-source");
}

TEST_F(Paste, CutThenPasteMovesTheType)
{
	std::string from = make_file("from"), to = make_file("to");
	give_type(from, "image/png" + kNul);
	run_addon("Harrowin", {from});
	EXPECT_EQ(type_of(from), std::nullopt);
	std::string dump;
	EXPECT_EQ(paste({to}, &dump), kPasteHead + paste_takes("image/png") +
	              paste_adds("image/png", 10) + "\n");
	expect_record_dump(dump, "image/png");
	EXPECT_EQ(type_of(to), "image/png" + kNul);
}

TEST_F(Paste, EmptyRecordWritesTheNulAlone)
{
	copy_type("");
	std::string a = make_file("a"), b = make_file("b");
	give_type(a, "text/old" + kNul);
	EXPECT_EQ(paste({a, b}),
	          kPasteHead + paste_takes("") + paste_adds("", 1) +
	              paste_adds("", 1) + "\n");
	EXPECT_EQ(type_of(a), kNul);
	EXPECT_EQ(type_of(b), kNul);
}

TEST_F(Paste, FormatCharactersArePrintedUnchanged)
{
	const std::string type = "text/%s%n\\%d\tx";
	copy_type(type);
	std::string a = make_file("a");
	EXPECT_EQ(paste({a}),
	          kPasteHead + paste_takes(type) + paste_adds(type, 15) + "\n");
	EXPECT_EQ(type_of(a), type + kNul);
}

TEST_F(Paste, WholeRecordOf256BytesIsWritten)
{
	const std::string type(256, 'q');
	std::string source = make_file("source");
	give_type(source, type + "tail"); // the copy keeps the first 256 bytes
	run_addon("Lodestrel", {source});
	std::string a = make_file("a");
	EXPECT_EQ(paste({a}),
	          kPasteHead + paste_takes(type) + paste_adds(type, 257) + "\n");
	EXPECT_EQ(type_of(a), type + kNul);
}

struct no_record_case {
	const char* name;
	std::vector<std::string> clipboard; // tracker arguments, or none
};

void PrintTo(const no_record_case& c, std::ostream* os)
{
	*os << c.name;
}

class NoRecord : public Paste,
                 public testing::WithParamInterface<no_record_case>
{
};

TEST_P(NoRecord, NothingIsWritten)
{
	if (!GetParam().clipboard.empty()) {
		ASSERT_EQ(run_tracker(GetParam().clipboard).status, 0);
	}
	std::string a = make_file("a"), b = make_file("b");
	give_type(a, "text/old" + kNul);
	EXPECT_EQ(paste({a, b}), kPasteHead +
	              "Could not find filetype in clipboard: B_NAME_NOT_FOUND \n");
	EXPECT_EQ(type_of(a), "text/old" + kNul);
	EXPECT_EQ(type_of(b), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, NoRecord,
    testing::Values(no_record_case{"OtherApplicationsText",
                                   {"clipboard", "text", "Tolvarin-Brasswold"}},
                    no_record_case{"Cleared", {"clipboard", "clear"}},
                    no_record_case{"NeverUsed", {}}),
    [](const testing::TestParamInfo<no_record_case>& info) {
	    return std::string(info.param.name);
    });

TEST_F(Paste, FailingWriteEndsTheWalk)
{
	copy_type("text/new");
	std::string a = make_file("a"), b = make_file("b"), c = make_file("c");
	give_type(a, "text/a" + kNul);
	give_type(b, "text/b" + kNul);
	make_immutable(b);
	EXPECT_EQ(paste({a, b, c}),
	          kPasteHead + paste_takes("text/new") +
	              paste_adds("text/new", 9) + paste_fails("text/new") + "\n");
	make_immutable(b, false);
	expect_stopped_at_b("text/new" + kNul);
}

TEST_F(Paste, SelectionWithoutRefsWritesNothing)
{
	copy_type("text/new");
	std::string folder = make_folder("folder");
	std::string inside = make_file("folder/inside");
	EXPECT_EQ(paste({}, nullptr, folder),
	          kPasteHead + paste_takes("text/new") +
	              "BMessage did not contain refs.\n\n");
	EXPECT_EQ(type_of(folder), std::nullopt);
	EXPECT_EQ(type_of(inside), std::nullopt);
}

TEST_F(Paste, OnlyPlainFilesReachedThroughTheSelectionAreWritten)
{
	copy_type("text/new");
	std::string file = make_file("file");
	std::string folder = make_folder("folder");
	fs::create_symlink(file, path("to-file"));
	fs::create_symlink(folder, path("to-folder"));
	fs::create_symlink(path("nothing"), path("dangling"));
	ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
	EXPECT_EQ(paste({folder, path("to-file"), path("to-folder"),
	                 path("dangling"), path("fifo")}),
	          kPasteHead + paste_takes("text/new") +
	              paste_adds("text/new", 9) + "\n");
	EXPECT_EQ(type_of(file), "text/new" + kNul);
	EXPECT_EQ(type_of(folder), std::nullopt);
	EXPECT_EQ(fs::read_symlink(path("to-file")), file);
	EXPECT_FALSE(fs::exists(path("nothing")));
}

TEST_F(Paste, OnlyFoldersSelectedWritesNothing)
{
	copy_type("text/new");
	std::string one = make_folder("one"), two = make_folder("two");
	EXPECT_EQ(paste({one, two}),
	          kPasteHead + paste_takes("text/new") + "\n");
	EXPECT_EQ(type_of(one), std::nullopt);
	EXPECT_EQ(type_of(two), std::nullopt);
}

TEST_F(Paste, FolderWhoseNodeCannotBeSetIsReportedAndThePasteGoesOn)
{
	copy_type("text/new");
	std::string a = make_file("a");
	std::string window = make_folder("window");
	std::string list = path("list");
	ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
	// The window's folder goes away once the host has taken its reference
	// and while it reads the selection, before the add-on runs.
	std::thread selection([&] {
		int fd = open(list.c_str(), O_WRONLY | O_CLOEXEC);
		rmdir(window.c_str());
		std::string paths = a + kNul;
		if (write(fd, paths.data(), paths.size()) < 0)
			ADD_FAILURE() << "cannot write the selection";
		close(fd);
	});
	process_result pasted = run_tracker(
	    {"run", bin_path("Quennick"), "--folder", window, "--refs-from", list});
	selection.join();
	EXPECT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_EQ(pasted.err, "");
	EXPECT_EQ(mask_dump(pasted.out), "\nQuennick -- process_refs()\n"
	          "file_node.SetTo() B_ENTRY_NOT_FOUND \n"
	          "Trying to get a BMess pointer to clipboard...\n"
	          "Ok, passed that clause.\n"
	          "[clipper]\n" +
	              kClipperFound + paste_takes("text/new") +
	              paste_adds("text/new", 9) + "\n");
	EXPECT_EQ(type_of(a), "text/new" + kNul);
}

TEST_F(Paste, LongRecordFromAnotherWriterIsTakenWhole)
{
	// Longer than any attribute read, with a per cent sign in the middle.
	const std::string type =
	    std::string(1500, 'x') + "%s" + std::string(1500, 'y');
	write_record("string", type);
	std::string a = make_file("a");
	EXPECT_EQ(paste({a}),
	          kPasteHead + paste_takes(type) + paste_adds(type, 3003) + "\n");
	EXPECT_EQ(type_of(a), type + kNul);
}

TEST_F(Paste, RecordFieldThatIsNotAStringIsNotFound)
{
	write_record("mime", "text/plain");
	std::string a = make_file("a");
	give_type(a, "text/old" + kNul);
	EXPECT_EQ(paste({a}), kPasteHead +
	              "Could not find filetype in clipboard: B_BAD_TYPE \n");
	EXPECT_EQ(type_of(a), "text/old" + kNul);
}

} // namespace
