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

const copy_case kCopyCases[] = {
    {"type with its NUL", "text/plain" + kNul, R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/plain
read_bytes: 11
buffer length: 10
read_type() succesfull. :)

)",
     "text/plain"},
    {"type without its NUL", "text/plain", R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/plain
read_bytes: 10
buffer length: 10
read_type() succesfull. :)

)",
     "text/plain"},
    {"bytes after the first NUL", "text/plain" + kNul + "tail" + kNul, R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/plain
read_bytes: 16
buffer length: 10
read_type() succesfull. :)

)",
     "text/plain"},
    {"empty text", kNul, R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : 
read_bytes: 1
buffer length: 0
read_type() succesfull. :)

)",
     ""},
    {"per cent sign and backslash", R"(text/%s%n%d\x\)" + kNul, R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/%s%n%d\x\
read_bytes: 15
buffer length: 14
read_type() succesfull. :)

)",
     R"(text/%s%n%d\x\)"},
    {"longer than 256 bytes without a NUL", std::string(300, 't'), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : )" + k256 + R"(
read_bytes: 256
buffer length: 256
read_type() succesfull. :)

)",
     k256},
    {"attribute missing", std::nullopt, R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND 
Couldn't find TYPE-attribute of that file.
read_type() failed: B_ERROR 
)",
     std::nullopt},
    {"attribute of zero bytes", "", R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
read_type() failed: B_ERROR 
)",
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
	EXPECT_EQ(run_addon("Lodestrel", {"/proc/version"}), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : Darn.. Somethings wrong the TYPE-attribute of that file.
read_type() failed: B_ERROR 
)");
}

TEST_F(Copy, SelectionWithoutRefsReadsTheFolderItself)
{
	std::string folder = make_folder("folder");
	give_type(folder, "application/x-vnd.Be-directory" + kNul);
	EXPECT_EQ(run_addon("Lodestrel", {}, folder), R"(
Lodestrel -- process_refs()
msg->FindRef()B_NAME_NOT_FOUND 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : application/x-vnd.Be-directory
read_bytes: 31
buffer length: 30
read_type() succesfull. :)

)");
	EXPECT_EQ(clipboard_record(), "application/x-vnd.Be-directory");
}

TEST_F(Copy, OnlyTheFirstOfSeveralEntriesCounts)
{
	std::string a = make_file("a"), b = make_file("b"), c = make_file("c");
	give_type(a, "text/a" + kNul);
	give_type(b, "text/bbbbbbbb" + kNul);
	// c has no type: later entries are never looked at.
	EXPECT_EQ(run_addon("Lodestrel", {a, b, c}), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() succesfull. :)

)");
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
	EXPECT_EQ(run_addon("Lodestrel", {folder, file}), R"(
Lodestrel -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/folder
read_bytes: 12
buffer length: 11
read_type() succesfull. :)

)");
	EXPECT_EQ(clipboard_record(), "text/folder");
}

} // namespace
