// The three add-ons when the clipboard refuses them: a lock that cannot be
// taken, a commit that fails. Nothing on the clipboard means nothing is
// taken from the files, and nothing read means nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "addons_support.h"

namespace
{

namespace fs = std::filesystem;

class ClipboardRefused : public AddonTest
{
protected:
	// a and b with types; the capture reads a's.
	void SetUp() override
	{
		AddonTest::SetUp();
		make_typed({"a", "b"});
	}

	void expect_types_kept()
	{
		EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
		EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
	}
};

struct capture_case {
	const char* addon;
	std::string locked_out; // trace after a refused lock
	std::string commit_out; // trace after a failed commit
};

void PrintTo(const capture_case& c, std::ostream* os)
{
	*os << c.addon;
}

const capture_case kCaptures[] = {
    {"Lodestrel", kCopyReadOfA + "Could not lock clipboard.\n\n",
     kCopyReadOfA + "be_clipboard->Commit(): B_NOT_ALLOWED \n\n"},
    {"Harrowin", kCutReadOfA + "Could not lock clipboard.\n\n",
     kCutReadOfA + "be_clipboard->Commit(): B_NOT_ALLOWED \n\n"},
};

class CaptureRefused : public ClipboardRefused,
                       public testing::WithParamInterface<capture_case>
{
};

TEST_P(CaptureRefused, LockRefusedLeavesClipboardAndFiles)
{
	block_clipboard();
	EXPECT_EQ(run_addon(GetParam().addon, {path("a"), path("b")}),
	          GetParam().locked_out);
	expect_types_kept();
	// Nothing was stored where the clipboard would be.
	EXPECT_EQ(read_file(clipboard_folder()), "not a folder");
}

TEST_P(CaptureRefused, CommitFailedLeavesClipboardAndFiles)
{
	ASSERT_EQ(run_tracker({"clipboard", "text", "before"}).status, 0);
	std::string before = clipboard_dump();
	freeze_clipboard();
	EXPECT_EQ(run_addon(GetParam().addon, {path("a"), path("b")}),
	          GetParam().commit_out);
	thaw_clipboard();
	expect_types_kept();
	EXPECT_EQ(clipboard_dump(), before);
}

INSTANTIATE_TEST_SUITE_P(Addon, CaptureRefused, testing::ValuesIn(kCaptures),
                         [](const testing::TestParamInfo<capture_case>& info) {
	                         return std::string(info.param.addon);
                         });

TEST_F(ClipboardRefused, PasteWithLockRefusedWritesNothing)
{
	block_clipboard();
	EXPECT_EQ(run_addon("Quennick", {path("a"), path("b")}),
	          kPasteStarts + "Could not lock clipboard.\n\n");
	expect_types_kept();
}

} // namespace
