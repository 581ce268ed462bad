// What the one table from errno values to platform statuses is for: a call
// of the layer that fails for real reports the platform's status for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>
#include <fs_attr.h>

#include <filesystem>
#include <functional>

#include "process.h"
#include "scratch.h"

namespace
{

namespace fs = std::filesystem;

class ErrnoStatus : public ScratchTest
{
};

struct failing_call {
	const char* what;
	// Run in root(), which holds the plain file "file", the folder "folder"
	// with a file inside, and the link "loop" that leads to itself.
	std::function<status_t()> call;
	status_t status;
};

const failing_call kCalls[] = {
    {"a missing entry (ENOENT)", [] { return BNode("missing").InitCheck(); },
     B_ENTRY_NOT_FOUND},
    {"a path through a plain file (ENOTDIR)",
     [] { return BNode("file/inside").InitCheck(); }, B_NOT_A_DIRECTORY},
    {"a name longer than the file system takes (ENAMETOOLONG)",
     [] { return BNode(std::string(300, 'n').c_str()).InitCheck(); },
     B_NAME_TOO_LONG},
    {"a link that leads to itself (ELOOP)",
     [] { return BDirectory("loop").InitCheck(); }, B_LINK_LIMIT},
    {"a missing attribute (ENODATA)",
     [] {
	     attr_info info;
	     return BNode("file").GetAttrInfo("nothing", &info);
     },
     B_ENTRY_NOT_FOUND},
    {"a folder made where one is (EEXIST)",
     [] {
	     BDirectory here(".");
	     BDirectory made;
	     return here.CreateDirectory("folder", &made);
     },
     B_FILE_EXISTS},
    {"a folder moved over one that holds a file (ENOTEMPTY)",
     [] {
	     BEntry moving("moving");
	     BDirectory holder("holder");
	     return moving.MoveTo(&holder, NULL, true);
     },
     B_DIRECTORY_NOT_EMPTY},
};

TEST_F(ErrnoStatus, RealFailuresReportThePlatformStatus)
{
	make_file("file");
	make_folder("folder");
	make_file("folder/inside");
	make_folder("moving");
	make_folder("holder");
	make_folder("holder/moving");
	make_file("holder/moving/inside");
	fs::create_symlink("loop", path("loop"));
	std::string before = fs::current_path();
	ASSERT_EQ(chdir(root().c_str()), 0);
	for (const failing_call& c : kCalls)
		EXPECT_EQ(c.call(), c.status) << c.what;
	ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(ErrnoStatus, WriteToAnImmutableFileIsNotAllowed)
{
	std::string file = make_file("file");
	process_result made = run_process({"/usr/bin/chattr", "+i", file});
	if (made.status != 0)
		GTEST_SKIP() << "chattr +i needs root: " << made.err;
	BNode node(file.c_str());
	ssize_t written =
	    node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/plain", 11);
	run_process({"/usr/bin/chattr", "-i", file});
	EXPECT_EQ(written, B_NOT_ALLOWED);
}

} // namespace
