// Refs, entries and folders: how refs name entries, moving entries, making
// folders and listing them.
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "scratch.h"
#include "storage_support.h"

namespace
{

using Refs = ScratchTest;

std::string path_of(const entry_ref& ref)
{
	BPath path(&ref);
	return path.Path() != nullptr ? path.Path() : "";
}

TEST_F(Refs, PathFormsNameTheEntryInItsFolder)
{
	make_folder("dir/sub");
	make_file("file", "x");
	const struct {
		std::string given;
		status_t status;
		std::string expected; // the path of the ref
	} cases[] = {
	    {path("dir"), B_OK, path("dir")},
	    {path("dir/"), B_OK, path("dir")},
	    {path("dir//sub//"), B_OK, path("dir/sub")},
	    {path("dir/."), B_OK, path("dir")},
	    {path("dir/sub/.."), B_OK, path("dir")},
	    {path("missing-entry"), B_OK, path("missing-entry")},
	    {"/", B_OK, "/"},
	    {path("missing/x"), B_ENTRY_NOT_FOUND, ""},
	    {path("file/x"), B_NOT_A_DIRECTORY, ""},
	    {"", B_BAD_VALUE, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.given);
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(c.given.c_str(), &ref), c.status);
		if (c.status == B_OK) {
			EXPECT_EQ(path_of(ref), c.expected);
		}
	}
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(nullptr, &ref), B_BAD_VALUE);
}

TEST_F(Refs, RelativePathsStartAtTheCurrentFolder)
{
	make_folder("dir");
	make_folder("other");
	char* saved = getcwd(nullptr, 0);
	// Each ref is kept, so its folder handle stays alive across the change
	// of the current folder.
	entry_ref inside, above, elsewhere;
	status_t statuses[3];
	ASSERT_EQ(chdir(path("dir").c_str()), 0);
	statuses[0] = get_ref_for_path("../up", &above);
	statuses[1] = get_ref_for_path("name", &inside);
	ASSERT_EQ(chdir(path("other").c_str()), 0);
	statuses[2] = get_ref_for_path("name", &elsewhere);
	ASSERT_EQ(chdir(saved), 0);
	free(saved);
	for (status_t status : statuses)
		ASSERT_EQ(status, B_OK);
	EXPECT_EQ(path_of(inside), path("dir/name"));
	EXPECT_EQ(path_of(above), path("up"));
	EXPECT_EQ(path_of(elsewhere), path("other/name"));
}

TEST_F(Refs, RefsOfOneFolderShareOneHandle)
{
	make_folder("many");
	int before = open_descriptor_count();
	std::vector<entry_ref> refs(10000);
	for (size_t i = 0; i < refs.size(); i++) {
		std::string name = path("many/f" + std::to_string(i));
		ASSERT_EQ(get_ref_for_path(name.c_str(), &refs[i]), B_OK);
	}
	// Copies and entries share it too.
	std::vector<entry_ref> copies = refs;
	std::vector<BEntry> entries(100);
	for (size_t i = 0; i < entries.size(); i++)
		ASSERT_EQ(entries[i].SetTo(&copies[i]), B_OK);
	EXPECT_LE(open_descriptor_count(), before + 1);

	EXPECT_EQ(refs[0].device, refs[9999].device);
	EXPECT_EQ(refs[0].directory, refs[9999].directory);
	struct stat st;
	ASSERT_EQ(stat(path("many").c_str(), &st), 0);
	EXPECT_EQ(refs[0].directory, st.st_ino);
	EXPECT_EQ(refs[0].device, st.st_dev);
}

TEST_F(Refs, RefFromNumbersResolvesWhileItsFolderIsKnown)
{
	make_file("file", "x");
	dev_t device;
	ino_t directory;
	{
		entry_ref known;
		ASSERT_EQ(get_ref_for_path(path("file").c_str(), &known), B_OK);
		device = known.device;
		directory = known.directory;
		entry_ref rebuilt(device, directory, "file");
		EXPECT_TRUE(rebuilt == known);
		BEntry entry(&rebuilt);
		EXPECT_EQ(entry.InitCheck(), B_OK);
		EXPECT_TRUE(entry.IsFile());
		EXPECT_EQ(path_of(rebuilt), path("file"));
	}
	// No ref into the folder is left: the numbers alone name nothing.
	entry_ref orphan(device, directory, "file");
	BEntry entry(&orphan);
	EXPECT_EQ(entry.InitCheck(), B_ENTRY_NOT_FOUND);
	entry_ref empty;
	EXPECT_EQ(entry.SetTo(&empty), B_BAD_VALUE);
	EXPECT_EQ(entry.SetTo((const entry_ref*)nullptr), B_BAD_VALUE);
}

TEST_F(Refs, OutOfDescriptorsRefsKeepThePathOnly)
{
	make_folder("late");
	write_file(path("late/file"), "x");
	std::string file = path("late/file");
	std::string expected = path("late/file");
	pid_t child = fork();
	if (child == 0) {
		// No descriptor is left for the folder handle.
		int open = open_descriptor_count();
		rlimit limit = {(rlim_t)open, (rlim_t)open};
		if (open < 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0)
			_exit(10);
		entry_ref ref;
		if (get_ref_for_path(file.c_str(), &ref) != B_OK)
			_exit(11);
		BEntry entry(&ref, true);
		if (entry.InitCheck() != B_OK || !entry.IsFile() || !entry.Exists())
			_exit(12);
		BPath path(&entry);
		if (path.Path() == nullptr || expected != path.Path())
			_exit(13);
		_exit(0);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

using Moves = ScratchTest;

TEST_F(Moves, MoveToReplacesOnlyWithClobber)
{
	make_folder("from");
	make_folder("to");
	write_file(path("from/tool"), "new");
	write_file(path("to/tool"), "old");
	BEntry entry(path("from/tool").c_str());
	BDirectory target(path("to").c_str());
	ASSERT_EQ(target.InitCheck(), B_OK);

	EXPECT_EQ(entry.MoveTo(&target, nullptr, false), B_FILE_EXISTS);
	EXPECT_EQ(read_file(path("to/tool")), "old");
	EXPECT_EQ(read_file(path("from/tool")), "new");

	ASSERT_EQ(entry.MoveTo(&target, nullptr, true), B_OK);
	EXPECT_EQ(read_file(path("to/tool")), "new");
	EXPECT_FALSE(std::filesystem::exists(path("from/tool")));
	BPath moved(&entry);
	EXPECT_EQ(std::string(moved.Path()), path("to/tool"));
	EXPECT_TRUE(entry.IsFile());
}

TEST_F(Moves, RefusedMovesLeaveEverythingInPlace)
{
	make_folder("to/tool/inside");
	make_folder("from/folder");
	make_folder("to/folder/full");
	write_file(path("from/tool"), "x");
	BDirectory target(path("to").c_str());

	BEntry file(path("from/tool").c_str());
	EXPECT_EQ(file.MoveTo(&target, nullptr, true), B_IS_A_DIRECTORY);
	// A folder over a folder that holds something is a failure, never
	// B_FILE_EXISTS (which callers take as moved).
	BEntry folder(path("from/folder").c_str());
	EXPECT_EQ(folder.MoveTo(&target, nullptr, true), B_DIRECTORY_NOT_EMPTY);
	EXPECT_TRUE(std::filesystem::exists(path("from/tool")));
	EXPECT_TRUE(std::filesystem::exists(path("from/folder")));

	BDirectory unset;
	EXPECT_EQ(file.MoveTo(&unset, nullptr, true), B_BAD_VALUE);
	BEntry unsetEntry;
	EXPECT_EQ(unsetEntry.MoveTo(&target, nullptr, true), B_NO_INIT);
}

TEST_F(Moves, MoveToAnotherFileSystemIsCrossDevice)
{
	std::string other = make_folder("tmpfs");
	ScratchMount mount("tmpfs", other);
	if (!mount.failure().empty())
		GTEST_SKIP() << mount.failure();
	write_file(path("tool"), "x");
	BEntry entry(path("tool").c_str());
	BDirectory target(other.c_str());
	EXPECT_EQ(entry.MoveTo(&target, nullptr, true), B_CROSS_DEVICE_LINK);
	EXPECT_TRUE(std::filesystem::exists(path("tool")));
}

TEST_F(Moves, RenameAndRemove)
{
	write_file(path("a"), "x");
	write_file(path("b"), "y");
	BEntry entry(path("a").c_str());
	EXPECT_EQ(entry.Rename("b"), B_FILE_EXISTS);
	ASSERT_EQ(entry.Rename("c"), B_OK);
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(read_file(path("c")), "x");
	ASSERT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(entry.Exists());
	EXPECT_FALSE(std::filesystem::exists(path("c")));
}

using Folders = ScratchTest;

TEST_F(Folders, CreateDirectoryMakesAndSetsOrReportsTheName)
{
	BDirectory addons(root().c_str());
	ASSERT_EQ(addons.InitCheck(), B_OK);
	BDirectory tracker;
	ASSERT_EQ(addons.CreateDirectory("Tracker", &tracker), B_OK);
	EXPECT_EQ(tracker.InitCheck(), B_OK);
	BEntry made;
	ASSERT_EQ(tracker.GetEntry(&made), B_OK);
	EXPECT_EQ(std::string(BPath(&made).Path()), path("Tracker"));

	// Taken: B_FILE_EXISTS and the directory given stays as it was.
	BDirectory other(path("Tracker").c_str());
	write_file(path("plain"), "");
	EXPECT_EQ(addons.CreateDirectory("Tracker", &other), B_FILE_EXISTS);
	EXPECT_EQ(addons.CreateDirectory("plain", &other), B_FILE_EXISTS);
	BEntry kept;
	ASSERT_EQ(other.GetEntry(&kept), B_OK);
	EXPECT_EQ(std::string(BPath(&kept).Path()), path("Tracker"));

	// The caller then sets it by name, which must be a folder.
	EXPECT_EQ(other.SetTo(&addons, "Tracker"), B_OK);
	EXPECT_EQ(other.SetTo(&addons, "plain"), B_NOT_A_DIRECTORY);
	EXPECT_EQ(other.InitCheck(), B_NOT_A_DIRECTORY);
	EXPECT_EQ(other.SetTo(path("missing").c_str()), B_ENTRY_NOT_FOUND);

	BDirectory unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.CreateDirectory("x", nullptr), B_NO_INIT);
}

TEST_F(Folders, ListingSkipsDotsAndGivesRefsIntoTheFolder)
{
	make_folder("list/sub");
	write_file(path("list/a"), "");
	symlink("a", path("list/link").c_str());
	BDirectory folder(path("list").c_str());
	EXPECT_EQ(folder.CountEntries(), 3);

	std::set<std::string> names;
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		names.insert(ref.name);
		EXPECT_EQ(path_of(ref), path("list/") + ref.name);
	}
	EXPECT_EQ(names, (std::set<std::string>{"a", "link", "sub"}));

	ASSERT_EQ(folder.Rewind(), B_OK);
	int files = 0;
	BEntry entry;
	while (folder.GetNextEntry(&entry, true) == B_OK)
		files += entry.IsFile();
	EXPECT_EQ(files, 2); // a, and the link that leads to it

	EXPECT_TRUE(folder.Contains("a"));
	EXPECT_TRUE(folder.Contains("sub"));
	EXPECT_FALSE(folder.Contains("b"));
	EXPECT_TRUE(folder.Contains(path("list/sub").c_str()));
	EXPECT_FALSE(folder.Contains(root().c_str()));
}

TEST_F(Folders, CreateDirectoryMakesParents)
{
	ASSERT_EQ(create_directory("/boot/home/config/settings/deep", 0755), B_OK);
	EXPECT_TRUE(
	    std::filesystem::is_directory(boot() + "/home/config/settings/deep"));
	EXPECT_EQ(create_directory("/boot/home/config/settings/deep", 0755), B_OK);
	write_file(path("file"), "");
	EXPECT_EQ(create_directory(path("file/x").c_str(), 0755),
	          B_NOT_A_DIRECTORY);
}

} // namespace
