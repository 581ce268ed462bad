// A deliverable started on its own, with the offer on a terminal of its
// own.
#include <gtest/gtest.h>

#include <filesystem>

#include "standalone_support.h"

namespace fs = std::filesystem;

namespace
{

class Launch : public StandaloneTest
{
};

} // namespace

// The other paths of a start (each button, folders that are not home,
// links, relative paths, an executable gone before it looks) are in
// tests/transcripts/install_*.t.

// The offer as a person sees it on a terminal: each deliverable's title
// and text and the two buttons; the answer picks a button by label or by
// number.
TEST_F(Launch, TheOfferOnATerminal)
{
	struct offer_case {
		const char* name;
		const char* answer;
		bool moves;
		const char* out;
	} cases[] = {
	    {"Harrowin", "Move", true, R"(
Harrowin -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
)"},
	    {"Quennick", "1", false, R"(
Quennick -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
)"},
	    {"Lodestrel", "2", true, R"(
Lodestrel -- main()
addon_is_at_home():my_app_entry.SetTo()B_OK 
addon_is_at_home():my_app_path.SetTo()B_OK 
/boot/apps/
)"},
	};
	for (const offer_case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string name = c.name;
		std::string file = place(name, "boot/apps");
		std::string terminal;
		process_result r = start_on_terminal(file, c.answer, &terminal);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.status, 0);
		std::string shown =
		    name + "\nHi! I'm " + name +
		    " 001 !\n\nI'd like to live in\n/boot/home/config/add-ons/"
		    "Tracker/\n\nI could try to move myself, if you like..\n"
		    "  1) Don't move\n  2) Move\nChoose 1-2: ";
		// The terminal turns line feeds into CR LF.
		std::string seen;
		for (char ch : terminal)
			if (ch != '\r')
				seen += ch;
		EXPECT_EQ(seen.substr(0, shown.size()), shown);
		EXPECT_EQ(fs::exists(file), !c.moves);
		EXPECT_EQ(fs::exists(path(std::string(kTrackerFolder) + "/" + name)),
		          c.moves);
	}
}
