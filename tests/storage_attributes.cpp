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
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/xattr.h>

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

	// The type as getfattr, a second reader, shows it: the text of
	// user.mime_type and its NUL, else user.BEOS:TYPE.
	std::string getfattr_type()
	{
		process_result text = run_process({"/usr/bin/getfattr", "--only-values",
		                                   "-n", "user.mime_type", fFile});
		if (text.status == 0)
			return text.out + '\0';
		process_result raw = run_process({"/usr/bin/getfattr", "--only-values",
		                                  "-n", "user.BEOS:TYPE", fFile});
		EXPECT_EQ(raw.status, 0) << raw.err;
		return raw.out;
	}

	std::string fFile;
	BNode fNode;
};

TEST_F(Attributes, WrittenBytesAreStoredExactly)
{
	const struct {
		std::string value;
		type_code code; // what the bytes say
	} cases[] = {
	    {std::string("text/plain\0", 11), B_STRING_TYPE},
	    {"application/x-no-nul", B_RAW_TYPE},
	    {"", B_RAW_TYPE},
	    {std::string(300, 'a') + std::string("\0z", 2), B_RAW_TYPE},
	};
	for (const auto& c : cases) {
		const std::string& value = c.value;
		SCOPED_TRACE("value of " + std::to_string(value.size()) + " bytes");
		ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, value.data(),
		                          value.size()),
		          (ssize_t)value.size());
		EXPECT_EQ(getfattr_type(), value);
		EXPECT_EQ(file_type_of(fFile), value);

		attr_info info;
		ASSERT_EQ(fNode.GetAttrInfo("BEOS:TYPE", &info), B_OK);
		EXPECT_EQ(info.size, (off_t)value.size());
		EXPECT_EQ(info.type, (uint32)c.code);

		// The add-ons read at most 256 bytes: a longer value gives its start.
		char buffer[256];
		ssize_t read = fNode.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer,
		                              sizeof buffer);
		ASSERT_GE(read, 0);
		EXPECT_EQ(std::string(buffer, read), value.substr(0, 256));
	}
}

// A code is what the bytes say (a trailing NUL: a string, else raw data),
// whatever code they were written with: nothing is kept beside them, so
// getfattr shows each attribute as exactly one xattr of its bytes, and a
// paste writes nothing but the type.
TEST_F(Attributes, CodesAreWhatTheBytesSay)
{
	const struct {
		const char* name;
		type_code written;
		std::string value;
		type_code read;
	} cases[] = {
	    {"text", B_STRING_TYPE, std::string("text/plain\0", 11), B_STRING_TYPE},
	    {"raw", B_RAW_TYPE, "bytes", B_RAW_TYPE},
	    {"empty", B_RAW_TYPE, "", B_RAW_TYPE},
	    {"unterminated", B_STRING_TYPE, "no nul", B_RAW_TYPE},
	    {"mime", B_MIME_STRING_TYPE, std::string("a/b\0", 4), B_STRING_TYPE},
	    {"icon", 'MICN', "\x01\x02", B_RAW_TYPE},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::string file = make_file(std::string("coded-") + c.name, "");
		BNode node(file.c_str());
		ASSERT_EQ(node.WriteAttr(c.name, c.written, 0, c.value.data(),
		                         c.value.size()),
		          (ssize_t)c.value.size());
		process_result listed =
		    run_process({"/usr/bin/getfattr", "--absolute-names", "-d", "-m",
		                 "-", "-e", "text", file});
		EXPECT_EQ(listed.out.find("user.be.type."), std::string::npos)
		    << listed.out;
		EXPECT_EQ(get_xattr(file, std::string("user.") + c.name), c.value);
		BNode reopened(file.c_str());
		attr_info info;
		ASSERT_EQ(reopened.GetAttrInfo(c.name, &info), B_OK);
		EXPECT_EQ(info.type, (uint32)c.read);
		EXPECT_EQ(info.size, (off_t)c.value.size());
	}

	std::string paste = make_file("pasted", "");
	BNode pasted(paste.c_str());
	ASSERT_EQ(pasted.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/x\0", 7),
	          7);
	process_result listed =
	    run_process({"/usr/bin/getfattr", "--absolute-names", "-d", "-m", "-",
	                 "-e", "hex", paste});
	EXPECT_EQ(listed.out,
	          "# file: " + paste + "\nuser.mime_type=0x746578742f78\n\n");
}

// No name of the user's namespace is the layer's own: "be.type." names are
// attributes like any other, a removal takes nothing but its own xattr,
// and every name the kernel takes (up to 250 bytes after "user.") is
// written, read, listed and removed.
TEST_F(Attributes, EveryNameIsTheUsersOwn)
{
	const std::string longest(250, 'n');
	for (const std::string& name :
	     {std::string("be.type.foo"), std::string("be.type.BEOS:TYPE"),
	      std::string(243, 'm'), longest}) {
		SCOPED_TRACE(name.substr(0, 20) + " (" + std::to_string(name.size()) +
		             " bytes)");
		std::string file = make_file("named", "");
		BNode node(file.c_str());
		ASSERT_EQ(node.WriteAttr(name.c_str(), B_RAW_TYPE, 0, "x", 1), 1);
		EXPECT_EQ(get_xattr(file, "user." + name), "x");
		char buffer[4];
		EXPECT_EQ(node.ReadAttr(name.c_str(), B_RAW_TYPE, 0, buffer, 4), 1);
		attr_info info;
		EXPECT_EQ(node.GetAttrInfo(name.c_str(), &info), B_OK);
		char listed[B_ATTR_NAME_LENGTH];
		ASSERT_EQ(node.GetNextAttrName(listed), B_OK);
		EXPECT_EQ(listed, name);
		EXPECT_EQ(node.GetNextAttrName(listed), B_ENTRY_NOT_FOUND);
		// A name it would once have coded for is missing, and takes nothing.
		std::string coded =
		    name.substr(0, 8) == "be.type." ? name.substr(8) : "other";
		EXPECT_EQ(node.RemoveAttr(coded.c_str()), B_ENTRY_NOT_FOUND);
		EXPECT_EQ(get_xattr(file, "user." + name), "x");
		EXPECT_EQ(node.RemoveAttr(name.c_str()), B_OK);
		EXPECT_FALSE(get_xattr(file, "user." + name));
		EXPECT_EQ(node.RemoveAttr(name.c_str()), B_ENTRY_NOT_FOUND);
		unlink(file.c_str());
	}
	EXPECT_EQ(fNode.WriteAttr((longest + "n").c_str(), B_RAW_TYPE, 0, "x", 1),
	          B_NAME_TOO_LONG);
}

// A type written by 0.0.1 (its bytes, its mirror, and a four-byte code
// MIMS in "user.be.type.BEOS:TYPE") reads as its bytes; after a removal and
// a new paste the new string reads as a string: the old code never
// attaches to new bytes. It is an attribute of its own now, left to the
// user.
TEST_F(Attributes, ALegacyCodeNeverAttachesToNewBytes)
{
	set_xattr(fFile, "user.BEOS:TYPE", std::string("text/old\0", 9));
	set_xattr(fFile, "user.be.type.BEOS:TYPE", "SMIM");
	set_xattr(fFile, "user.mime_type", "text/old");
	BNode old(fFile.c_str());
	char buffer[16];
	ssize_t read = old.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, buffer, 16);
	EXPECT_EQ(std::string(buffer, read > 0 ? read : 0),
	          std::string("text/old\0", 9));

	ASSERT_EQ(old.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_FALSE(get_xattr(fFile, "user.BEOS:TYPE"));
	EXPECT_FALSE(get_xattr(fFile, "user.mime_type"));
	ASSERT_EQ(old.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b\0", 4), 4);
	attr_info info;
	ASSERT_EQ(old.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);
	process_result listed = run_tracker({"attr", "list", "--long", fFile});
	std::set<std::string> lines;
	for (size_t start = 0, end;
	     (end = listed.out.find('\n', start)) != std::string::npos;
	     start = end + 1)
		lines.insert(listed.out.substr(start, end - start));
	EXPECT_EQ(lines, (std::set<std::string>{"CSTR\t4\tBEOS:TYPE",
	                                        "RAWT\t4\tbe.type.BEOS:TYPE"}));
}

// A type only another program set (the mirror alone) is the file's type:
// removing it is a success, and only the second removal finds none.
TEST_F(Attributes, RemovingATypeHeldOnlyInTheMirrorSucceeds)
{
	set_xattr(fFile, "user.mime_type", "text/html");
	EXPECT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_OK);
	EXPECT_FALSE(get_xattr(fFile, "user.mime_type"));
	EXPECT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_ENTRY_NOT_FOUND);
}

// Another writer flips each value between empty and 300 bytes while the
// layer reads it: every read gives one of the two values whole, never bytes
// nobody wrote (a read into no room is a size query that copies nothing;
// the sanitized build catches a buffer used past what was read). The type,
// another attribute, and the list of names.
TEST_F(Attributes, AValueThatChangesUnderAReadIsReadWhole)
{
	const std::string longValue(300, 'v');
	const struct {
		const char* name; // the attribute, as the layer names it
		const char* xattr;
		std::string full; // what a read of the long value gives
	} cases[] = {
	    {"BEOS:TYPE", "user.mime_type", longValue + '\0'},
	    {"note", "user.note", longValue},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::atomic<bool> done(false);
		std::thread writer([&] {
			for (int i = 0; !done; i++) {
				const std::string& value = i % 2 ? longValue : std::string();
				lsetxattr(fFile.c_str(), c.xattr, value.data(), value.size(),
				          0);
			}
		});
		std::string empty = c.full.size() > longValue.size()
		                        ? std::string(1, '\0')
		                        : std::string();
		for (int i = 0; i < 3000; i++) {
			BNode node(fFile.c_str());
			attr_info info;
			if (node.GetAttrInfo(c.name, &info) == B_OK) {
				EXPECT_TRUE(info.size == (off_t)empty.size() ||
				            info.size == (off_t)c.full.size())
				    << info.size;
			}
			std::string buffer(400, 'x');
			ssize_t read = node.ReadAttr(c.name, B_RAW_TYPE, 0, buffer.data(),
			                             buffer.size());
			// Missing only before the writer's first write.
			if (read == B_ENTRY_NOT_FOUND)
				continue;
			EXPECT_GE(read, 0);
			std::string got = buffer.substr(0, read > 0 ? read : 0);
			EXPECT_TRUE(got == empty || got == c.full) << got.size();
			// From an offset, the value is read whole first.
			read = node.ReadAttr(c.name, B_RAW_TYPE, 1, buffer.data(),
			                     buffer.size());
			got = buffer.substr(0, read > 0 ? read : 0);
			EXPECT_TRUE(got == empty.substr(empty.empty() ? 0 : 1) ||
			            got == c.full.substr(1))
			    << got.size() << " bytes from offset 1";
			char name[B_ATTR_NAME_LENGTH];
			while (node.GetNextAttrName(name) == B_OK)
				EXPECT_TRUE(strcmp(name, c.name) == 0) << name;
		}
		done = true;
		writer.join();
		lremovexattr(fFile.c_str(), c.xattr);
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
	EXPECT_EQ(file_type_of(fFile), std::string("a/b\0", 4));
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
	EXPECT_EQ(file_type_of(own), std::string("a/b\0", 4));

	// Another user's file that nobody may only read.
	std::string foreign = make_file("foreign", "x");
	ASSERT_EQ(chmod(foreign.c_str(), 0644), 0);
	EXPECT_EQ(write_as_nobody(foreign), B_PERMISSION_DENIED);
	EXPECT_FALSE(file_type_of(foreign));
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
	EXPECT_EQ(getfattr_type(), std::string("text/x\0", 7));
}

} // namespace
