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

const char kNoType[] = "Could not find filetype in clipboard: ";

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

	// The paste onto the target, from the record lookup on.
	std::string paste()
	{
		return after_clipboard_dump(run_addon("Quennick", {fTarget}));
	}

	std::string fTarget;
	std::string fStore; // the store as the copy left it
};

// What a paste that found the record of the copy prints from the lookup on.
const std::string kPastedReal =
    paste_takes("text/real") + paste_adds("text/real", 10) + "\n";

TEST_F(ClipboardStore, CutShortAtEveryByteFindsNoType)
{
	ASSERT_EQ(paste(), kPastedReal);
	give_type(fTarget, "text/old" + kNul);
	for (size_t size = 0; size < fStore.size(); size++) {
		write_file(store(), fStore.substr(0, size));
		EXPECT_EQ(paste(), std::string(kNoType) + "B_NAME_NOT_FOUND \n")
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
				EXPECT_EQ(trace.rfind(kNoType, 0), 0u)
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
		EXPECT_EQ(paste(), std::string(kNoType) + "B_NAME_NOT_FOUND \n");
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
	EXPECT_EQ(run_addon("Quennick", {fTarget}),
	          kPasteStarts + "Could not lock clipboard.\n\n");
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
	EXPECT_EQ(pasted.status, 0);
	EXPECT_EQ(pasted.err, "");
	EXPECT_EQ(after_clipboard_dump(pasted.out),
	          std::string(kNoType) + "B_NAME_NOT_FOUND \n");
	EXPECT_EQ(type_of(target), "text/old" + kNul);
}

} // namespace
