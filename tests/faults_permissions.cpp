// Files the user may not change: the add-ons run as an unprivileged user
// (setpriv) over a selection in which one file belongs to root. The walk
// changes the user's own files up to root's, reports the refusal there and
// leaves the rest alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "faults_support.h"

namespace
{

class Permissions : public FaultTest
{
protected:
	void SetUp() override
	{
		FaultTest::SetUp();
		if (!is_root())
			GTEST_SKIP() << "switching to another user needs root";
		if (!nobody_can_run_tracker())
			GTEST_SKIP() << "user 65534 cannot run the built tracker";
		fNobody = {"BE_BOOT_VOLUME=" + nobody_boot()};
		// a and c belong to the user, b to root; every one has a type.
		for (const char* name : {"a", "b", "c", "source"}) {
			std::string file = make_file(name);
			give_type(file, std::string("text/") + name + kNul);
			if (std::string(name) != "b") {
				ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
			}
		}
	}

	// `tracker run` of add-on name over paths as the user.
	std::string run_as_nobody(const std::string& name,
	                          const std::vector<std::string>& paths)
	{
		std::vector<std::string> args{"run", bin_path(name), "--folder",
		                              root()};
		args.insert(args.end(), paths.begin(), paths.end());
		process_options options;
		options.env = fNobody;
		process_result result = run_tracker_as_nobody(args, options);
		expect_run_outcome(result);
		return result.out;
	}

	std::vector<std::string> fNobody;
};

TEST_F(Permissions, PasteStopsAtAFileOfAnotherUser)
{
	ASSERT_NE(run_as_nobody("Lodestrel", {path("source")})
	              .find("read_type() succesfull. :)"),
	          std::string::npos);
	EXPECT_EQ(run_as_nobody("Quennick", {path("a"), path("b"), path("c")}),
	          R"(
Quennick -- process_refs()
file_node.SetTo() B_OK 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/source"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/source
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/source to file.

BEOS:TYPE = text/source: text/source	12
Adding TYPE: text/source to file.
Writing the BEOS:TYPE attribute: 
 Written_bytes != Length+1.

)");
	expect_stopped_at_b("text/source" + kNul);
}

TEST_F(Permissions, CutStopsAtAFileOfAnotherUser)
{
	EXPECT_EQ(run_as_nobody("Harrowin", {path("a"), path("b"), path("c")}),
	          R"(
Harrowin -- process_refs()
msg->FindRef()B_OK 
file_entry.SetTo()B_OK 
file_node.SetTo()B_OK 
read_type() : file_node.GetAttrInfo : B_OK 
Storing type in BString type.
read_type():type : text/a
read_bytes: 7
buffer length: 6
read_type() successful. :)

remove_type() 
Removing TYPE of file.
Removing TYPE of file.
Could not remove filetype.B_PERMISSION_DENIED 
)");
	expect_stopped_at_b(std::nullopt);
}

// What the run says: the refused file is another user's; an entry the
// user may not even look at is named and counted, and the walk goes on
// past it.
TEST_F(Permissions, TheRunNamesTheOwnerAndAnEntryItMayNotExamine)
{
	process_options options;
	options.env = fNobody;
	options.cwd = root();
	ASSERT_EQ(
	    run_tracker_as_nobody({"run", bin_path("Lodestrel"), "source"}, options)
	        .status,
	    0);
	process_result refused = run_tracker_as_nobody(
	    {"run", bin_path("Quennick"), "a", "b", "c"}, options);
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "tracker: Quennick: b: not allowed to change its "
	                       "type: owned by another user; 1 of 3 files "
	                       "typed\n");

	// A folder of root's that others may not search.
	make_folder("closed");
	make_file("closed/x");
	ASSERT_EQ(chmod(path("closed").c_str(), 0700), 0);
	process_result skipped = run_tracker_as_nobody(
	    {"run", bin_path("Quennick"), "closed/x", "a"}, options);
	EXPECT_EQ(skipped.status, 1);
	EXPECT_EQ(skipped.err, "tracker: Quennick: closed/x: cannot be examined: "
	                       "Permission denied; 1 file typed, 1 entry "
	                       "skipped\n");
	EXPECT_EQ(type_of(path("a")), "text/source" + kNul);
}

// Reading needs no more than read access: the user copies root's type.
TEST_F(Permissions, CopyReadsAFileOfAnotherUser)
{
	std::string trace = run_as_nobody("Lodestrel", {path("b")});
	EXPECT_NE(trace.find("read_type():type : text/b\n"), std::string::npos)
	    << trace;
	EXPECT_NE(trace.find("read_type() succesfull. :)\n\n"), std::string::npos)
	    << trace;
}

} // namespace
