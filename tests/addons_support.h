// Running the add-ons through the real tracker host on real files of a
// scratch boot volume, for the tests that only code can set up (the rest
// of the add-ons' behaviour is in tests/transcripts/).
#ifndef TYPECLIP_TEST_ADDONS_SUPPORT_H
#define TYPECLIP_TEST_ADDONS_SUPPORT_H

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

// A NUL byte inside an attribute value or a trace.
inline const std::string kNul(1, '\0');

// The first lines of a paste's trace: a test that only needs to see that
// the paste ran looks for them.
inline const std::string kPasteStarts = "\nQuennick -- process_refs()\n"
                                        "file_node.SetTo() B_OK \n";

class AddonTest : public ScratchTest
{
protected:
	// `tracker run` of the built add-on name with the folder (root() when
	// empty) and the selected paths, in order. Fails the test unless the
	// host exits 0 with nothing on standard error; returns standard output.
	std::string run_addon(const std::string& name,
	                      const std::vector<std::string>& paths,
	                      const std::string& folder = "");

	// Plain files of the given names in root(), each of type text/NAME.
	void make_typed(std::initializer_list<const char*> names)
	{
		for (const char* name : names)
			give_type(make_file(name), std::string("text/") + name + kNul);
	}
	// Copy type onto the clipboard with Lodestrel, from a new file source
	// in root(); fails the test unless the copy succeeds.
	void copy_type(const std::string& type,
	               const std::string& source = "source");

	// After a walk over a, b and c of root() that stopped at b: c as
	// expected, b and a with the types text/b and text/a they had.
	void expect_stopped_at_b(const std::optional<std::string>& c)
	{
		EXPECT_EQ(type_of(path("c")), c);
		EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
		EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	}

	// The raw bytes of the file's type attribute, or nothing.
	static std::optional<std::string> type_of(const std::string& path);
	// Set the file's type attribute to exactly bytes.
	static void give_type(const std::string& path, const std::string& bytes);

	// The host folder that holds the clipboard store.
	std::string clipboard_folder() const;
	// What `tracker clipboard` prints of the data message.
	std::string clipboard_dump();
	// The text of the clipboard's type record, or nothing when it has none.
	static std::optional<std::string> clipboard_record();
};

// The system Tracker add-on folder of the build's layer: typeclip/add-ons
// beside the library folder libbe.so is loaded from.
std::string system_addon_folder();

#endif
