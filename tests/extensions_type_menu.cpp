// The file managers' menu entries as their extensions read them from the
// entry files of $XDG_DATA_HOME/typeclip/menu: only the user's own files,
// that nobody else may write, for the asking file manager, naming a host
// by its absolute path.
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch.h"
#include "type_menu.h"

namespace
{

namespace fs = std::filesystem;

class MenuEntries : public ScratchTest
{
protected:
	// The text of an entry file for add-on name, shown by managers and
	// running tracker.
	std::string entry_file(const std::string& name, const std::string& managers,
	                       const std::string& tracker = "/usr/bin/tracker")
	{
		return "[typeclip entry]\nAddOn=" + name + "\nName=" + name +
		       "\nFileManagers=" + managers + "\nTracker=" + tracker + "\n";
	}

	std::vector<std::string> labels(const char* manager)
	{
		std::vector<std::string> found;
		GList* entries = typeclip_menu_entries(manager);
		for (GList* e = entries; e != NULL; e = e->next)
			found.push_back(((typeclip_menu_entry*)e->data)->label);
		typeclip_menu_entries_free(entries);
		return found;
	}
};

TEST_F(MenuEntries, OnlyTheUsersOwnEntriesForTheManagerAreShown)
{
	std::string data = make_folder("data");
	std::string menu = data + "/typeclip/menu";
	fs::create_directories(menu);
	// GLib reads the setting once, at the first call: before any.
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	write_file(menu + "/b.entry", entry_file("B", "caja;nemo;"));
	write_file(menu + "/a.entry", entry_file("A", "caja;"));
	write_file(menu + "/thunar.entry", entry_file("T", "thunar;"));
	write_file(menu + "/relative.entry",
	           entry_file("R", "caja;", "bin/tracker"));
	write_file(menu + "/group.entry", entry_file("G", "caja;"));
	ASSERT_EQ(chmod((menu + "/group.entry").c_str(), 0664), 0);
	write_file(menu + "/other.entry", entry_file("O", "caja;"));
	ASSERT_EQ(chmod((menu + "/other.entry").c_str(), 0646), 0);
	write_file(path("elsewhere.entry"), entry_file("L", "caja;"));
	fs::create_symlink(path("elsewhere.entry"), menu + "/link.entry");
	write_file(menu + "/not-an-entry", entry_file("N", "caja;"));
	for (const char* file : {"/a.entry", "/b.entry", "/thunar.entry"})
		ASSERT_EQ(chmod((menu + file).c_str(), 0644), 0);

	EXPECT_EQ(labels("caja"), (std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(labels("nemo"), (std::vector<std::string>{"B"}));
	EXPECT_EQ(labels("thunar"), (std::vector<std::string>{"T"}));
	EXPECT_TRUE(labels("nautilus").empty());
	unsetenv("XDG_DATA_HOME");
}

} // namespace
