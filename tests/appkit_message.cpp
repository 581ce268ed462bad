// BMessage: fields and values, the R5 flattened form byte for byte, refusal
// of damaged input, and the printed description.
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <String.h>
#include <TypeConstants.h>

#include "mount.h"
#include "scratch.h"

namespace
{

std::string flatten(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	EXPECT_GT(size, 0);
	if (size <= 0)
		return std::string();
	std::string bytes(size, '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), size), B_OK);
	return bytes;
}

std::string from_hex(const char* hex)
{
	std::string bytes;
	for (const char* c = hex; *c != '\0';) {
		if (*c == ' ' || *c == '\n') {
			c++;
			continue;
		}
		bytes.push_back((char)std::stoi(std::string(c, 2), nullptr, 16));
		c += 2;
	}
	return bytes;
}

std::string to_hex(const std::string& bytes)
{
	std::string hex;
	char digits[4];
	for (unsigned char c : bytes) {
		snprintf(digits, sizeof(digits), "%02x ", c);
		hex += digits;
	}
	return hex;
}

// The two forms of one string field "Tolvarin-Brasswold" = "text/plain".
const char* const kCompactRecord =
    "31 42 4f 46 01 00 00 3b 3b 00 00 00 00 00 00 00"
    "01 0b 52 54 53 43 10 12 54 6f 6c 76 61 72 69 6e"
    "2d 42 72 61 73 73 77 6f 6c 64 0b 00 00 00 74 65"
    "78 74 2f 70 6c 61 69 6e 00 00 00";
const char* const kPlainRecord =
    "31 42 4f 46 01 00 00 3e 3e 00 00 00 00 00 00 00"
    "01 09 52 54 53 43 10 00 00 00 12 54 6f 6c 76 61"
    "72 69 6e 2d 42 72 61 73 73 77 6f 6c 64 0b 00 00"
    "00 74 65 78 74 2f 70 6c 61 69 6e 00 00 00";

// A message with one field of every kind the layer keeps, in both
// flattened forms (values that fit one byte, and ones that do not).
BMessage rich_message()
{
	BMessage message('rich');
	message.AddString("type", "text/plain");
	message.AddString("type", "");
	message.AddData("raw", B_RAW_TYPE, "\x00\x01\x02", 3, false);
	message.AddData("points", 'BPNT', "12345678", 8, true);
	for (int i = 0; i < 300; i++)
		message.AddData("many", 'NUMB', &i, sizeof(i), true);
	message.AddString("long", std::string(400, 'x').c_str());
	return message;
}

// Run code with standard output going to a file, and return what it
// printed.
std::string capture_stdout(const std::function<void()>& code)
{
	fflush(stdout);
	char name[] = "/tmp/appkit-stdout-XXXXXX";
	int file = mkstemp(name);
	int saved = dup(1);
	dup2(file, 1);
	code();
	fflush(stdout);
	dup2(saved, 1);
	close(saved);
	close(file);
	std::string printed = read_file(name);
	unlink(name);
	return printed;
}

// Run code with standard output thrown away.
void quietly(const std::function<void()>& code)
{
	fflush(stdout);
	int saved = dup(1);
	int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	close(null);
	code();
	fflush(stdout);
	dup2(saved, 1);
	close(saved);
}

TEST(MessageFlatten, EmptyMessageIsTheEighteenBytesOfTheLayout)
{
	BMessage message;
	EXPECT_EQ(to_hex(flatten(message)),
	          to_hex(from_hex("31 42 4f 46 01 00 00 12 12 00 00 00 00 00 00 00"
	                          "01 00")));
}

TEST(MessageFlatten, StringFieldIsWrittenInTheCompactForm)
{
	BMessage message;
	ASSERT_EQ(message.AddString("Tolvarin-Brasswold", "text/plain"), B_OK);
	EXPECT_EQ(message.FlattenedSize(), 59);
	EXPECT_EQ(to_hex(flatten(message)), to_hex(from_hex(kCompactRecord)));
}

// The one-byte count and size are used only while both fit in a byte:
// 255 does, 256 needs the four-byte form. Either way the field reads back.
TEST(MessageFlatten, CompactFormOnlyForCountsAndSizesThatFitAByte)
{
	const struct {
		int count;     // fixed-size items of one byte
		int itemBytes; // each item's size
		bool compact;
	} cases[] = {
	    {1, 255, true},
	    {1, 256, false},
	    {255, 1, true},
	    {128, 2, false},
	};
	const size_t kFieldFlags = 17;
	const uint8 kCompactFlag = 0x02;
	for (const auto& c : cases) {
		SCOPED_TRACE(std::to_string(c.count) + " of " +
		             std::to_string(c.itemBytes));
		BMessage message;
		std::string item(c.itemBytes, 'v');
		for (int i = 0; i < c.count; i++)
			ASSERT_EQ(message.AddData("d", B_RAW_TYPE, item.data(), item.size(),
			                          true),
			          B_OK);
		std::string bytes = flatten(message);
		ASSERT_GT(bytes.size(), kFieldFlags);
		EXPECT_EQ((bytes[kFieldFlags] & kCompactFlag) != 0, c.compact);

		BMessage copy;
		ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
		type_code type;
		int32 count = 0;
		ASSERT_EQ(copy.GetInfo("d", &type, &count), B_OK);
		EXPECT_EQ(count, c.count);
		const void* data;
		ssize_t size;
		ASSERT_EQ(copy.FindData("d", B_RAW_TYPE, c.count - 1, &data, &size),
		          B_OK);
		EXPECT_EQ(std::string((const char*)data, size), item);
	}
}

// The header's checksum covers its size, what and flags: a header changed
// in any of them, or a wrong checksum, is refused.
TEST(MessageFlatten, HeaderThatFailsItsChecksumIsRefused)
{
	const std::string original = flatten(rich_message());
	const struct {
		const char* what;
		size_t offset;
	} cases[] = {
	    {"checksum", 4},
	    {"what", 12},
	    {"flags", 16},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::string bytes = original;
		bytes[c.offset] ^= 0x08;
		BMessage message;
		message.AddString("left over", "x");
		EXPECT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_BAD_DATA);
		EXPECT_TRUE(message.IsEmpty());
	}
}

TEST(MessageFlatten, BothFormsOfTheStringFieldRead)
{
	for (const char* form : {kCompactRecord, kPlainRecord}) {
		SCOPED_TRACE(form);
		std::string bytes = from_hex(form);
		BMessage message;
		ASSERT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_OK);
		const char* text = NULL;
		ASSERT_EQ(message.FindString("Tolvarin-Brasswold", &text), B_OK);
		EXPECT_STREQ(text, "text/plain");
		EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
		// Read back, it is written in the compact form again.
		EXPECT_EQ(to_hex(flatten(message)), to_hex(from_hex(kCompactRecord)));
	}
}

TEST(MessageFlatten, ReadsForeignVariants)
{
	struct Case {
		const char* what;
		std::string bytes;
		const char* text = "text/plain";
	};
	std::string stalePadding = from_hex(kPlainRecord);
	stalePadding[0x3c] = '\x5a'; // the padding after "text/plain\0"
	std::vector<Case> cases = {
	    {"stale bytes in the padding", stalePadding},

	    {"with target and reply in the header",
	     from_hex("31 42 4f 46 00 00 00 56 4f 00 00 00 00 00 00 00"
	              "07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
	              "00 00 00 00 00"
	              "0b 52 54 53 43 10 12 54 6f 6c 76 61 72 69 6e"
	              "2d 42 72 61 73 73 77 6f 6c 64 0b 00 00 00 74 65"
	              "78 74 2f 70 6c 61 69 6e 00 00 00")},
	    {"the last item's padding cut short",
	     from_hex("31 42 4f 46 01 00 00 3a 3a 00 00 00 00 00 00 00"
	              "01 0b 52 54 53 43 0f 12 54 6f 6c 76 61 72 69 6e"
	              "2d 42 72 61 73 73 77 6f 6c 64 0a 00 00 00 74 65"
	              "78 74 2f 70 6c 61 69 00 00 00"),
	     "text/plai"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BMessage message;
		ASSERT_EQ(message.Unflatten(c.bytes.data(), c.bytes.size()), B_OK);
		const char* text = NULL;
		ASSERT_EQ(message.FindString("Tolvarin-Brasswold", &text), B_OK);
		EXPECT_STREQ(text, c.text);
	}
}

// No tool or store here writes the other byte order: such a message is
// refused like any other data that does not parse.
TEST(MessageFlatten, BigEndianMessageIsRefused)
{
	std::string bytes =
	    from_hex("46 4f 42 31 00 00 00 3f 00 00 00 3e 00 00 00 00"
	             "01 09 43 53 54 52 00 00 00 10 12 54 6f 6c 76 61"
	             "72 69 6e 2d 42 72 61 73 73 77 6f 6c 64 00 00 00"
	             "0b 74 65 78 74 2f 70 6c 61 69 6e 00 00 00");
	BMessage message;
	message.AddString("left over", "x");
	EXPECT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_BAD_DATA);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageFlatten, EveryKindOfValueSurvivesTheRoundTrip)
{
	BMessage message = rich_message();
	std::string bytes = flatten(message);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);

	EXPECT_EQ(copy.what, (uint32)'rich');
	EXPECT_EQ(flatten(copy), bytes);
	const char* text;
	ASSERT_EQ(copy.FindString("type", 1, &text), B_OK);
	EXPECT_STREQ(text, "");
	ASSERT_EQ(copy.FindString("long", &text), B_OK);
	EXPECT_EQ(std::string(text), std::string(400, 'x'));
	const void* data;
	ssize_t size;
	ASSERT_EQ(copy.FindData("many", 'NUMB', 299, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(*(const int*)data, 299);
	ASSERT_EQ(copy.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string((const char*)data, size), std::string("\0\1\2", 3));
	bool fixedSize = false;
	type_code type;
	ASSERT_EQ(copy.GetInfo("points", &type, &fixedSize), B_OK);
	EXPECT_EQ(type, (type_code)'BPNT');
	EXPECT_TRUE(fixedSize);
	ASSERT_EQ(copy.GetInfo("raw", &type, &fixedSize), B_OK);
	EXPECT_FALSE(fixedSize);
}

TEST(MessageFlatten, RefusesEveryTruncation)
{
	std::string bytes = flatten(rich_message());
	for (size_t length = 0; length < bytes.size(); length++) {
		BMessage message;
		message.AddString("left over", "x");
		ASSERT_EQ(message.Unflatten(bytes.data(), length), B_BAD_DATA)
		    << "length " << length;
		ASSERT_TRUE(message.IsEmpty()) << "length " << length;
	}
}

// Damaged input either reads as some message or is refused and leaves
// the message empty; it never crashes (the sanitizer build checks reads).
void expect_safe(const std::string& bytes, const std::string& what)
{
	BMessage message;
	message.AddString("left over", "x");
	status_t status = message.Unflatten(bytes.data(), bytes.size());
	if (status != B_OK) {
		EXPECT_EQ(status, B_BAD_DATA) << what;
		EXPECT_TRUE(message.IsEmpty()) << what;
		return;
	}
	// What was read can be used and written again.
	EXPECT_GT(message.FlattenedSize(), 0) << what;
	quietly([&] { message.PrintToStream(); });
}

TEST(MessageFlatten, SurvivesFlippedBytesAtEveryOffset)
{
	std::string original = flatten(rich_message());
	for (size_t offset = 0; offset < original.size(); offset++) {
		for (unsigned char mask : {0x01, 0x80, 0xff}) {
			std::string bytes = original;
			bytes[offset] ^= mask;
			expect_safe(bytes, "offset " + std::to_string(offset));
		}
	}
	// And many random changes of a few bytes at once.
	uint32 seed = 12345;
	for (int round = 0; round < 20000; round++) {
		std::string bytes = original;
		for (int i = 0; i < 3; i++) {
			seed = seed * 1103515245 + 12345;
			bytes[(seed >> 8) % bytes.size()] = (char)(seed >> 24);
		}
		expect_safe(bytes, "round " + std::to_string(round));
	}
}

TEST(MessageFlatten, RefusesCountsAndSizesTheBufferCannotHold)
{
	// Field headers at known offsets: a fixed-size field of 300 values and
	// a variable-size one of 300 values, each with i32 count and size
	// right after the 17-byte header, flags and type.
	BMessage fixed;
	for (int i = 0; i < 300; i++)
		fixed.AddData("n", 'NUMB', &i, sizeof(i), true);
	BMessage variable;
	for (int i = 0; i < 300; i++)
		variable.AddString("s", "abc");
	const size_t kCount = 22, kSize = 26, kNameLength = 30, kFirstItem = 32;

	struct Case {
		const char* what;
		const BMessage* message;
		size_t offset;
		uint32 value;
	};
	const Case cases[] = {
	    {"huge fixed count", &fixed, kCount, 0x7fffffff},
	    {"zero count", &fixed, kCount, 0},
	    {"negative count", &fixed, kCount, 0xffffffff},
	    {"count not dividing the size", &fixed, kCount, 7},
	    {"huge data size", &fixed, kSize, 0x7fffffff},
	    {"negative data size", &fixed, kSize, 0xfffffff8},
	    {"huge variable count", &variable, kCount, 0x40000000},
	    {"count beyond the items", &variable, kCount, 301},
	    {"huge item length", &variable, kFirstItem, 0x7fffffff},
	    {"negative item length", &variable, kFirstItem, 0xffffffff},
	    {"long name", &variable, kNameLength, 0xff},
	    {"header size beyond the buffer", &fixed, 8, 0x7fffffff},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string bytes = flatten(*c.message);
		if (c.offset == kNameLength)
			bytes[c.offset] = (char)c.value;
		else
			memcpy(&bytes[c.offset], &c.value, 4);
		BMessage message;
		EXPECT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_BAD_DATA);
		EXPECT_TRUE(message.IsEmpty());
	}

	BMessage message;
	EXPECT_EQ(message.Unflatten(NULL, 10), B_BAD_VALUE);
	std::string bytes = flatten(fixed);
	EXPECT_EQ(message.Unflatten(bytes.data(), -1), B_BAD_VALUE);
	// Bytes after the message that its header does not count are no part
	// of it.
	std::string longer = bytes + "junk";
	EXPECT_EQ(message.Unflatten(longer.data(), longer.size()), B_OK);
	std::string wrongMagic = bytes;
	wrongMagic[0] = 'X';
	EXPECT_EQ(message.Unflatten(wrongMagic.data(), wrongMagic.size()),
	          B_BAD_DATA);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageFind, FailuresNameTheirCauseAndLeaveTheOutput)
{
	BMessage message;
	message.AddString("s", "one");
	message.AddString("s", "two");
	message.AddData("i", B_RAW_TYPE, "5", 1);

	struct Case {
		const char* name;
		int32 index;
		status_t expected;
	};
	const Case cases[] = {
	    {"missing", 0, B_NAME_NOT_FOUND},
	    {"i", 0, B_BAD_TYPE},
	    {"s", 2, B_BAD_INDEX},
	    {"s", -1, B_BAD_INDEX},
	    {NULL, 0, B_BAD_VALUE},
	};
	const char* const kUntouched = "untouched";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name != NULL ? c.name : "NULL");
		const char* text = kUntouched;
		EXPECT_EQ(message.FindString(c.name, c.index, &text), c.expected);
		EXPECT_EQ(text, kUntouched);
		BString string("untouched");
		EXPECT_EQ(message.FindString(c.name, c.index, &string), c.expected);
		EXPECT_EQ(string, "untouched");
	}
	const char* text;
	ASSERT_EQ(message.FindString("s", 1, &text), B_OK);
	EXPECT_STREQ(text, "two");
}

TEST(MessageFind, StringIsTheTextUpToItsFirstNul)
{
	BMessage message;
	ASSERT_EQ(message.AddData("inner", B_STRING_TYPE, "ab\0cd", 6, false),
	          B_OK);
	ASSERT_EQ(message.AddData("fixed", B_STRING_TYPE, "xy\0", 3, true), B_OK);
	std::string bytes = flatten(message);
	ASSERT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_OK);

	const char* text;
	ASSERT_EQ(message.FindString("inner", &text), B_OK);
	EXPECT_STREQ(text, "ab");
	ASSERT_EQ(message.FindString("fixed", &text), B_OK);
	EXPECT_STREQ(text, "xy");
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("inner", B_STRING_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string((const char*)data, size), std::string("ab\0cd", 6));
}

// A string value without its NUL, fixed-size or not, is refused on the way
// in, so FindString never hands out text that runs past its value.
TEST(MessageFind, StringWithoutItsNulIsRefused)
{
	for (bool fixedSize : {false, true}) {
		SCOPED_TRACE(fixedSize ? "fixed size" : "variable size");
		BMessage message;
		EXPECT_EQ(message.AddData("bare", B_STRING_TYPE, "xyz", 3, fixedSize),
		          B_BAD_VALUE);
		EXPECT_EQ(message.AddData("empty", B_STRING_TYPE, "", 0, fixedSize),
		          B_BAD_VALUE);
		EXPECT_TRUE(message.IsEmpty());

		// Flattened with its NUL, then the NUL overwritten, as a crafted
		// store would hold it; the header's checksum does not cover values.
		ASSERT_EQ(message.AddData("s", B_STRING_TYPE, "abc", 4, fixedSize),
		          B_OK);
		ASSERT_EQ(message.AddData("s", B_STRING_TYPE, "def", 4, fixedSize),
		          B_OK);
		std::string bytes = flatten(message);
		BMessage read;
		ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
		for (const char* value : {"abc", "def"}) {
			SCOPED_TRACE(value);
			std::string crafted = bytes;
			crafted[crafted.find(value) + 3] = 'X';
			read.AddString("left over", "x");
			EXPECT_EQ(read.Unflatten(crafted.data(), crafted.size()),
			          B_BAD_DATA);
			EXPECT_TRUE(read.IsEmpty());
		}
	}
}

TEST(MessageFields, KeepInsertionOrderThroughEdits)
{
	BMessage message('abcd');
	EXPECT_TRUE(message.IsEmpty());
	message.AddString("c", "x");
	message.AddData("a", B_RAW_TYPE, "1", 1);
	message.AddString("b", "y");
	EXPECT_EQ(message.AddData("c", B_RAW_TYPE, "2", 1), B_BAD_TYPE);
	EXPECT_EQ(message.AddData(NULL, B_RAW_TYPE, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("d", B_RAW_TYPE, NULL, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("d", B_RAW_TYPE, "x", -1), B_BAD_VALUE);
	// A fixed-size field takes values of its one size only.
	ASSERT_EQ(message.AddData("e", 'TWOB', "xy", 2, true), B_OK);
	EXPECT_EQ(message.AddData("e", 'TWOB', "xyz", 3, true), B_BAD_VALUE);

	auto names = [](const BMessage& m, type_code type) {
		std::string all;
		char* name;
		for (int32 i = 0; m.GetInfo(type, i, &name, NULL) == B_OK; i++)
			all += name;
		return all;
	};
	EXPECT_EQ(names(message, B_ANY_TYPE), "cabe");
	EXPECT_EQ(names(message, B_STRING_TYPE), "cb");
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 2);
	char* name;
	EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 2, &name, NULL), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_REF_TYPE, 0, &name, NULL), B_BAD_TYPE);

	BMessage copy(message);
	message.AddString("f", "z");
	EXPECT_EQ(names(message, B_ANY_TYPE), "cabef");
	// The copy is a message of its own.
	EXPECT_EQ(names(copy, B_ANY_TYPE), "cabe");

	copy = message;
	EXPECT_EQ(names(copy, B_ANY_TYPE), "cabef");
	EXPECT_EQ(copy.what, (uint32)'abcd');
	ASSERT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.GetInfo("c", NULL, (int32*)NULL), B_NAME_NOT_FOUND);
	EXPECT_EQ(names(copy, B_ANY_TYPE), "cabef");
	type_code type;
	int32 count;
	ASSERT_EQ(copy.GetInfo("e", &type, &count), B_OK);
	EXPECT_EQ(type, (type_code)'TWOB');
	EXPECT_EQ(count, 1);
}

// A few fields are found by comparing names, many by their hash: each
// field is found, and only it, as the message grows past the change.
TEST(MessageFields, EachOfManyIsFoundByItsNameAsTheMessageGrows)
{
	BMessage message;
	const int kFields = 24;
	for (int added = 0; added < kFields; added++) {
		std::string name = "field " + std::to_string(added);
		ASSERT_EQ(message.AddString(name.c_str(), name.c_str()), B_OK);
		for (int i = 0; i <= added; i++) {
			std::string wanted = "field " + std::to_string(i);
			const char* text = NULL;
			ASSERT_EQ(message.FindString(wanted.c_str(), &text), B_OK)
			    << wanted << " among " << added + 1;
			EXPECT_STREQ(text, wanted.c_str());
		}
		const char* text;
		EXPECT_EQ(message.FindString("field", &text), B_NAME_NOT_FOUND);
	}
	// A second value joins its field, wherever that field is found.
	ASSERT_EQ(message.AddString("field 3", "again"), B_OK);
	const char* text;
	ASSERT_EQ(message.FindString("field 3", 1, &text), B_OK);
	EXPECT_STREQ(text, "again");
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), kFields);

	// A flattened message that names a field twice is refused, also among
	// many fields.
	std::string bytes = flatten(message);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(flatten(copy), bytes);
	std::string::size_type at = bytes.find("field 22");
	ASSERT_NE(at, std::string::npos);
	bytes.replace(at, 8, "field 99"); // another name of the same length
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	bytes.replace(at, 8, "field 21");
	EXPECT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_BAD_DATA);
}

// Among a few fields, one whose name begins another's is told apart from
// it, in either order, after flattening too: a record beside a field named
// by the start of its name gives its own value.
TEST(MessageFields, ANameThatBeginsAnotherIsItsOwnField)
{
	const std::vector<std::vector<std::string>> orders = {
	    {"Tolvarin", "Tolvarin-Brasswold", "T"},
	    {"Tolvarin-Brasswold", "T", "Tolvarin"},
	};
	for (const auto& names : orders) {
		SCOPED_TRACE(names[0]);
		BMessage message;
		for (const std::string& name : names)
			ASSERT_EQ(message.AddString(name.c_str(), ("of " + name).c_str()),
			          B_OK);
		BMessage copy;
		std::string bytes = flatten(message);
		ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
		for (const BMessage* m : {&message, &copy}) {
			for (const std::string& name : names) {
				const char* text = NULL;
				ASSERT_EQ(m->FindString(name.c_str(), &text), B_OK) << name;
				EXPECT_EQ(std::string(text), "of " + name);
			}
			const char* text;
			EXPECT_EQ(m->FindString("Tolvarin-", &text), B_NAME_NOT_FOUND);
			EXPECT_EQ(m->FindString("Tolvarin-Brasswold2", &text),
			          B_NAME_NOT_FOUND);
			EXPECT_EQ(m->FindString("", &text), B_NAME_NOT_FOUND);
		}
	}
}

class MessageRefs : public ScratchTest
{
};

TEST_F(MessageRefs, FindRefByIndexAndItsFailures)
{
	std::vector<std::string> paths;
	BMessage message;
	for (int i = 0; i < 3; i++) {
		paths.push_back(make_file("file" + std::to_string(i)));
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(paths.back().c_str(), &ref), B_OK);
		ASSERT_EQ(message.AddRef("refs", &ref), B_OK);
	}
	message.AddString("text", "x");
	EXPECT_EQ(message.AddRef("refs", NULL), B_BAD_VALUE);

	type_code type;
	int32 count;
	ASSERT_EQ(message.GetInfo("refs", &type, &count), B_OK);
	EXPECT_EQ(type, (type_code)B_REF_TYPE);
	EXPECT_EQ(count, 3);
	for (int32 i = 2; i >= 0; i--) {
		entry_ref ref;
		ASSERT_EQ(message.FindRef("refs", i, &ref), B_OK);
		EXPECT_STREQ(BPath(&ref).Path(), paths[i].c_str());
	}

	entry_ref first;
	ASSERT_EQ(message.FindRef("refs", &first), B_OK);
	const struct {
		const char* name;
		int32 index;
		status_t expected;
	} cases[] = {
	    {"refs", 3, B_BAD_INDEX},
	    {"text", 0, B_BAD_TYPE},
	    {"none", 0, B_NAME_NOT_FOUND},
	};
	for (const auto& c : cases) {
		entry_ref ref = first;
		EXPECT_EQ(message.FindRef(c.name, c.index, &ref), c.expected) << c.name;
		EXPECT_EQ(ref, first) << c.name;
	}
}

TEST_F(MessageRefs, RefsCrossAsHostPathsAndComeBack)
{
	std::string outside = make_file("outside");
	make_folder("boot/home");
	std::string inside = make_file("boot/home/inside");
	std::string missing = path("not-there-yet"); // its folder exists

	BMessage message;
	for (const std::string& p : {outside, inside, missing}) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(p.c_str(), &ref), B_OK) << p;
		message.AddRef("refs", &ref);
	}
	entry_ref empty;
	message.AddRef("empty", &empty);
	std::string bytes = flatten(message);
	// The flattened form carries the host path of each entry.
	for (const std::string& p : {outside, inside, missing})
		EXPECT_NE(bytes.find(p + '\0'), std::string::npos) << p;

	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	entry_ref ref;
	ASSERT_EQ(copy.FindRef("refs", 0, &ref), B_OK);
	EXPECT_STREQ(BPath(&ref).Path(), outside.c_str());
	ASSERT_EQ(copy.FindRef("refs", 1, &ref), B_OK);
	EXPECT_STREQ(BPath(&ref).Path(), "/boot/home/inside");
	ASSERT_EQ(copy.FindRef("refs", 2, &ref), B_OK);
	EXPECT_STREQ(ref.name, "not-there-yet");
	ASSERT_EQ(copy.FindRef("empty", &ref), B_OK);
	EXPECT_EQ(ref.name, nullptr);

	// A ref whose folder is gone reads as an empty ref; the rest stays.
	std::filesystem::remove_all(boot() + "/home");
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	ASSERT_EQ(copy.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.name, nullptr);
	ASSERT_EQ(copy.FindRef("refs", 0, &ref), B_OK);
	EXPECT_STREQ(ref.name, "outside");
}

TEST_F(MessageRefs, RefTextThatIsNotAnAbsolutePathIsRefused)
{
	for (const char* text : {"relative/path", "x"}) {
		// A string field turned into a ref field by its type code alone.
		BMessage message;
		message.AddString("r", text);
		std::string bytes = flatten(message);
		ASSERT_EQ(bytes.substr(18, 4), "RTSC");
		bytes.replace(18, 4, "FERR");
		BMessage read;
		EXPECT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_BAD_DATA)
		    << text;
		EXPECT_TRUE(read.IsEmpty());
	}
}

// Ref data given to AddData is the flattened form, which holds host paths:
// "/boot/x/real.dat" there is the host's own file (made in a mount
// namespace of the test's own, never in the real /boot), not the one of
// that name in the boot volume; text that is no absolute path is refused.
TEST_F(MessageRefs, AddDataTakesRefTextAsTheFlattenedFormsHostPath)
{
	make_file("boot/x/real.dat");
	std::string skip;
	int status = in_own_mount_namespace(
	    [] {
		    if (!std::filesystem::is_directory("/boot") ||
		        mount("tmpfs", "/boot", "tmpfs", 0, "mode=0755") != 0)
			    return 124;
		    std::filesystem::create_directory("/boot/x");
		    write_file("/boot/x/real.dat", "");
		    struct stat real;
		    if (stat("/boot/x/real.dat", &real) != 0)
			    return 123;
		    const char text[] = "/boot/x/real.dat";
		    BMessage message;
		    if (message.AddData("refs", B_REF_TYPE, text, sizeof text) != B_OK)
			    return 1;
		    entry_ref ref;
		    struct stat st;
		    if (message.FindRef("refs", &ref) != B_OK ||
		        BEntry(&ref).GetStat(&st) != B_OK)
			    return 2;
		    return st.st_ino == real.st_ino && st.st_dev == real.st_dev ? 0 : 3;
	    },
	    &skip);
	if (status < 0 || status == 124)
		GTEST_SKIP() << (status < 0 ? skip : "no /boot to mount on here");
	EXPECT_EQ(status, 0);

	BMessage message;
	for (const std::string& text :
	     {std::string("relative/path"), std::string(), path("a") + '\0' + "b"})
		EXPECT_EQ(
		    message.AddData("refs", B_REF_TYPE, text.c_str(), text.size() + 1),
		    B_BAD_VALUE)
		    << text;
	std::string unended = path("a");
	EXPECT_EQ(
	    message.AddData("refs", B_REF_TYPE, unended.data(), unended.size()),
	    B_BAD_VALUE);
	EXPECT_TRUE(message.IsEmpty());
}

TEST_F(MessageRefs, PrintToStreamKeepsItsPlaceAmongPrintf)
{
	make_folder("boot/home");
	std::string file = make_file("boot/home/a file");
	BMessage message('abcd');
	message.AddString("Tolvarin-Brasswold", "text/plain");
	message.AddString("format", "%s%n\"");
	message.AddData("text/plain", B_MIME_TYPE, "hello", 5);
	message.AddData("raw", B_RAW_TYPE, "0123456789abcdefXYZ", 19);
	message.AddData("odd", 0x01020304, "\x7f", 1);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	message.AddRef("refs", &ref);

	std::string printed = capture_stdout([&] {
		printf("before ");
		message.PrintToStream();
		printf("after\n");
		BMessage().PrintToStream();
	});
	EXPECT_EQ(printed, "before BMessage(0x61626364) {\n"
	                   "\tTolvarin-Brasswold (CSTR, 1 value)\n"
	                   "\t\t[0] \"text/plain\"\n"
	                   "\tformat (CSTR, 1 value)\n"
	                   "\t\t[0] \"%s%n\"\"\n"
	                   "\ttext/plain (MIME, 1 value)\n"
	                   "\t\t[0] \"hello\" (5 bytes)\n"
	                   "\traw (RAWT, 1 value)\n"
	                   "\t\t[0] 19 bytes: 30 31 32 33 34 35 36 37 38 39 61 62 "
	                   "63 64 65 66 ...\n"
	                   "\todd (0x01020304, 1 value)\n"
	                   "\t\t[0] 1 byte: 7f\n"
	                   "\trefs (RREF, 1 value)\n"
	                   "\t\t[0] /boot/home/a file\n"
	                   "}\n"
	                   "after\n"
	                   "BMessage(0x00000000) {\n"
	                   "}\n");
}

} // namespace
