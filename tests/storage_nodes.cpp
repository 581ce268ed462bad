// Opening nodes of every kind without blocking, and following links.
#include <Entry.h>
#include <Node.h>
#include <Path.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "scratch.h"

namespace
{

// Run body in a child that an alarm ends after a few seconds, so a call
// that blocks fails the test instead of hanging it. The child's exit
// status, or 128 + the signal that ended it.
int run_in_child(const std::function<int()>& body)
{
	pid_t child = fork();
	if (child == 0) {
		alarm(5);
		_exit(body());
	}
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using Nodes = ScratchTest;

TEST_F(Nodes, FifoSocketAndDeviceOpenAtOnce)
{
	std::string fifo = path("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

	std::string socketPath = path("socket");
	int listener = listening_socket(socketPath);
	ASSERT_GE(listener, 0);

	for (const std::string& target :
	     {fifo, socketPath, std::string("/dev/null")}) {
		SCOPED_TRACE(target);
		// A FIFO with no writer must not wait for one; so the alarm.
		int result = run_in_child([&target] {
			entry_ref ref;
			if (get_ref_for_path(target.c_str(), &ref) != B_OK)
				return 2;
			BEntry entry(&ref, true);
			if (entry.InitCheck() != B_OK || entry.IsFile())
				return 3;
			BNode node(&ref);
			if (node.InitCheck() != B_OK)
				return 4;
			// Whatever the answer, asking for an attribute returns too.
			attr_info info;
			node.GetAttrInfo("BEOS:TYPE", &info);
			BNode byEntry(&entry);
			return byEntry.InitCheck() == B_OK ? 0 : 5;
		});
		EXPECT_EQ(result, 0);
	}
	close(listener);
}

TEST_F(Nodes, NodeOfALinkIsTheLinkItself)
{
	std::string file = make_file("file", "x");
	ASSERT_EQ(symlink("file", path("link").c_str()), 0);
	BNode node(path("link").c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	EXPECT_TRUE(node.IsSymLink());
	EXPECT_FALSE(node.IsFile());

	// Linux keeps no user attributes on a link: a refusal, not the target.
	// Every call on the node is the link's, none reaches the file.
	EXPECT_LT(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b", 4), 0);
	EXPECT_FALSE(file_type_of(file));
	give_file_type(file, std::string("text/f") + '\0');
	set_xattr(file, "user.x", "v");
	char value[16];
	EXPECT_LT(node.ReadAttr("x", B_RAW_TYPE, 0, value, sizeof value), 0);
	EXPECT_LT(node.ReadAttr("BEOS:TYPE", B_RAW_TYPE, 0, value, sizeof value),
	          0);
	char name[B_ATTR_NAME_LENGTH];
	EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
	EXPECT_NE(node.RemoveAttr("x"), B_OK);
	EXPECT_NE(node.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_NE(node.WriteAttr("y", B_STRING_TYPE, 0, "w", 2), 2);
	EXPECT_EQ(get_xattr(file, "user.x"), "v");
	EXPECT_EQ(get_xattr(file, "user.y"), std::nullopt);
	EXPECT_EQ(file_type_of(file), std::string("text/f") + '\0');
}

// The attributes of a FIFO are read without opening it (an open would
// wake a writer waiting for a reader), through a path, a ref or an entry.
TEST_F(Nodes, AFifosAttributesAreReadWithoutOpeningIt)
{
	ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
	int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(watch, 0);
	ASSERT_GE(inotify_add_watch(watch, path("fifo").c_str(), IN_OPEN), 0);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path("fifo").c_str(), &ref), B_OK);
	BEntry entry(&ref);
	BNode byPath(path("fifo").c_str()), byRef(&ref), byEntry(&entry);
	for (BNode* node : {&byPath, &byRef, &byEntry}) {
		ASSERT_EQ(node->InitCheck(), B_OK);
		attr_info info;
		EXPECT_EQ(node->GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
		char value[16];
		EXPECT_EQ(node->ReadAttr("x", B_RAW_TYPE, 0, value, sizeof value),
		          B_ENTRY_NOT_FOUND);
		char name[B_ATTR_NAME_LENGTH];
		EXPECT_EQ(node->GetNextAttrName(name), B_ENTRY_NOT_FOUND);
	}
	char events[4096];
	EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
	close(watch);
}

struct traverse_case {
	const char* name; // the entry the test sets, in the scratch folder
	status_t status;  // of SetTo with traverse
	bool isFile;
	bool isDirectory;
	const char* resolvedLeaf; // the leaf of the path the entry then names
};

TEST_F(Nodes, TraversalFollowsLinksToTheirEnd)
{
	make_file("file", "x");
	make_folder("folder");
	symlink("file", path("to-file").c_str());
	symlink("to-file", path("chain").c_str());
	symlink("folder", path("to-folder").c_str());
	symlink("missing", path("dangling").c_str());
	symlink("loop-b", path("loop-a").c_str());
	symlink("loop-a", path("loop-b").c_str());
	// The root folder, whose path has no folder above it.
	symlink("/", path("to-root").c_str());
	BEntry root(path("to-root").c_str(), true);
	EXPECT_EQ(root.InitCheck(), B_OK);
	EXPECT_TRUE(root.IsDirectory());
	BPath rootPath(&root);
	EXPECT_STREQ(rootPath.Path(), "/");
	// In another folder under another name.
	make_folder("sub");
	make_file("sub/inner", "x");
	symlink("sub/inner", path("to-inner").c_str());

	const traverse_case cases[] = {
	    {"file", B_OK, true, false, "file"},
	    {"to-file", B_OK, true, false, "file"},
	    {"chain", B_OK, true, false, "file"},
	    {"to-inner", B_OK, true, false, "sub/inner"},
	    {"to-folder", B_OK, false, true, "folder"},
	    {"dangling", B_ENTRY_NOT_FOUND, false, false, nullptr},
	    {"loop-a", B_LINK_LIMIT, false, false, nullptr},
	};
	for (const traverse_case& c : cases) {
		SCOPED_TRACE(c.name);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path(c.name).c_str(), &ref), B_OK);
		BEntry entry;
		EXPECT_EQ(entry.SetTo(&ref, true), c.status);
		EXPECT_EQ(entry.IsFile(), c.isFile);
		EXPECT_EQ(entry.IsDirectory(), c.isDirectory);
		EXPECT_FALSE(entry.IsSymLink());
		if (c.resolvedLeaf == nullptr)
			continue;
		BPath resolved(&entry);
		EXPECT_EQ(std::string(resolved.Path()), path(c.resolvedLeaf));
		entry_ref target;
		ASSERT_EQ(entry.GetRef(&target), B_OK);
		BPath ofRef(&target);
		EXPECT_STREQ(ofRef.Path(), path(c.resolvedLeaf).c_str());

		// Without traverse the entry is the link itself.
		BEntry link(&ref, false);
		EXPECT_EQ(link.InitCheck(), B_OK);
		EXPECT_EQ(link.IsSymLink(), std::string(c.name) != c.resolvedLeaf);
	}
}

TEST_F(Nodes, MissingEntryCanBeNamedButNotOpened)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path("nothing").c_str(), &ref), B_OK);
	BEntry entry(&ref);
	EXPECT_EQ(entry.InitCheck(), B_OK);
	EXPECT_FALSE(entry.Exists());
	EXPECT_FALSE(entry.IsFile());
	BNode node(&ref);
	EXPECT_EQ(node.InitCheck(), B_ENTRY_NOT_FOUND);

	write_file(path("nothing"), "now");
	EXPECT_TRUE(entry.Exists());
}

} // namespace
