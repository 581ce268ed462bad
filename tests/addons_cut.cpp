// The cut add-on, Harrowin, through `tracker run` on real files: the copy
// of the first entry's type, then its removal from the selection.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "addons_support.h"

namespace
{

namespace fs = std::filesystem;

class Cut : public AddonTest
{
protected:
	// Files a, b and c with the types text/a, text/b and text/c.
	void make_abc() { make_typed({"a", "b", "c"}); }
};

TEST_F(Cut, RemovesTheTypeOfEverySelectedFileLastFirst)
{
	make_abc();
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("b"), path("c")}),
	          kCutHeadOfA + kRemoved + kRemoved + kRemoved);
	for (const char* name : {"a", "b", "c"})
		EXPECT_EQ(type_of(path(name)), std::nullopt) << name;
	// The first entry's type is what was captured, though the removal starts from the last.
	EXPECT_EQ(clipboard_record(), "text/a");
}

TEST_F(Cut, FailingRemovalEndsTheWalk)
{
	make_abc();
	// An immutable file refuses the removal of its attributes.
	make_immutable(path("b"));
	// From the last entry back: c loses its type, b refuses, a is never reached. kRemoved still
	// comes twice, as its text is also printed for the entry whose removal then fails.
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("b"), path("c")}),
	          kCutHeadOfA + kRemoved + kRemoved +
	              "Could not remove filetype.B_NOT_ALLOWED \n");
	// An immutable file cannot be deleted either, so the flag must not outlive the test.
	make_immutable(path("b"), false);
	expect_stopped_at_b(std::nullopt);
}

TEST_F(Cut, UntypedFileEndsTheWalkLikeAnyFailingRemoval)
{
	make_abc();
	std::string untyped = make_file("untyped");
	// A missing attribute ends the walk as b's refusal did: c was done before it, and a, reached
	// last, keeps its type.
	EXPECT_EQ(run_addon("Harrowin", {path("a"), untyped, path("c")}),
	          kCutHeadOfA + kRemoved + kRemoved +
	              "Could not remove filetype.B_ENTRY_NOT_FOUND \n");
	EXPECT_EQ(type_of(path("c")), std::nullopt);
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
}

TEST_F(Cut, OnlyFoldersSelectedChangesNothing)
{
	std::string one = make_folder("one"), two = make_folder("two");
	give_type(one, "text/one" + kNul);
	give_type(two, "text/two" + kNul);
	// The first folder's type is still read, 8 characters and the NUL making 9 bytes, but the
	// removal passes over folders, so no kRemoved follows its heading.
	EXPECT_EQ(run_addon("Harrowin", {one, two}),
	          kCutOpens + read_of("text/one", 9, 8) + kCutReadDone +
	              "\nremove_type() \n");
	EXPECT_EQ(type_of(one), "text/one" + kNul);
	EXPECT_EQ(type_of(two), "text/two" + kNul);
}

TEST_F(Cut, LinksStandForWhatTheyLeadTo)
{
	make_abc();
	std::string folder = make_folder("folder");
	give_type(folder, "text/folder" + kNul);
	fs::create_symlink(path("b"), path("to-file"));
	fs::create_symlink(folder, path("to-folder"));
	fs::create_symlink(path("nothing"), path("dangling"));
	// Two kRemoved for four entries: to-file leads to b and a is itself a file, while the link to
	// a folder and the dangling one are skipped without ending the walk.
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("to-file"),
	                                 path("to-folder"), path("dangling")}),
	          kCutHeadOfA + kRemoved + kRemoved);
	EXPECT_EQ(type_of(path("b")), std::nullopt);
	EXPECT_EQ(type_of(path("a")), std::nullopt);
	EXPECT_EQ(type_of(folder), "text/folder" + kNul);
	EXPECT_EQ(type_of(path("c")), "text/c" + kNul);
	// The links themselves are still there, leading where they led.
	EXPECT_EQ(fs::read_symlink(path("to-file")), path("b"));
	EXPECT_EQ(fs::read_symlink(path("dangling")), path("nothing"));
}

TEST_F(Cut, FifoIsSkippedWithoutWaiting)
{
	make_abc();
	ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
	// Opening a FIFO to read by default blocks until a writer comes; the walk has to pass it and
	// still reach a.
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("fifo"), path("b")}),
	          kCutHeadOfA + kRemoved + kRemoved);
	EXPECT_EQ(type_of(path("a")), std::nullopt);
	EXPECT_EQ(type_of(path("b")), std::nullopt);
}

TEST_F(Cut, SelectionWithoutRefsCutsTheFolderTypeAndRemovesNothing)
{
	std::string folder = make_folder("folder");
	give_type(folder, "text/folder" + kNul);
	give_type(make_file("folder/inside"), "text/inside" + kNul);
	// With no refs the capture falls back to the folder given, but the removal has no such
	// fallback: neither the folder nor the file inside loses its type.
	EXPECT_EQ(run_addon("Harrowin", {}, folder),
	          "\nHarrowin -- process_refs()\n"
	              "msg->FindRef()B_NAME_NOT_FOUND \n"
	              "file_entry.SetTo()B_OK \n"
	              "file_node.SetTo()B_OK \n" +
	                  read_of("text/folder", 12, 11) + kCutReadDone +
	                  "\nremove_type() \n"
	                  "BMessage did not contain refs.\n");
	EXPECT_EQ(type_of(folder), "text/folder" + kNul);
	EXPECT_EQ(type_of(path("folder/inside")), "text/inside" + kNul);
}

TEST_F(Cut, FirstEntryWithoutTypeRemovesNothing)
{
	make_abc();
	std::string untyped = make_file("untyped");
	// The trace stops before remove_type(): with no type captured, a removal would lose the types
	// of a and b with no copy on the clipboard.
	EXPECT_EQ(run_addon("Harrowin", {untyped, path("a"), path("b")}),
	          kCutOpens + kNoTypeFound);
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
}

} // namespace
