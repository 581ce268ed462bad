// The copy add-on, Lodestrel, through `tracker run` on real files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "addons_support.h"

namespace
{

class Copy : public AddonTest
{
};

struct copy_case {
	const char* name;
	std::optional<std::string> attribute; // the file's type bytes, or none
	std::string trace;
	std::optional<std::string> record; // on the clipboard, or untouched
};

void PrintTo(const copy_case& c, std::ostream* os)
{
	*os << c.name;
}

const std::string k256(256, 't');

// The trace of a copy that reads type, read_bytes long with length kept.
std::string copied(const std::string& type, int read_bytes, int length)
{
	return kCopyOpens + read_of(type, read_bytes, length) + kCopyReadDone +
	       "\n";
}

const copy_case kCopyCases[] = {
    {"type with its NUL", "text/plain" + kNul, copied("text/plain", 11, 10),
     "text/plain"},
    {"type without its NUL", "text/plain", copied("text/plain", 10, 10),
     "text/plain"},
    {"bytes after the first NUL", "text/plain" + kNul + "tail" + kNul,
     copied("text/plain", 16, 10), "text/plain"},
    {"empty text", kNul, copied("", 1, 0), ""},
    {"per cent sign and backslash", R"(text/%s%n%d\x\)" + kNul,
     copied(R"(text/%s%n%d\x\)", 15, 14), R"(text/%s%n%d\x\)"},
    {"longer than 256 bytes without a NUL", std::string(300, 't'),
     copied(k256, 256, 256), k256},
    {"attribute missing", std::nullopt, kCopyOpens + kNoTypeFound,
     std::nullopt},
    {"attribute of zero bytes", "",
     kCopyOpens + "read_type() : file_node.GetAttrInfo : B_OK \n"
                  "read_type() failed: B_ERROR \n",
     std::nullopt},
};

class CopyCases : public Copy, public testing::WithParamInterface<copy_case>
{
};

TEST_P(CopyCases, TraceAndClipboard)
{
	const copy_case& c = GetParam();
	std::string file = make_file("file");
	if (c.attribute)
		give_type(file, *c.attribute);
	ASSERT_EQ(run_tracker({"clipboard", "text", "before"}).status, 0);
	std::string before = clipboard_dump();

	EXPECT_EQ(run_addon("Lodestrel", {file}), c.trace);

	// A second process sees the record alone, or the clipboard as it was.
	EXPECT_EQ(clipboard_record(), c.record);
	std::string after = clipboard_dump();
	if (c.record)
		EXPECT_EQ(after.find("before"), std::string::npos) << after;
	else
		EXPECT_EQ(after, before);
	// The copy never changes the file.
	EXPECT_EQ(type_of(file), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Attribute, CopyCases, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<copy_case>& info) {
	                         std::string name;
	                         for (const char* p = info.param.name; *p != '\0';
	                              p++)
		                         name += isalnum((unsigned char)*p) ? *p : '_';
	                         return name;
                         });

TEST_F(Copy, ProbeThatFailsWithANamedCode)
{
	// The selected entry does not exist (its folder does): the node cannot
	// be set, and the probe finds it unset.
	EXPECT_EQ(run_addon("Lodestrel", {path("gone")}), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_ENTRY_NOT_FOUND 
read_type() : file_node.GetAttrInfo : B_NO_INIT 
Darn.. Somethings wrong the TYPE-attribute of that file.
read_type() failed: B_ERROR 
)");
}

TEST_F(Copy, ProbeThatFailsWithAnUnnamedCodeLeavesTheLineOpen)
{
	// procfs keeps no user attributes: the probe fails with a code that has
	// no name, so the next text joins its line.
	EXPECT_EQ(run_addon("Lodestrel", {"/proc/version"}),
	          kCopyOpens + kProbeFailsUnnamed);
}

TEST_F(Copy, SelectionWithoutRefsReadsTheFolderItself)
{
	std::string folder = make_folder("folder");
	give_type(folder, "application/x-vnd.Be-directory" + kNul);
	EXPECT_EQ(run_addon("Lodestrel", {}, folder),
	          "\nLodestrel -- process_refs()\n"
	          "msg->FindRef()B_NAME_NOT_FOUND \n"
	          "file_entry.SetTo()B_OK \n"
	          "file_node.SetTo()B_OK \n" +
	              read_of("application/x-vnd.Be-directory", 31, 30) +
	              kCopyReadDone + "\n");
	EXPECT_EQ(clipboard_record(), "application/x-vnd.Be-directory");
}

TEST_F(Copy, OnlyTheFirstOfSeveralEntriesCounts)
{
	std::string a = make_file("a"), b = make_file("b"), c = make_file("c");
	give_type(a, "text/a" + kNul);
	give_type(b, "text/bbbbbbbb" + kNul);
	// c has no type: later entries are never looked at.
	EXPECT_EQ(run_addon("Lodestrel", {a, b, c}), kCopyReadOfA + "\n");
	EXPECT_EQ(clipboard_record(), "text/a");
	EXPECT_EQ(type_of(a), "text/a" + kNul);
	EXPECT_EQ(type_of(b), "text/bbbbbbbb" + kNul);
}

TEST_F(Copy, FolderAsFirstEntryIsReadLikeAFile)
{
	std::string folder = make_folder("folder");
	std::string file = make_file("file");
	give_type(folder, "text/folder" + kNul);
	give_type(file, "text/file" + kNul);
	EXPECT_EQ(run_addon("Lodestrel", {folder, file}),
	          copied("text/folder", 12, 11));
	EXPECT_EQ(clipboard_record(), "text/folder");
}

} // namespace
