// The status report: a caption, then the name of a named code.
#include <gtest/gtest.h>

#include <stdio.h>

#include <Errors.h>

#include "error_check.h"

namespace
{

// The capture swaps the descriptor beneath stdio, so text still buffered from earlier is flushed
// first; it would otherwise land in the returned string. The second flush pushes out what
// error_check printed while the capture still holds.
std::string report(const char* caption, status_t code)
{
	fflush(stdout);
	testing::internal::CaptureStdout();
	error_check(caption, code);
	fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

struct named_code {
	status_t code;
	const char* line;
};

TEST(ErrorCheck, EachNamedCodePrintsItsOwnLineBehindTheCaption)
{
	// The codes are spelled as numbers, not as their constants, so the table itself pins which
	// value goes with which name.
	const named_code codes[] = {
	    {0, "B_OK \n"},
	    {-1, "B_ERROR \n"},
	    {(status_t)0x80006003, "B_ENTRY_NOT_FOUND \n"},
	    {(status_t)0x80006000, "B_FILE_ERROR \n"},
	    {(status_t)0x8000000F, "B_NOT_ALLOWED \n"},
	    {(status_t)0x80006007, "B_DEVICE_FULL \n"},
	    {(status_t)0x80000000, "B_NO_MEMORY \n"},
	    {(status_t)0x80000005, "B_BAD_VALUE \n"},
	    {(status_t)0x8000000E, "B_BUSY \n"},
	    {(status_t)0x8000000D, "B_NO_INIT \n"},
	    {(status_t)0x80000002, "B_PERMISSION_DENIED \n"},
	    {(status_t)0x80006002, "B_FILE_EXISTS \n"},
	    {(status_t)0x80000003, "B_BAD_INDEX \n"},
	    {(status_t)0x80000004, "B_BAD_TYPE \n"},
	    {(status_t)0x80000007, "B_NAME_NOT_FOUND \n"},
	};
	for (const named_code& c : codes) {
		SCOPED_TRACE(c.line);
		// Nothing is put between caption and name: -1 must give "file_entry.SetTo()B_ERROR \n".
		EXPECT_EQ(report("file_entry.SetTo()", c.code),
		          std::string("file_entry.SetTo()") + c.line);
	}
}

TEST(ErrorCheck, AnyOtherCodePrintsTheCaptionAloneAndLeavesTheLineOpen)
{
	// These include near misses such as 1 and -2 around -1, and real error constants that have no
	// line of their own.
	const status_t others[] = {1,
	                           11,
	                           256,
	                           -2,
	                           B_IO_ERROR,
	                           B_NOT_SUPPORTED,
	                           B_READ_ONLY_DEVICE,
	                           B_LINK_LIMIT,
	                           B_MISMATCHED_VALUES,
	                           INT32_MAX};
	for (status_t code : others) {
		SCOPED_TRACE(code);
		EXPECT_EQ(report("read_type():", code), "read_type():");
	}
}

TEST(ErrorCheck, CaptionIsPrintedVerbatimNeverAsAFormat)
{
	// Used as a format, this caption would make printf look for arguments that nobody passed.
	EXPECT_EQ(report("Could not remove filetype.%s%n%d\\", B_NOT_ALLOWED),
	          "Could not remove filetype.%s%n%d\\B_NOT_ALLOWED \n");
	EXPECT_EQ(report("", B_OK), "B_OK \n");
}

} // namespace
