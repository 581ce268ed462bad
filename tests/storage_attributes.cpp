// Attributes in real extended attributes, read back by the layer and by
// getfattr, on ext4, on a file system without user xattrs, and on an
// immutable file.
#include <Entry.h>
#include <Node.h>
#include <StorageDefs.h>
#include <TypeConstants.h>
#include <fs_attr.h>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"
#include "storage_support.h"

namespace
{

class Attributes : public ScratchTest
{
protected:
	void SetUp() override
	{
		ScratchTest::SetUp();
		fFile = make_file("file", "content");
		ASSERT_EQ(fNode.SetTo(fFile.c_str()), B_OK);
	}

	// The value as getfattr, a second reader, shows it.
	std::string getfattr_value(const std::string& name)
	{
		process_result result =
		    run_process({"/usr/bin/getfattr", "--only-values", "-n",
		                 "user." + name, fFile});
		EXPECT_EQ(result.status, 0) << result.err;
		return result.out;
	}

	std::string fFile;
	BNode fNode;
};

TEST_F(Attributes, WrittenBytesAreStoredExactly)
{
	const std::string cases[] = {
	    std::string("text/plain\0", 11),
	    "application/x-no-nul",
	    "",
	    std::string(300, 'a') + std::string("\0z", 2),
	};
	for (const std::string& value : cases) {
		SCOPED_TRACE("value of " + std::to_string(value.size()) + " bytes");
		ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, value.data(),
		                          value.size()),
		          (ssize_t)value.size());
		EXPECT_EQ(getfattr_value("BEOS:TYPE"), value);
		EXPECT_EQ(get_xattr(fFile, "user.BEOS:TYPE"), value);

		attr_info info;
		ASSERT_EQ(fNode.GetAttrInfo("BEOS:TYPE", &info), B_OK);
		EXPECT_EQ(info.size, (off_t)value.size());
		EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);

		// The add-ons read at most 256 bytes: a longer value gives its start.
		char buffer[256];
		ssize_t read = fNode.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer,
		                              sizeof buffer);
		ASSERT_GE(read, 0);
		EXPECT_EQ(std::string(buffer, read), value.substr(0, 256));
	}
}

TEST_F(Attributes, TypeCodeSurvivesAndForeignValuesAreRaw)
{
	ASSERT_EQ(fNode.WriteAttr("ICON", 'MICN', 0, "abcd", 4), 4);
	ASSERT_EQ(fNode.WriteAttr("ICON", B_MIME_STRING_TYPE, 0, "efg", 3), 3);
	set_xattr(fFile, "user.comment", "written by another program");

	BNode reopened(fFile.c_str());
	attr_info info;
	ASSERT_EQ(reopened.GetAttrInfo("ICON", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_MIME_STRING_TYPE);
	EXPECT_EQ(info.size, 3);
	ASSERT_EQ(reopened.GetAttrInfo("comment", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_RAW_TYPE);
	EXPECT_EQ(info.size, 26);

	// Read whatever code the attribute carries.
	char buffer[64];
	ssize_t read =
	    reopened.ReadAttr("comment", B_STRING_TYPE, 0, buffer, sizeof buffer);
	EXPECT_EQ(std::string(buffer, read > 0 ? read : 0),
	          "written by another program");

	// The kept codes are not names of their own.
	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (reopened.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ(names, (std::set<std::string>{"ICON", "comment"}));
}

// The code is inferred from the bytes (a trailing NUL: a string, else raw
// data) and kept beside them only when it differs; getfattr shows the
// bytes exactly either way, and a paste writes nothing but the type and
// its mirror.
TEST_F(Attributes, CodeIsKeptOnlyWhereItIsNotInferred)
{
	const struct {
		const char* name;
		type_code type;
		std::string value;
		bool kept; // whether a code of its own sits beside the bytes
	} cases[] = {
	    {"text", B_STRING_TYPE, std::string("text/plain\0", 11), false},
	    {"raw", B_RAW_TYPE, "bytes", false},
	    {"empty", B_RAW_TYPE, "", false},
	    {"unterminated", B_STRING_TYPE, "no nul", true},
	    {"mime", B_MIME_STRING_TYPE, std::string("a/b\0", 4), true},
	    {"nul-raw", B_RAW_TYPE, std::string("x\0", 2), true},
	    {"icon", 'MICN', "\x01\x02", true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_EQ(
		    fNode.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
		    (ssize_t)c.value.size());
		EXPECT_EQ(getfattr_value(c.name), c.value);
		EXPECT_EQ(
		    get_xattr(fFile, std::string("user.be.type.") + c.name).has_value(),
		    c.kept);
		BNode reopened(fFile.c_str());
		attr_info info;
		ASSERT_EQ(reopened.GetAttrInfo(c.name, &info), B_OK);
		EXPECT_EQ(info.type, (uint32)c.type);
		EXPECT_EQ(info.size, (off_t)c.value.size());
	}

	std::string paste = make_file("pasted", "");
	BNode pasted(paste.c_str());
	ASSERT_EQ(pasted.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/x\0", 7),
	          7);
	process_result listed =
	    run_process({"/usr/bin/getfattr", "--absolute-names", "-d", "-m", "-",
	                 "-e", "hex", paste});
	EXPECT_EQ(listed.out, "# file: " + paste +
	                          "\nuser.BEOS:TYPE=0x746578742f7800\n"
	                          "user.mime_type=0x746578742f78\n\n");
}

// A kept code belongs to the bytes it was written with: bytes that another
// program put there later read with the code they imply. Codes that the
// earlier version kept (four bytes, for every attribute) still read, and a
// new write takes them away.
TEST_F(Attributes, KeptCodesBelongToTheirBytesAndOldOnesStillRead)
{
	ASSERT_EQ(fNode.WriteAttr("ICON", 'MICN', 0, "abcd", 4), 4);
	set_xattr(fFile, "user.ICON", "replaced by another program");
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("ICON", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_RAW_TYPE);

	// As the earlier version left a paste and an attribute of its own.
	set_xattr(fFile, "user.BEOS:TYPE", std::string("text/old\0", 9));
	set_xattr(fFile, "user.be.type.BEOS:TYPE", "RTSC");
	set_xattr(fFile, "user.mime_type", "text/old");
	set_xattr(fFile, "user.old", "data");
	set_xattr(fFile, "user.be.type.old", "NCIM");
	BNode old(fFile.c_str());
	ASSERT_EQ(old.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);
	EXPECT_EQ(info.size, 9);
	ASSERT_EQ(old.GetAttrInfo("old", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)'MICN');
	char buffer[16];
	ssize_t read = old.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 16);
	EXPECT_EQ(std::string(buffer, read > 0 ? read : 0),
	          std::string("text/old\0", 9));

	ASSERT_EQ(old.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b\0", 4), 4);
	EXPECT_FALSE(get_xattr(fFile, "user.be.type.BEOS:TYPE"));
	EXPECT_EQ(get_xattr(fFile, "user.mime_type"), "a/b");
	ASSERT_EQ(old.WriteAttr("old", B_RAW_TYPE, 0, "new", 3), 3);
	EXPECT_FALSE(get_xattr(fFile, "user.be.type.old"));
	ASSERT_EQ(old.GetAttrInfo("old", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_RAW_TYPE);
}

// A paste or a cut killed between two of its writes to a file (a real
// SIGKILL, delivered by strace at the chosen call) leaves a type and a
// mirror that agree, or only one of them: never the old type on one side
// and the new one on the other.
TEST_F(Attributes, KilledBetweenTwoWritesLeavesNoTypeThatDisagrees)
{
	if (access("/usr/bin/strace", X_OK) != 0)
		GTEST_SKIP() << "strace is not installed";
	const std::string oldType("text/old\0", 9);
	std::string seed = make_file("seed", "");
	set_xattr(seed, "user.BEOS:TYPE", std::string("text/new\0", 9));
	ASSERT_EQ(run_tracker({"run", bin_path("Lodestrel"), seed}).status, 0);

	const struct {
		const char* addon;
		const char* call;
		int when;
		bool typed; // the file has the old type and its mirror before
	} cases[] = {
	    {"Quennick", "lsetxattr", 1, false},
	    {"Quennick", "lsetxattr", 2, false},
	    {"Quennick", "lsetxattr", 1, true},
	    {"Quennick", "lsetxattr", 2, true},
	    {"Quennick", "lsetxattr", 3, true},
	    {"Quennick", "lsetxattr", 4, true},
	    {"Quennick", "lremovexattr", 1, true},
	    {"Quennick", "lremovexattr", 2, true},
	    {"Harrowin", "lremovexattr", 1, true},
	    {"Harrowin", "lremovexattr", 2, true},
	};
	int index = 0;
	for (const auto& c : cases) {
		std::string label = std::string(c.addon) + " killed at " + c.call +
		                    " " + std::to_string(c.when) +
		                    (c.typed ? ", typed before" : "");
		SCOPED_TRACE(label);
		std::string file = make_file("killed" + std::to_string(index++), "");
		if (c.typed) {
			set_xattr(file, "user.BEOS:TYPE", oldType);
			set_xattr(file, "user.mime_type", "text/old");
		}
		// Harrowin reads the clipboard's seed first and writes nothing
		// there: only the file's calls are counted.
		std::vector<std::string> args = {
		    "/usr/bin/strace",
		    "-f",
		    "-qq",
		    "-o",
		    "/dev/null",
		    "-e",
		    std::string("trace=") + c.call,
		    "-e",
		    std::string("inject=") + c.call +
		        ":signal=KILL:when=" + std::to_string(c.when),
		    bin_path("tracker"),
		    "run",
		    bin_path(c.addon),
		    file};
		run_process(args);

		std::optional<std::string> type = get_xattr(file, "user.BEOS:TYPE");
		std::optional<std::string> mirror = get_xattr(file, "user.mime_type");
		if (type && mirror) {
			EXPECT_EQ(type->substr(0, type->find('\0')), *mirror);
		}
		// What a reader of the layer takes as the file's type.
		process_result read = run_tracker({"attr", "get", file, "BEOS:TYPE"});
		std::string seen = read.out.substr(0, read.out.find('\0'));
		EXPECT_TRUE(seen.empty() || seen == "text/old" || seen == "text/new")
		    << seen;
		if (mirror) {
			EXPECT_EQ(seen, *mirror);
		}
	}
}

TEST_F(Attributes, OffsetsReadAndWriteInsideTheValue)
{
	ASSERT_EQ(fNode.WriteAttr("note", B_RAW_TYPE, 0, "0123456789", 10), 10);
	ASSERT_EQ(fNode.WriteAttr("note", B_RAW_TYPE, 8, "abcd", 4), 4);
	EXPECT_EQ(get_xattr(fFile, "user.note"), "01234567abcd");

	char buffer[8];
	EXPECT_EQ(fNode.ReadAttr("note", B_RAW_TYPE, 10, buffer, sizeof buffer), 2);
	EXPECT_EQ(std::string(buffer, 2), "cd");
	EXPECT_EQ(fNode.ReadAttr("note", B_RAW_TYPE, 12, buffer, sizeof buffer), 0);
	EXPECT_EQ(fNode.ReadAttr("note", B_RAW_TYPE, 0, buffer, 0), 0);
}

TEST_F(Attributes, MissingAttributeIsEntryNotFound)
{
	attr_info info;
	char buffer[256];
	EXPECT_EQ(fNode.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 256),
	          B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 0),
	          B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
}

TEST_F(Attributes, RemoveTakesTheValueAndItsCodeCountsNoMore)
{
	// A code the bytes do not imply, so that it is kept beside them.
	ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "a/b", 4), 4);
	ASSERT_TRUE(get_xattr(fFile, "user.be.type.BEOS:TYPE"));
	ASSERT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_FALSE(get_xattr(fFile, "user.BEOS:TYPE"));
	attr_info info;
	EXPECT_EQ(fNode.GetAttrInfo("BEOS:TYPE", &info), B_ENTRY_NOT_FOUND);
	// The code stays, bound to the bytes it came with: other bytes that
	// another program writes later read with the code they imply.
	set_xattr(fFile, "user.BEOS:TYPE", std::string("c/d\0", 4));
	ASSERT_EQ(fNode.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);
	ASSERT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_OK);

	// A code of an earlier version, bound to no bytes, is cleared by the
	// removal that finds no value, and a value written later by another
	// program reads as raw.
	set_xattr(fFile, "user.be.type.BEOS:TYPE", "RTSC");
	EXPECT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(get_xattr(fFile, "user.be.type.BEOS:TYPE"));
	set_xattr(fFile, "user.BEOS:TYPE", "x");
	ASSERT_EQ(fNode.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_RAW_TYPE);
}

TEST_F(Attributes, BadNamesAndUnsetNodesAreRefused)
{
	std::string longName(251, 'n');
	EXPECT_EQ(fNode.WriteAttr(longName.c_str(), B_RAW_TYPE, 0, "x", 1),
	          B_NAME_TOO_LONG);
	EXPECT_EQ(fNode.WriteAttr(nullptr, B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(fNode.WriteAttr("", B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(fNode.WriteAttr("x", B_RAW_TYPE, -1, "x", 1), B_BAD_VALUE);

	BNode unset;
	char buffer[4];
	attr_info info;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.WriteAttr("x", B_RAW_TYPE, 0, "x", 1), B_NO_INIT);
	EXPECT_EQ(unset.ReadAttr("x", B_RAW_TYPE, 0, buffer, 4), B_NO_INIT);
	EXPECT_EQ(unset.GetAttrInfo("x", &info), B_NO_INIT);
	EXPECT_EQ(unset.RemoveAttr("x"), B_NO_INIT);
}

TEST_F(Attributes, ImmutableFileRefusesChanges)
{
	ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b", 4), 4);
	process_result chattr = run_process({"/usr/bin/chattr", "+i", fFile});
	if (chattr.status != 0)
		GTEST_SKIP() << "chattr +i not possible here: " << chattr.err;

	BNode node(fFile.c_str());
	EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "c/d", 4),
	          B_NOT_ALLOWED);
	EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_NOT_ALLOWED);
	EXPECT_EQ(get_xattr(fFile, "user.BEOS:TYPE"), std::string("a/b\0", 4));
	run_process({"/usr/bin/chattr", "-i", fFile});
}

// WriteAttr's result in a child running as the unprivileged user nobody.
ssize_t write_as_nobody(const std::string& file)
{
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return B_ERROR;
	pid_t child = fork();
	if (child == 0) {
		close(pipeEnds[0]);
		ssize_t result = B_ERROR;
		if (setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
		    setresuid(65534, 65534, 65534) == 0) {
			BNode node(file.c_str());
			result =
			    node.InitCheck() != B_OK
			        ? node.InitCheck()
			        : node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b", 4);
		}
		if (write(pipeEnds[1], &result, sizeof result) != sizeof result)
			_exit(1);
		_exit(0);
	}
	close(pipeEnds[1]);
	ssize_t result = B_ERROR;
	if (read(pipeEnds[0], &result, sizeof result) != sizeof result)
		result = B_ERROR;
	close(pipeEnds[0]);
	waitpid(child, nullptr, 0);
	return result;
}

TEST_F(Attributes, RightsOfTheUserDecide)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to act as another user";
	// The owner may set attributes of a file they may write but not read:
	// the node opens all the same.
	std::string own = make_file("own-write-only", "x");
	ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
	ASSERT_EQ(chmod(own.c_str(), 0200), 0);
	EXPECT_EQ(write_as_nobody(own), 4);
	EXPECT_EQ(get_xattr(own, "user.BEOS:TYPE"), std::string("a/b\0", 4));

	// Another user's file that nobody may only read.
	std::string foreign = make_file("foreign", "x");
	ASSERT_EQ(chmod(foreign.c_str(), 0644), 0);
	EXPECT_EQ(write_as_nobody(foreign), B_PERMISSION_DENIED);
	EXPECT_FALSE(get_xattr(foreign, "user.BEOS:TYPE"));
}

TEST_F(Attributes, FileSystemWithoutUserAttributesIsNotSupported)
{
	std::string folder = make_folder("ramfs");
	ScratchMount mount("ramfs", folder);
	if (!mount.failure().empty())
		GTEST_SKIP() << mount.failure();
	std::string file = folder + "/file";
	write_file(file, "x");

	BNode node(file.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	char buffer[256];
	attr_info info;
	EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b", 4),
	          B_NOT_SUPPORTED);
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 256),
	          B_NOT_SUPPORTED);
	EXPECT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_NOT_SUPPORTED);
	EXPECT_EQ(node.RemoveAttr("BEOS:TYPE"), B_NOT_SUPPORTED);
}

TEST_F(Attributes, OpenedThroughARefOfItsFolder)
{
	// The add-ons reach files through refs; the folder handle is what the
	// calls go through.
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(fFile.c_str(), &ref), B_OK);
	BEntry entry(&ref, true);
	BNode node(&entry);
	ASSERT_EQ(node.InitCheck(), B_OK);
	ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/x\0", 7), 7);
	EXPECT_EQ(getfattr_value("BEOS:TYPE"), std::string("text/x\0", 7));
}

} // namespace
