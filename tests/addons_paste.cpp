// The paste add-on, Quennick, where only code can set the scene up; the
// rest of its behaviour is in tests/transcripts/.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "addons_support.h"

namespace
{

class Paste : public AddonTest
{
};

TEST_F(Paste, FolderWhoseNodeCannotBeSetIsReportedAndThePasteGoesOn)
{
	copy_type("text/new");
	std::string a = make_file("a");
	std::string window = make_folder("window");
	std::string list = path("list");
	ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
	// The window's folder goes away once the host has taken its reference
	// and while it reads the selection, before the add-on runs.
	std::thread selection([&] {
		int fd = open(list.c_str(), O_WRONLY | O_CLOEXEC);
		rmdir(window.c_str());
		std::string paths = a + kNul;
		if (write(fd, paths.data(), paths.size()) < 0)
			ADD_FAILURE() << "cannot write the selection";
		close(fd);
	});
	process_result pasted = run_tracker(
	    {"run", bin_path("Quennick"), "--folder", window, "--refs-from", list});
	selection.join();
	EXPECT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_EQ(pasted.err, "");
	EXPECT_EQ(pasted.out, R"(
Quennick -- process_refs()
file_node.SetTo() B_ENTRY_NOT_FOUND 
Trying to get a BMess pointer to clipboard...
Ok, passed that clause.
BMessage(0x00000000) {
	Tolvarin-Brasswold (CSTR, 1 value)
		[0] "text/new"
}
clipper is not NULL. Good.
Ok, got the string from clipper..
type: text/new
Passed the FindString clause.
Passed the Unlock clause.
write_type() 
Adding TYPE: text/new to file.

BEOS:TYPE = text/new: text/new	9

)");
	EXPECT_EQ(type_of(a), "text/new" + kNul);
}

} // namespace
