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
	void make_abc()
	{
		for (const char* name : {"a", "b", "c"})
			give_type(make_file(name), std::string("text/") + name + kNul);
	}
};

TEST_F(Cut, RemovesTheTypeOfEverySelectedFileLastFirst)
{
	make_abc();
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("b"), path("c")}), R"(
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
Removing TYPE of file.
)");
	for (const char* name : {"a", "b", "c"})
		EXPECT_EQ(type_of(path(name)), std::nullopt) << name;
	EXPECT_EQ(clipboard_record(), "text/a");
}

TEST_F(Cut, FailingRemovalEndsTheWalk)
{
	make_abc();
	// An immutable file refuses the removal of its attributes.
	make_immutable(path("b"));
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("b"), path("c")}), R"(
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
Could not remove filetype.B_NOT_ALLOWED 
)");
	make_immutable(path("b"), false);
	EXPECT_EQ(type_of(path("c")), std::nullopt);
	EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
}

TEST_F(Cut, UntypedFileEndsTheWalkLikeAnyFailingRemoval)
{
	make_abc();
	std::string untyped = make_file("untyped");
	EXPECT_EQ(run_addon("Harrowin", {path("a"), untyped, path("c")}), R"(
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
Could not remove filetype.B_ENTRY_NOT_FOUND 
)");
	EXPECT_EQ(type_of(path("c")), std::nullopt);
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
}

TEST_F(Cut, OnlyFoldersSelectedChangesNothing)
{
	std::string one = make_folder("one"), two = make_folder("two");
	give_type(one, "text/one" + kNul);
	give_type(two, "text/two" + kNul);
	EXPECT_EQ(run_addon("Harrowin", {one, two}), R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/one
read_bytes: 9
buffer length: 8
read_type() successful. :)

remove_type() 
)");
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
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("to-file"),
	                                 path("to-folder"), path("dangling")}),
	          R"(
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
)");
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
	EXPECT_EQ(run_addon("Harrowin", {path("a"), path("fifo"), path("b")}), R"(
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
)");
	EXPECT_EQ(type_of(path("a")), std::nullopt);
	EXPECT_EQ(type_of(path("b")), std::nullopt);
}

TEST_F(Cut, SelectionWithoutRefsCutsTheFolderTypeAndRemovesNothing)
{
	std::string folder = make_folder("folder");
	give_type(folder, "text/folder" + kNul);
	give_type(make_file("folder/inside"), "text/inside" + kNul);
	EXPECT_EQ(run_addon("Harrowin", {}, folder), R"(
Harrowin -- process_refs()
msg->FindRef()B_NAME_NOT_FOUND 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/folder
read_bytes: 12
buffer length: 11
read_type() successful. :)

remove_type() 
BMessage did not contain refs.
)");
	EXPECT_EQ(type_of(folder), "text/folder" + kNul);
	EXPECT_EQ(type_of(path("folder/inside")), "text/inside" + kNul);
}

TEST_F(Cut, FirstEntryWithoutTypeRemovesNothing)
{
	make_abc();
	std::string untyped = make_file("untyped");
	EXPECT_EQ(run_addon("Harrowin", {untyped, path("a"), path("b")}), R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
)");
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
}

} // namespace
