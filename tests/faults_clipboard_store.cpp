// A damaged or foreign clipboard store under the paste: cut short at every
// byte, garbled at every byte, replaced by something that is not a store,
// unreadable, or belonging to another user. The paste never takes a type
// from it that no copy committed: it reports that it finds no type and
// changes no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "faults_support.h"

namespace
{

namespace fs = std::filesystem;

// The whole trace of a paste onto one file that finds no type record: the
// data message it prints is the empty one.
const std::string kPastedNothing =
    "\n"
    "Quennick -- process_refs()\n"
    "file_node.SetTo() B_OK \n"
    "Trying to get a BMess pointer to clipboard...\n"
    "Ok, passed that clause.\n"
    "BMessage(0x00000000) {\n"
    "}\n"
    "clipper is not NULL. Good.\n"
    "Could not find filetype in clipboard: "
    "B_NAME_NOT_FOUND \n";

// The whole trace of a paste onto one file of the type record holding
// type (a text without a NUL of its own).
std::string pasted_whole(const std::string& type)
{
	return "\n"
	       "Quennick -- process_refs()\n"
	       "file_node.SetTo() B_OK \n"
	       "Trying to get a BMess pointer to clipboard...\n"
	       "Ok, passed that clause.\n"
	       "BMessage(0x00000000) {\n"
	       "\tTolvarin-Brasswold (CSTR, 1 value)\n"
	       "\t\t[0] \"" +
	       type +
	       "\"\n"
	       "}\n"
	       "clipper is not NULL. Good.\n"
	       "Ok, got the string from clipper..\n"
	       "type: " +
	       type +
	       "\n"
	       "Passed the FindString clause.\n"
	       "Passed the Unlock clause.\n"
	       "write_type() \n"
	       "Adding TYPE: " +
	       type +
	       " to file.\n"
	       "\n"
	       "BEOS:TYPE = " +
	       type + ": " + type + "\t" + std::to_string(type.size() + 1) +
	       "\n"
	       "\n";
}

class ClipboardStore : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		fTarget = make_file("target");
		give_type(fTarget, "text/old" + kNul);
		give_type(make_file("source"), "text/real" + kNul);
		std::string trace = run_addon("Lodestrel", {path("source")});
		ASSERT_NE(trace.find("succesfull"), std::string::npos) << trace;
		fStore = read_file(store());
		ASSERT_FALSE(fStore.empty());
	}

	std::string store() const
	{
		return clipboard_folder() + "/system";
	}

	// The whole trace of the paste onto the target.
	std::string paste()
	{
		return run_addon("Quennick", {fTarget});
	}

	std::string fTarget;
	std::string fStore; // the store as the copy left it
};

// The CRC-32 the store keeps of its message (IEEE 802.3, as zlib's).
uint32_t crc32_of(const std::string& data)
{
	uint32_t crc = 0xffffffff;
	for (unsigned char c : data) {
		crc ^= c;
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
	}
	return ~crc;
}

std::string u32_le(uint32_t value)
{
	std::string bytes(4, '\0');
	for (int i = 0; i < 4; i++)
		bytes[i] = (char)(value >> (8 * i));
	return bytes;
}

// The flattened message of one string field "Tolvarin-Brasswold" with the
// one value bytes, in the compact layout, fixed-size or not; written out
// here byte by byte, as a crafted store would hold it.
std::string record_flat(bool fixedSize, const std::string& bytes)
{
	const std::string name = "Tolvarin-Brasswold";
	std::string data = bytes;
	if (!fixedSize) {
		data = u32_le(bytes.size()) + bytes;
		data.append((8 - data.size() % 8) % 8, '\0');
	}
	std::string field = std::string(1, fixedSize ? '\x0f' : '\x0b') + "RTSC" +
	                    (char)data.size() + (char)name.size() + name + data;
	uint32_t size = 17 + field.size() + 1;
	// The header checksum: the size (below 256) as a big-endian word, plus
	// the flags.
	return "1BOF" + u32_le((size << 24) + 1) + u32_le(size) + u32_le(0) +
	       '\x01' + field + '\0';
}

// A store that passes every check of its own, holding the message flat.
std::string store_of(const std::string& flat)
{
	return "TCB2" + u32_le(7) + flat + u32_le(crc32_of(flat));
}

// What a paste that found the record of the copy prints.
const std::string kPastedReal = pasted_whole("text/real");

TEST_F(ClipboardStore, CutShortAtEveryByteFindsNoType)
{
	ASSERT_EQ(paste(), kPastedReal);
	give_type(fTarget, "text/old" + kNul);
	for (size_t size = 0; size < fStore.size(); size++) {
		write_file(store(), fStore.substr(0, size));
		EXPECT_EQ(paste(), kPastedNothing)
		    << "store cut to " << size << " bytes";
		EXPECT_EQ(type_of(fTarget), "text/old" + kNul)
		    << "store cut to " << size << " bytes";
	}
}

// Every byte changed in turn, in two ways. A change the store can detect
// gives "no type"; only a byte without meaning (the commit count, the
// padding of the value) may change and still give the type the copy
// committed. A type that no copy committed must never come out.
TEST_F(ClipboardStore, GarbledAtEveryByteNeverGivesAnotherType)
{
	for (size_t at = 0; at < fStore.size(); at++) {
		for (unsigned char mask : {0xff, 0x01}) {
			std::string garbled = fStore;
			garbled[at] = (char)(garbled[at] ^ mask);
			write_file(store(), garbled);
			std::string trace = paste();
			if (trace != kPastedReal) {
				EXPECT_EQ(trace, kPastedNothing)
				    << "byte " << at << " ^ " << (int)mask << ":\n"
				    << trace;
				EXPECT_EQ(type_of(fTarget), "text/old" + kNul)
				    << "byte " << at << " ^ " << (int)mask;
			}
			give_type(fTarget, "text/old" + kNul);
		}
	}
}

TEST_F(ClipboardStore, ReplacedByWhatIsNotAStoreFindsNoType)
{
	const std::vector<std::pair<const char*, std::function<void()>>> cases{
	    {"garbage",
	     [&] { write_file(store(), "TCB1\x01\0\0\0 this is no message"); }},
	    {"empty", [&] { write_file(store(), ""); }},
	    {"a folder",
	     [&] {
		     fs::remove(store());
		     fs::create_directory(store());
	     }},
	    {"a FIFO",
	     [&] {
		     fs::remove(store());
		     ASSERT_EQ(mkfifo(store().c_str(), 0600), 0);
	     }},
	    {"a link to a good store",
	     [&] {
		     write_file(path("elsewhere"), fStore);
		     fs::remove(store());
		     fs::create_symlink(path("elsewhere"), store());
	     }},
	    {"a store of another user",
	     [&] {
		     if (!is_root())
			     GTEST_SKIP() << "giving a file away needs root";
		     write_file(store(), fStore);
		     ASSERT_EQ(chown(store().c_str(), kNobody, kNobody), 0);
	     }},
	};
	for (const auto& [what, make] : cases) {
		SCOPED_TRACE(what);
		fs::remove_all(store());
		make();
		if (IsSkipped())
			return;
		EXPECT_EQ(paste(), kPastedNothing);
		EXPECT_EQ(type_of(fTarget), "text/old" + kNul);
	}
}

// The folder of the stores belongs to another user: the layer will not
// take the lock there, and the paste writes nothing.
TEST_F(ClipboardStore, FolderOfAnotherUserRefusesTheLock)
{
	if (!is_root())
		GTEST_SKIP() << "giving a folder away needs root";
	ASSERT_EQ(chown(clipboard_folder().c_str(), kNobody, kNobody), 0);
	EXPECT_EQ(run_addon("Quennick", {fTarget}), "\n"
	                                            "Quennick -- process_refs()\n"
	                                            "file_node.SetTo() B_OK \n"
	                                            "Could not lock clipboard.\n"
	                                            "\n");
	EXPECT_EQ(type_of(fTarget), "text/old" + kNul);
}

// A store its own user cannot read: the paste finds no type.
TEST_F(ClipboardStore, UnreadableStoreFindsNoType)
{
	if (!is_root())
		GTEST_SKIP() << "switching to another user needs root";
	if (!nobody_can_run_tracker())
		GTEST_SKIP() << "user 65534 cannot run the built tracker";
	std::string boot = nobody_boot();
	process_options as_nobody;
	as_nobody.env = {"BE_BOOT_VOLUME=" + boot};
	std::string source = make_file("nobody-source");
	std::string target = make_file("nobody-target");
	give_type(source, "text/nobody" + kNul);
	give_type(target, "text/old" + kNul);
	ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
	process_result copied = run_tracker_as_nobody(
	    {"run", bin_path("Lodestrel"), source}, as_nobody);
	ASSERT_NE(copied.out.find("succesfull"), std::string::npos) << copied.out;

	std::string store =
	    boot + "/home/config/settings/typeclip/clipboard/system";
	ASSERT_EQ(chmod(store.c_str(), 0), 0);
	process_result pasted =
	    run_tracker_as_nobody({"run", bin_path("Quennick"), target}, as_nobody);
	EXPECT_EQ(pasted.status, 1);
	EXPECT_EQ(
	    pasted.err,
	    "tracker: Quennick: the clipboard holds no type; nothing typed\n");
	EXPECT_EQ(pasted.out, kPastedNothing);
	EXPECT_EQ(type_of(target), "text/old" + kNul);
}

// A crafted store with a valid checksum whose record is a fixed-size
// string without its NUL: the paste once wrote the heap bytes after it
// into every file. Now the message is refused and nothing is written.
TEST_F(ClipboardStore, RecordWithoutItsNulIsRefusedNotReadPast)
{
	for (bool fixedSize : {true, false}) {
		SCOPED_TRACE(fixedSize ? "fixed size" : "variable size");
		write_file(store(), store_of(record_flat(fixedSize, "text/evilX")));
		EXPECT_EQ(paste(), kPastedNothing);
		EXPECT_EQ(type_of(fTarget), "text/old" + kNul);

		// The same store with the NUL in place is pasted.
		write_file(store(), store_of(record_flat(
		                        fixedSize, std::string("text/evil", 10))));
		EXPECT_EQ(paste(), pasted_whole("text/evil"));
		give_type(fTarget, "text/old" + kNul);
	}
}

// A type of several megabytes (more than any file system keeps in one
// attribute), pasted with less memory left than the paste needs for it: at
// every limit the paste fails, told as a failure, with no file touched; at
// some limit it stops after reading the record, before the walk, saying
// so.
TEST_F(ClipboardStore, ATypeTooLargeForTheMemoryLeftTouchesNoFile)
{
#ifdef TYPECLIP_SANITIZED
	GTEST_SKIP() << "the sanitizer reserves more address space than any limit "
	                "here leaves, so the tools cannot start under one";
#endif
	const std::string big = "text/" + std::string(6 << 20, 'x');
	put_record("Tolvarin-Brasswold", big);
	make_typed({"a", "b", "c"});
	bool stoppedBeforeTheWalk = false;
	for (int limit = 160000; limit >= 20000; limit -= 5000) {
		SCOPED_TRACE(limit);
		std::vector<std::string> argv{
		    "/bin/sh",
		    "-c",
		    "ulimit -v " + std::to_string(limit) +
		        "; \"$@\" >out 2>err; echo $? >status",
		    "sh",
		    bin_path("tracker"),
		    "run",
		    bin_path("Quennick"),
		    "--folder",
		    root(),
		    path("a"),
		    path("b"),
		    path("c")};
		process_options options;
		options.cwd = root();
		run_process(argv, options);
		EXPECT_EQ(read_file(path("status")), "1\n");
		EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
		EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
		EXPECT_EQ(type_of(path("c")), "text/c" + kNul);
		std::string out = read_file(path("out"));
		if (out.find("Passed the Unlock clause.\n") == std::string::npos ||
		    out.find("write_type()") != std::string::npos)
			continue;
		stoppedBeforeTheWalk = true;
		EXPECT_EQ(read_file(path("err")),
		          "tracker: Quennick: Out of memory before the first file; "
		          "nothing changed\n");
	}
	EXPECT_TRUE(stoppedBeforeTheWalk) << "no limit stopped it before the walk";
}

} // namespace

// A folder in the store's place: every copy is refused with the reason and
// leaves the folder where it is, the first as every later one; nothing is
// swapped into the temporary's name.
TEST_F(ClipboardStore, AFolderInTheStoresPlaceIsRefusedByEveryCopy)
{
	fs::remove(store());
	fs::create_directory(store());
	write_file(store() + "/kept", "mine");
	for (int copy = 0; copy < 2; copy++) {
		SCOPED_TRACE(copy);
		process_result r = run_tracker(
		    {"run", bin_path("Lodestrel"), "-f", root(), path("source")});
		EXPECT_EQ(r.status, 1) << r.out;
		EXPECT_EQ(r.err, "tracker: Lodestrel: cannot store the clipboard in "
		                 "/boot/home/config/settings/typeclip/clipboard (" +
		                     clipboard_folder() +
		                     "): Is a directory; nothing "
		                     "copied\n");
		EXPECT_EQ(read_file(store() + "/kept"), "mine");
		std::vector<std::string> names;
		for (const fs::directory_entry& entry :
		     fs::directory_iterator(clipboard_folder()))
			names.push_back(entry.path().filename());
		EXPECT_EQ(names, std::vector<std::string>{"system"});
	}
}
