// A file that vanishes under the walks: the selection names a, b and c
// when the add-on starts, and b goes away while it waits for the clipboard.
// The other hostile entries and values (link loops, FIFOs and device
// nodes, hostile names and paths, a type of 64 KiB, format directives)
// are in tests/transcripts/hostile_*.t.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The walks set one entry, node and ref to each file in turn, reusing
// their buffers while a name or path fits: over names and paths that grow
// and shrink by one byte (links among them), under the C library's own
// heap checks, a buffer one byte short ends the run, so the plain build
// sees it as the sanitized one does.
TEST_F(HostileEntries, NamesThatGrowAndShrinkByAByteFitTheirBuffers)
{
#ifdef TYPECLIP_SANITIZED
	GTEST_SKIP() << "the sanitizer checks every buffer of this build";
#else
	const std::string checker = "/lib/x86_64-linux-gnu/libc_malloc_debug.so.0";
	if (access(checker.c_str(), R_OK) != 0)
		GTEST_SKIP() << checker << " is not installed";
	// Each entry once: a file, and a link to another file beside it.
	const struct {
		char file, link;
		std::vector<int> lengths;
	} runs[] = {{'f', 'l', {1, 2, 3, 4, 5, 6, 7, 8}},
	            {'g', 'm', {7, 6, 5, 4, 3, 2, 1}},
	            {'h', 'n', {9, 1}}};
	std::vector<std::string> paths;
	for (const auto& run : runs) {
		for (int length : run.lengths) {
			std::string folder = std::string(length % 4 + 1, 'd');
			fs::create_directories(path(folder));
			std::string name = folder + "/" + std::string(length, run.file);
			paths.push_back(make_file(name));
			std::string target = name + "-target";
			make_file(target);
			std::string link = std::string(length, run.link);
			fs::create_symlink(target, path(link));
			paths.push_back(path(link));
		}
	}
	process_options options;
	options.env = {preload_setting(checker),
	               "GLIBC_TUNABLES=glibc.malloc.check=3", "MALLOC_CHECK_=3"};
	for (const char* addon : {"Lodestrel", "Quennick", "Harrowin"}) {
		SCOPED_TRACE(addon);
		if (std::string(addon) == "Lodestrel")
			give_type(paths[0], "text/first" + kNul);
		std::vector<std::string> args{"run", bin_path(addon), "--folder",
		                              root()};
		args.insert(args.end(), paths.begin(), paths.end());
		process_result r = run_tracker(args, options);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err, "");
		if (std::string(addon) == "Lodestrel")
			continue;
		for (const std::string& file : paths) {
			std::string typed =
			    fs::is_symlink(file) ? fs::canonical(file).string() : file;
			if (std::string(addon) == "Harrowin")
				EXPECT_EQ(type_of(typed), std::nullopt) << typed;
			else
				EXPECT_EQ(type_of(typed), "text/first" + kNul) << typed;
		}
	}
#endif
}

} // namespace
