// BString as the add-ons use it.
#include <String.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(BString, EmptyStringIsNeverNull)
{
	// The test pins down that an empty or null-built BString gives a readable "" and that
	// comparing one with a null pointer counts as equal.
	BString empty;
	ASSERT_NE(empty.String(), nullptr);
	EXPECT_STREQ(empty.String(), "");
	EXPECT_EQ(empty.Length(), 0);
	EXPECT_TRUE(empty == "");
	EXPECT_TRUE(empty == (const char*)nullptr);

	BString fromNull(nullptr);
	EXPECT_STREQ(fromNull.String(), "");
}

struct append_case {
	const char* text;
	size_t textSize; // bytes of text, embedded NULs included
	int32 length;
	const char* expected;
};

TEST(BString, AppendStopsAtTheLengthOrTheFirstNul)
{
	const append_case cases[] = {
	    {"text/plain", 10, 256, "text/plain"},
	    {"text/plain", 10, 4, "text"},
	    {"text\0junk", 9, 9, "text"},
	    {"abc", 3, 0, ""},
	    {"abc", 3, -1, ""},
	};
	for (const append_case& c : cases) {
		// Built with an explicit size so that the NUL inside "text\0junk" and the bytes after it
		// reach Append. With length 9 the result is still "x:text", because the NUL ends the copy
		// first.
		std::string source(c.text, c.textSize);
		BString string("x:");
		string.Append(source.data(), c.length);
		EXPECT_EQ(std::string(string.String()), std::string("x:") + c.expected)
		    << "length " << c.length;
		EXPECT_EQ(string.Length(), (int32)strlen(string.String()));
	}
	BString string("x");
	string.Append(nullptr, 5);
	EXPECT_STREQ(string.String(), "x");
}

TEST(BString, AppendOfItsOwnTextSurvivesGrowing)
{
	BString string("0123456789");
	// The source pointer lies in the buffer that Append may have to move while growing. Each round
	// doubles the text, so six rounds take 10 bytes to 640.
	for (int i = 0; i < 6; i++)
		string.Append(string.String(), string.Length());
	EXPECT_EQ(string.Length(), 640);
	EXPECT_EQ(std::string(string.String(), 20), "01234567890123456789");
}

TEST(BString, TruncateCutsAndKeepsTheRest)
{
	BString path("/boot/apps/Harrowin");
	// "/boot/apps/Harrowin" has 19 bytes and its last name 8, so 11 remain, the slash among them.
	path.Truncate(19 - 8, true);
	EXPECT_STREQ(path.String(), "/boot/apps/");
	EXPECT_EQ(path.Length(), 11);
	// A length beyond the end changes nothing; the negative one further down empties the string.
	path.Truncate(50);
	EXPECT_STREQ(path.String(), "/boot/apps/");
	path.Append("Quennick");
	EXPECT_STREQ(path.String(), "/boot/apps/Quennick");
	path.Truncate(-3, false);
	EXPECT_STREQ(path.String(), "");
	EXPECT_EQ(path.Length(), 0);
}

TEST(BString, EqualityIsByteForByte)
{
	BString folder("/boot/home/config/add-ons/Tracker/");
	EXPECT_TRUE(folder == "/boot/home/config/add-ons/Tracker/");
	EXPECT_FALSE(folder == "/boot/home/config/add-ons/tracker/");
	EXPECT_FALSE(folder == "/boot/home/config/add-ons/Tracker");
	EXPECT_TRUE(folder != "/boot/home/config/add-ons/");
	BString copy(folder);
	EXPECT_TRUE(copy == folder);
	// Assigning to the copy must leave the string it was copied from untouched, even if both
	// shared one buffer until now.
	copy = "other";
	EXPECT_TRUE(copy != folder);
	EXPECT_STREQ(folder.String(), "/boot/home/config/add-ons/Tracker/");
}

} // namespace
