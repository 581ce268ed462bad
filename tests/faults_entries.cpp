// A file that vanishes under the walks: the selection names a, b and c
// when the add-on starts, and b goes away while it waits for the clipboard.
// The other hostile entries and values (link loops, FIFOs and device
// nodes, hostile names and paths, a type of 64 KiB, format directives)
// are in tests/transcripts/hostile_*.t.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "faults_support.h"

namespace
{

namespace fs = std::filesystem;

// The paste of text/new onto a and c.
const char kPasteTwo[] = R"(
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

BEOS:TYPE = text/new: text/new	9

)";

// The cut of a and c, a of type text/a.
const char kCutTwo[] = R"(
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
)";

class HostileEntries : public FaultTest
{
protected:
	// a and c with types text/a and text/c.
	void make_ac()
	{
		make_typed({"a", "c"});
	}
};

// The selection names a, b and c when the paste starts; b goes away (or
// becomes a folder) while the paste waits for the clipboard, before the
// walk reaches it. The walk skips it and creates nothing in its place; a
// file gone is told (exit 1), a folder is no failure.
TEST_F(HostileEntries, FileThatVanishesBeforeTheWalkIsSkipped)
{
	for (bool replaced_by_folder : {false, true}) {
		SCOPED_TRACE(replaced_by_folder ? "replaced by a folder" : "removed");
		make_ac();
		make_file("b");
		copy_type("text/new");

		BackgroundProcess holder({clipboard_helper(), "hold"});
		ASSERT_EQ(holder.read_line(), "locked\n");
		BackgroundProcess paste({bin_path("tracker"), "run",
		                         bin_path("Quennick"), "--folder", root(),
		                         path("a"), path("b"), path("c")});
		ASSERT_TRUE(wait_until_blocked_on_lock(paste.pid()));
		fs::remove(path("b"));
		if (replaced_by_folder)
			make_folder("b");
		holder.close_input();
		EXPECT_EQ(holder.wait(), 0);
		ASSERT_EQ(paste.wait(), replaced_by_folder ? 0 : 1);

		EXPECT_EQ(paste.output(), kPasteTwo);
		EXPECT_EQ(type_of(path("a")), "text/new" + kNul);
		EXPECT_EQ(type_of(path("c")), "text/new" + kNul);
		EXPECT_EQ(fs::exists(path("b")), replaced_by_folder);
		if (replaced_by_folder) {
			EXPECT_EQ(type_of(path("b")), std::nullopt);
		}
		fs::remove(path("b"));
	}
}

TEST_F(HostileEntries, FileThatVanishesBeforeTheCutWalkIsSkipped)
{
	make_ac();
	give_type(make_file("b"), "text/b" + kNul);
	BackgroundProcess holder({clipboard_helper(), "hold"});
	ASSERT_EQ(holder.read_line(), "locked\n");
	BackgroundProcess cut({bin_path("tracker"), "run", bin_path("Harrowin"),
	                       "--folder", root(), path("a"), path("b"),
	                       path("c")});
	ASSERT_TRUE(wait_until_blocked_on_lock(cut.pid()));
	fs::remove(path("b"));
	holder.close_input();
	EXPECT_EQ(holder.wait(), 0);
	ASSERT_EQ(cut.wait(), 1);
	EXPECT_EQ(cut.output(), kCutTwo);
	EXPECT_EQ(type_of(path("a")), std::nullopt);
	EXPECT_EQ(type_of(path("c")), std::nullopt);
	EXPECT_FALSE(fs::exists(path("b")));
}

} // namespace
