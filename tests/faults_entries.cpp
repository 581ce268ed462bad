// Hostile entries and values under the add-ons: a symbolic link loop, a
// file that vanishes between the selection and the walk, a FIFO and a
// device node, names with a line feed, per cent signs and bytes that are
// not UTF-8, a type of 64 KiB on the clipboard and a type made of format
// directives. Nothing hangs, nothing crashes, every other file is handled.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "faults_support.h"

namespace {

namespace fs = std::filesystem;

// The paste of text/new onto two files, after the clipboard dump.
const std::string kPasteTwo = paste_takes("text/new")
	+ paste_adds("text/new", 9) + paste_adds("text/new", 9) + "\n";

// The cut of two files whose first has type text/a.
const std::string kCutTwo = kCutHeadOfA + kRemoved + kRemoved;

class HostileEntries : public FaultTest {
protected:
	// a and c with types text/a and text/c.
	void make_ac() { make_typed({"a", "c"}); }

	// The paste of text/new and then the cut over selection: a and c, and
	// entries between them that both walks skip on their way to c.
	void expect_walks_reach_only_ac(
		const std::vector<std::string>& selection)
	{
		copy_type("text/new");
		EXPECT_EQ(after_clipboard_dump(run_addon("Quennick", selection)),
			kPasteTwo);
		EXPECT_EQ(type_of(path("a")), "text/new" + kNul);
		EXPECT_EQ(type_of(path("c")), "text/new" + kNul);

		give_type(path("a"), "text/a" + kNul);
		EXPECT_EQ(run_addon("Harrowin", selection), kCutTwo);
		EXPECT_EQ(type_of(path("a")), std::nullopt);
		EXPECT_EQ(type_of(path("c")), std::nullopt);
	}
};

// The copy of an entry that can hold no type (a link itself, a FIFO, a
// device): it opens at once and the probe finds no type attribute there.
const std::string kCopyFindsNoType = kCopyOpens + kNoTypeFound;

TEST_F(HostileEntries, LinkLoopInTheSelectionIsSkipped)
{
	make_ac();
	fs::create_symlink(path("loop-2"), path("loop-1"));
	fs::create_symlink(path("loop-1"), path("loop-2"));
	expect_walks_reach_only_ac({path("a"), path("loop-1"), path("c")});
}

TEST_F(HostileEntries, LinkLoopAsTheCopiedEntryFindsNoType)
{
	fs::create_symlink(path("loop-2"), path("loop-1"));
	fs::create_symlink(path("loop-1"), path("loop-2"));
	copy_type("text/earlier");
	// The copy does not follow links: it opens the link itself.
	EXPECT_EQ(run_addon("Lodestrel", {path("loop-1")}), kCopyFindsNoType);
	EXPECT_NE(clipboard_dump().find("text/earlier"), std::string::npos);
}

// The selection names a, b and c when the paste starts; b goes away (or
// becomes a folder) while the paste waits for the clipboard, before the
// walk reaches it. The walk skips it and creates nothing in its place.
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
			bin_path("Quennick"), "--folder", root(), path("a"), path("b"),
			path("c")});
		ASSERT_TRUE(wait_until_blocked_on_lock(paste.pid()));
		fs::remove(path("b"));
		if (replaced_by_folder)
			make_folder("b");
		holder.close_input();
		EXPECT_EQ(holder.wait(), 0);
		ASSERT_EQ(paste.wait(), 0);

		EXPECT_EQ(after_clipboard_dump(paste.output()), kPasteTwo);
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
		"--folder", root(), path("a"), path("b"), path("c")});
	ASSERT_TRUE(wait_until_blocked_on_lock(cut.pid()));
	fs::remove(path("b"));
	holder.close_input();
	EXPECT_EQ(holder.wait(), 0);
	ASSERT_EQ(cut.wait(), 0);
	EXPECT_EQ(cut.output(), kCutTwo);
	EXPECT_EQ(type_of(path("a")), std::nullopt);
	EXPECT_EQ(type_of(path("c")), std::nullopt);
	EXPECT_FALSE(fs::exists(path("b")));
}

TEST_F(HostileEntries, FifoAndDeviceNodeInTheSelectionAreSkippedWithoutWaiting)
{
	make_ac();
	ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
	std::vector<std::string> selection{path("a"), path("fifo"), path("c")};
	if (is_root()) {
		// The same device as /dev/null: opening it has no effect.
		ASSERT_EQ(mknod(path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)),
			0);
		selection.insert(selection.begin() + 2, path("device"));
	}
	expect_walks_reach_only_ac(selection);
}

TEST_F(HostileEntries, FifoOrDeviceNodeAsTheCopiedEntryDoesNotHang)
{
	ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
	std::vector<std::string> nodes{path("fifo")};
	if (is_root()) {
		ASSERT_EQ(mknod(path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)),
			0);
		nodes.push_back(path("device"));
	}
	copy_type("text/earlier");
	for (const std::string& node : nodes) {
		SCOPED_TRACE(node);
		EXPECT_EQ(run_addon("Lodestrel", {node}), kCopyFindsNoType);
		EXPECT_NE(clipboard_dump().find("text/earlier"), std::string::npos);
	}
}

TEST_F(HostileEntries, NamesWithLineFeedPerCentSignAndBytesThatAreNotUtf8)
{
	const std::vector<std::string> names{"line\nfeed", "per%s%n%d%%cent",
		"not-utf8-\xff\xfe\xc3(", " leading space", "-dash"};
	std::vector<std::string> selection;
	for (const std::string& name : names) {
		selection.push_back(make_file(name));
		give_type(selection.back(), "text/old" + kNul);
	}
	// The copy reads the first, whatever its name.
	std::string copied = run_listed("Lodestrel", selection);
	EXPECT_NE(copied.find("read_type():type : text/old\n"), std::string::npos)
		<< copied;

	copy_type("text/new");
	std::string pasted = run_listed("Quennick", selection);
	for (const std::string& file : selection)
		EXPECT_EQ(type_of(file), "text/new" + kNul) << file;
	EXPECT_EQ(after_clipboard_dump(pasted).find("Written_bytes"),
		std::string::npos);

	std::string cut = run_listed("Harrowin", selection);
	EXPECT_EQ(cut.find("Could not remove"), std::string::npos) << cut;
	for (const std::string& file : selection)
		EXPECT_EQ(type_of(file), std::nullopt) << file;
}

// A long list that goes back and forth between folders, names a folder in
// several ways and reaches into the boot volume: every path stands for its
// own file, and no other file changes.
TEST_F(HostileEntries, ListThatGoesBackAndForthBetweenFolders)
{
	make_folder("one");
	make_folder("two");
	make_folder("two/one");
	std::string boot_file = boot() + "/x";
	write_file(boot_file, "");
	const std::vector<std::string> listed{"one/a", "one/b", "two/a", "one/c",
		"./two/b", "two/../one/d", "two/one/a", "/boot/x", "one/e",
		path("two/c"), "two/one/b"};
	std::vector<std::string> files;
	for (const std::string& p : listed) {
		if (p[0] != '/')
			files.push_back(make_file(p));
		else if (p != "/boot/x")
			files.push_back(make_file(p.substr(root().size() + 1)));
	}
	files.push_back(boot_file);
	std::string untouched = make_file("one/untouched");
	copy_type("text/new");

	process_options in_root;
	in_root.cwd = root();
	process_result pasted = run_tracker({"run", bin_path("Quennick"),
		"--refs-from", write_refs(listed)}, in_root);
	ASSERT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_EQ(pasted.out.find("Written_bytes"), std::string::npos);
	for (const std::string& file : files)
		EXPECT_EQ(type_of(file), "text/new" + kNul) << file;
	EXPECT_EQ(type_of(untouched), std::nullopt);
}

// A type of 64 KiB, put on the clipboard by another writer, is printed
// whole; the system refuses an attribute that large (its NUL makes it one
// byte more than any file system takes), so the first write fails and
// nothing changes. The record stays for the next paste.
TEST_F(HostileEntries, TypeOf64KiBOnTheClipboard)
{
	make_ac();
	std::string type = "application/x-" + std::string(65536 - 14, 'w');
	put_record("Tolvarin-Brasswold", type);
	std::string trace = after_clipboard_dump(
		run_addon("Quennick", {path("a"), path("c")}));
	EXPECT_EQ(trace, paste_takes(type) + paste_fails(type) + "\n");
	EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	EXPECT_EQ(type_of(path("c")), "text/c" + kNul);
	EXPECT_NE(read_file(clipboard_folder() + "/system").find(type),
		std::string::npos);
}

// Format directives in a type are text like any other: copied, printed and
// written unchanged.
TEST_F(HostileEntries, TypeMadeOfFormatDirectives)
{
	const std::string type = "%s%n%d%x%p%%%99999999s\\n";
	make_typed({"a"});
	give_type(make_file("source"), type + kNul);
	std::string copied = run_addon("Lodestrel", {path("source")});
	EXPECT_NE(copied.find("read_type():type : " + type + "\n"
						  "read_bytes: 25\n"
						  "buffer length: 24\n"),
		std::string::npos)
		<< copied;
	EXPECT_EQ(after_clipboard_dump(run_addon("Quennick", {path("a")})),
		paste_takes(type) + paste_adds(type, 25) + "\n");
	EXPECT_EQ(type_of(path("a")), type + kNul);
}

} // namespace
