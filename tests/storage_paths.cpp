// The boot volume and BPath: "/boot/..." inside it, host paths outside, and
// the folders find_directory names.
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "boot_volume.h"
#include "scratch.h"

namespace
{

using BootVolume = ScratchTest;

// stat follows links, so a link that leads to a folder counts as one; a missing path gives false,
// not a failure.
bool is_folder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(BootVolume, PathsMapBothWays)
{
	std::string file = boot() + "/home/file";
	std::filesystem::create_directories(boot() + "/home");
	write_file(file, "x");
	std::string outside = make_file("outside");

	// The same file is named once by its host path and once by its "/boot" text, and both refs
	// must read back as "/boot/home/file". A null expected means the ref reads back as the path
	// given.
	const struct {
		std::string given;
		const char* expected;
	} cases[] = {
	    {file, "/boot/home/file"},
	    {"/boot/home/file", "/boot/home/file"},
	    {boot(), "/boot"},
	    {outside, nullptr}, // reads as itself
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.given);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(c.given.c_str(), &ref), B_OK);
		BPath path(&ref);
		ASSERT_EQ(path.InitCheck(), B_OK);
		EXPECT_EQ(std::string(path.Path()), c.expected ? c.expected : c.given);
	}

	EXPECT_EQ(BPrivate::host_path_for("/boot"), boot());
	EXPECT_EQ(BPrivate::host_path_for("/boot/home/file"), file);
	// "/bootx" begins with the letters of "/boot" but is another name: the prefix has to end at a
	// slash or at the end of the text. The next check holds the reverse mapping to the same rule,
	// with a sibling of the volume folder.
	EXPECT_EQ(BPrivate::host_path_for("/bootx/file"), "/bootx/file");
	EXPECT_EQ(BPrivate::host_path_for("relative"), "relative");
	EXPECT_EQ(BPrivate::platform_path_for(boot() + "x/file"),
	          boot() + "x/file");
	EXPECT_EQ(BPath("/bootx/file").Path(), std::string("/bootx/file"));

	// A "/boot/..." text reaches the file in the volume.
	BNode node("/boot/home/file");
	EXPECT_EQ(node.InitCheck(), B_OK);
}

TEST_F(BootVolume, VolumeGivenThroughALinkStillReadsBoot)
{
	std::string link = path("volume-link");
	ASSERT_EQ(symlink(boot().c_str(), link.c_str()), 0);
	setenv("BE_BOOT_VOLUME", link.c_str(), 1);
	std::string folder;
	ASSERT_EQ(BPrivate::boot_volume_folder(&folder), B_OK);
	// The folder reported is the one the link leads to, not the link's own path.
	EXPECT_EQ(folder, boot());
	// An entry reached through the link is inside the volume all the same.
	entry_ref ref;
	// Nothing here creates "x": a ref needs its folder to exist, not the entry itself.
	ASSERT_EQ(get_ref_for_path((link + "/x").c_str(), &ref), B_OK);
	BPath path(&ref);
	EXPECT_STREQ(path.Path(), "/boot/x");
}

// Unset or empty (an empty setting counts as unset), BE_BOOT_VOLUME leaves
// the volume in the user's data folder.
TEST_F(BootVolume, DefaultFolderIsMadeOnFirstUse)
{
	// Each row expects a different folder, so one made by an earlier row cannot satisfy a later
	// one. With both variables set XDG_DATA_HOME wins over HOME; without it the volume goes under
	// HOME's .local/share.
	const struct {
		const char* boot;     // BE_BOOT_VOLUME, or unset
		const char* xdg;      // XDG_DATA_HOME, relative to root()
		const char* home;     // HOME, relative to root()
		const char* expected; // the volume, relative to root()
	} cases[] = {
	    {nullptr, "xdg", "home", "xdg/typeclip/boot"},
	    {nullptr, nullptr, "home", "home/.local/share/typeclip/boot"},
	    {"", "xdg-2", "home", "xdg-2/typeclip/boot"},
	};
	// Copied into a string because the setenv calls below may invalidate the pointer getenv
	// returned.
	std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
	for (const auto& c : cases) {
		SCOPED_TRACE(c.expected);
		if (c.boot)
			setenv("BE_BOOT_VOLUME", c.boot, 1);
		else
			unsetenv("BE_BOOT_VOLUME");
		if (c.xdg)
			setenv("XDG_DATA_HOME", path(c.xdg).c_str(), 1);
		else
			unsetenv("XDG_DATA_HOME");
		setenv("HOME", path(c.home).c_str(), 1);
		std::string folder;
		EXPECT_EQ(BPrivate::boot_volume_folder(&folder), B_OK);
		EXPECT_EQ(folder, path(c.expected));
		EXPECT_TRUE(is_folder(path(c.expected)));
	}
	setenv("HOME", savedHome.c_str(), 1);
	unsetenv("XDG_DATA_HOME");
}

TEST_F(BootVolume, FindDirectoryMakesTheUserAddOnFolder)
{
	BPath path;
	ASSERT_EQ(find_directory(B_USER_ADDONS_DIRECTORY, &path, true), B_OK);
	// The path reads in its "/boot" form, while the folder itself is looked for on the host, under
	// boot().
	EXPECT_STREQ(path.Path(), "/boot/home/config/add-ons");
	EXPECT_TRUE(is_folder(boot() + "/home/config/add-ons"));

	// Asked again, it is there already: still B_OK.
	EXPECT_EQ(find_directory(B_USER_ADDONS_DIRECTORY, &path, true), B_OK);

	EXPECT_EQ(find_directory((directory_which)12345, &path), B_BAD_VALUE);
	EXPECT_EQ(find_directory(B_USER_ADDONS_DIRECTORY, nullptr), B_BAD_VALUE);
}

// A relative setting would make a new volume in each current folder: it is
// refused, and "/boot" then leads nowhere.
TEST_F(BootVolume, RelativeSettingIsRefused)
{
	make_folder("cwd");
	// With a null buffer getcwd allocates the text, hence the free below.
	char* saved = getcwd(nullptr, 0);
	ASSERT_EQ(chdir(path("cwd").c_str()), 0);
	setenv("BE_BOOT_VOLUME", "relative/boot", 1);
	std::string folder;
	// Results are gathered here and checked after the current folder and the setting are restored:
	// a failed ASSERT returns at once and would leave later tests in this process with both
	// changed.
	status_t status = BPrivate::boot_volume_folder(&folder);
	BPath addons;
	status_t found =
	    find_directory(B_USER_ADDONS_DIRECTORY, &addons, true, nullptr);
	BNode node("/boot");
	std::string mapped = BPrivate::host_path_for("/boot/home");
	ASSERT_EQ(chdir(saved), 0);
	free(saved);
	setenv("BE_BOOT_VOLUME", boot().c_str(), 1);

	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_EQ(found, B_BAD_VALUE);
	// The host may have a real /boot of its own; the node must not open that instead.
	EXPECT_EQ(node.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(mapped, "");
	// A volume made from the relative setting would show up here as "relative".
	EXPECT_TRUE(std::filesystem::is_empty(path("cwd")));
}

TEST_F(BootVolume, FindDirectoryReportsAFileInTheWay)
{
	std::filesystem::create_directories(boot() + "/home");
	// The plain file sits where find_directory needs a folder on its way to add-ons.
	write_file(boot() + "/home/config", "a file, not a folder");
	BPath path;
	EXPECT_EQ(find_directory(B_USER_ADDONS_DIRECTORY, &path, true),
	          B_NOT_A_DIRECTORY);
}

TEST_F(BootVolume, LeafCutLeavesTheFolderWithItsSlash)
{
	std::filesystem::create_directories(boot() +
	                                    "/home/config/add-ons/Tracker");
	write_file(boot() + "/home/config/add-ons/Tracker/Harrowin", "");
	entry_ref ref;
	ASSERT_EQ(
	    get_ref_for_path("/boot/home/config/add-ons/Tracker/Harrowin", &ref),
	    B_OK);
	BEntry entry(&ref, true);
	BPath path;
	ASSERT_EQ(path.SetTo(&entry), B_OK);
	std::string text = path.Path();
	// Leaf() is "Harrowin", 8 characters, so 34 of the 42 remain and the last one is the slash.
	// This relies on Path() having no trailing slash.
	std::string folder = text.substr(0, text.size() - strlen(path.Leaf()));
	EXPECT_EQ(folder, "/boot/home/config/add-ons/Tracker/");
}

TEST_F(BootVolume, PathTextsAreJoinedAndNormalized)
{
	make_folder("a/b");
	// Doubled and trailing slashes and ".." are resolved even without normalize: "a/b/.." with
	// "new" gives "a/new", though "new" does not exist. With normalize a missing folder is an
	// error. A leaf that starts with a slash is refused.
	const struct {
		std::string dir;
		const char* leaf;
		bool normalize;
		status_t status;
		std::string expected;
	} cases[] = {
	    {root() + "/a", "b", false, B_OK, root() + "/a/b"},
	    {root() + "//a/", "b/", false, B_OK, root() + "/a/b"},
	    {root() + "/a/b/..", "new", false, B_OK, root() + "/a/new"},
	    {root() + "/a", "b/../..", true, B_OK, root()},
	    {root() + "/missing", "x", true, B_ENTRY_NOT_FOUND, ""},
	    {root(), "/absolute", false, B_BAD_VALUE, ""},
	    {"/boot", "home", false, B_OK, "/boot/home"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.dir + " + " + c.leaf);
		BPath path;
		EXPECT_EQ(path.SetTo(c.dir.c_str(), c.leaf, c.normalize), c.status);
		if (c.status == B_OK) {
			EXPECT_EQ(std::string(path.Path()), c.expected);
		} else {
			// A failed SetTo leaves no text behind, so callers must expect null from Path().
			EXPECT_EQ(path.Path(), nullptr);
		}
	}

	BPath path("/boot/home");
	ASSERT_EQ(path.Append("config"), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/config");
	EXPECT_STREQ(path.Leaf(), "config");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/boot/home");
	BPath rootPath("/");
	// The root has an empty leaf, not a null one, and no parent.
	EXPECT_STREQ(rootPath.Leaf(), "");
	EXPECT_EQ(rootPath.GetParent(&parent), B_ENTRY_NOT_FOUND);
	BPath unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.Path(), nullptr);
	// Append needs a path to extend: on an unset BPath it fails instead of starting a new one.
	EXPECT_EQ(unset.Append("x"), B_NO_INIT);
}

} // namespace
