// Refs, entries and folders: how refs name entries, moving entries, making
// folders and listing them.
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process.h"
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

TEST_F(Refs, RefsHoldNoDescriptorAndMoveWithoutCopying)
{
	make_folder("many");
	int before = open_descriptor_count();
	std::vector<entry_ref> refs;
	for (size_t i = 0; i < 10000; i++) {
		std::string name = path("many/f" + std::to_string(i));
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(name.c_str(), &ref), B_OK);
		const char* text = ref.name;
		refs.push_back(std::move(ref));
		// The name moved with the ref: growing the vector copies none.
		EXPECT_EQ(refs.back().name, text);
		EXPECT_EQ(ref.name, nullptr);
	}
	EXPECT_EQ(open_descriptor_count(), before);
	// The entries share the one descriptor that pins their folder.
	std::vector<BEntry> entries(100);
	for (size_t i = 0; i < entries.size(); i++)
		ASSERT_EQ(entries[i].SetTo(&refs[i]), B_OK);
	EXPECT_EQ(open_descriptor_count(), before + 1);

	struct stat st;
	ASSERT_EQ(stat(path("many").c_str(), &st), 0);
	EXPECT_EQ(refs[0].directory, st.st_ino);
	EXPECT_EQ(refs[0].device, st.st_dev);
	EXPECT_EQ(refs[9999].directory, st.st_ino);
	EXPECT_STREQ(refs[9999].name, "f9999");
}

TEST_F(Refs, RefFromNumbersResolvesOnceItsFolderWasSeen)
{
	make_file("file", "x");
	dev_t device;
	ino_t directory;
	{
		entry_ref known;
		ASSERT_EQ(get_ref_for_path(path("file").c_str(), &known), B_OK);
		device = known.device;
		directory = known.directory;
	}
	// No ref into the folder is alive: the numbers alone still name it.
	entry_ref rebuilt(device, directory, "file");
	BEntry entry(&rebuilt);
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_TRUE(entry.IsFile());
	EXPECT_EQ(path_of(rebuilt), path("file"));

	// A folder this process never saw cannot be found by its numbers.
	make_folder("unseen");
	write_file(path("unseen/file"), "x");
	struct stat st;
	ASSERT_EQ(stat(path("unseen").c_str(), &st), 0);
	entry_ref unseen(st.st_dev, st.st_ino, "file");
	EXPECT_EQ(entry.SetTo(&unseen), B_ENTRY_NOT_FOUND);

	entry_ref empty;
	EXPECT_EQ(entry.SetTo(&empty), B_BAD_VALUE);
	EXPECT_EQ(entry.SetTo((const entry_ref*)nullptr), B_BAD_VALUE);
	entry_ref slash(device, directory, "a/b");
	EXPECT_EQ(entry.SetTo(&slash), B_BAD_VALUE);
}

// A folder renamed away and replaced by a new one of the same name, while a
// ref into the old one is alive. A folder the process has already used is
// held open: the old ref still reaches it where it now is. One only seen is
// looked for where it was seen, and there the new folder is refused. A path
// resolves into the new folder; nothing meant for one lands in the other.
TEST_F(Refs, ReplacedFolderIsNeverTakenForTheOld)
{
	make_folder("box");
	make_folder("cold");
	write_file(path("box/file"), "old");
	write_file(path("cold/file"), "old");
	entry_ref old;
	entry_ref coldRef;
	ASSERT_EQ(get_ref_for_path(path("box/file").c_str(), &old), B_OK);
	ASSERT_EQ(get_ref_for_path(path("cold/file").c_str(), &coldRef), B_OK);
	BEntry before(&old, true);
	ASSERT_TRUE(before.IsFile());

	for (const char* name : {"box", "cold"}) {
		ASSERT_EQ(rename(path(name).c_str(),
		                 path(std::string(name) + ".moved").c_str()),
		          0);
		make_folder(name);
		write_file(path(std::string(name) + "/file"), "new");
	}

	BEntry cold(&coldRef, true);
	EXPECT_EQ(cold.InitCheck(), B_ENTRY_NOT_FOUND);
	BNode coldNode(&coldRef);
	EXPECT_EQ(coldNode.InitCheck(), B_ENTRY_NOT_FOUND);

	BNode oldNode(&old);
	ASSERT_EQ(oldNode.InitCheck(), B_OK);
	ASSERT_EQ(oldNode.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/o", 7), 7);
	EXPECT_EQ(file_type_of(path("box.moved/file")),
	          std::string("text/o") + '\0');
	EXPECT_FALSE(file_type_of(path("box/file")));

	BEntry entry;
	entry_ref fresh;
	ASSERT_EQ(get_ref_for_path(path("box/file").c_str(), &fresh), B_OK);
	EXPECT_NE(fresh.directory, old.directory);
	ASSERT_EQ(entry.SetTo(&fresh, true), B_OK);
	BNode node(&entry);
	ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/x", 7), 7);
	EXPECT_EQ(file_type_of(path("box/file")), std::string("text/x") + '\0');
	EXPECT_EQ(file_type_of(path("box.moved/file")),
	          std::string("text/o") + '\0');
}

// A folder is named by where it is now. One moved and then replaced by a
// new folder of its name: a ref into it has no path (the new folder is
// another), and is still not found there. One seen, moved, and named again
// by its new path: the ref and the entry name it there, and a write lands
// there.
TEST_F(Refs, PathsNameWhereAFolderIsNowOrNothing)
{
	make_folder("box");
	write_file(path("box/file"), "old");
	entry_ref old;
	ASSERT_EQ(get_ref_for_path(path("box/file").c_str(), &old), B_OK);
	ASSERT_EQ(rename(path("box").c_str(), path("box.moved").c_str()), 0);
	make_folder("box");
	write_file(path("box/file"), "new");
	BPath gone(&old);
	EXPECT_NE(gone.InitCheck(), B_OK);
	EXPECT_EQ(gone.Path(), nullptr) << gone.Path();

	for (bool used : {false, true}) {
		SCOPED_TRACE(used ? "used before the move" : "seen only");
		std::string name = used ? "used" : "seen";
		make_folder(name);
		write_file(path(name + "/file"), "");
		entry_ref before;
		ASSERT_EQ(get_ref_for_path(path(name + "/file").c_str(), &before),
		          B_OK);
		if (used) {
			BEntry entry(&before);
			ASSERT_TRUE(entry.IsFile());
		}
		ASSERT_EQ(rename(path(name).c_str(), path(name + ".new").c_str()), 0);
		entry_ref after;
		ASSERT_EQ(get_ref_for_path(path(name + ".new/file").c_str(), &after),
		          B_OK);
		EXPECT_EQ(after.directory, before.directory);
		EXPECT_EQ(path_of(after), path(name + ".new/file"));
		BEntry entry(&after, true);
		ASSERT_EQ(entry.InitCheck(), B_OK);
		EXPECT_TRUE(entry.IsFile());
		BPath entryPath(&entry);
		EXPECT_STREQ(entryPath.Path(), path(name + ".new/file").c_str());
		BNode node(&entry);
		ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/m", 7),
		          7);
		EXPECT_EQ(file_type_of(path(name + ".new/file")),
		          std::string("text/m") + '\0');
	}

	// An entry whose folder was removed has no path (the system still
	// names the folder's descriptor, "... (deleted)").
	make_folder("removed");
	write_file(path("removed/file"), "");
	BEntry orphan(path("removed/file").c_str());
	ASSERT_EQ(orphan.InitCheck(), B_OK);
	std::filesystem::remove_all(path("removed"));
	BPath orphanPath(&orphan);
	EXPECT_EQ(orphanPath.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(orphanPath.Path(), nullptr) << orphanPath.Path();
}

// An entry set again to a shorter name of the same folder (as a walk sets
// one entry to each file) names that entry alone: nothing of the longer
// name it held before stays in its path or ref.
TEST_F(Refs, AnEntrySetAgainNamesOnlyItsNewEntry)
{
	const char* const names[] = {"a-long-name", "a-long", "a", "ab", "abc"};
	for (const char* name : names)
		write_file(path(name), name);
	BEntry entry;
	for (const char* name : names) {
		SCOPED_TRACE(name);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path(name).c_str(), &ref), B_OK);
		ASSERT_EQ(entry.SetTo(&ref, true), B_OK);
		BPath shown(&entry);
		EXPECT_STREQ(shown.Path(), path(name).c_str());
		entry_ref back;
		ASSERT_EQ(entry.GetRef(&back), B_OK);
		EXPECT_STREQ(back.name, name);
		BNode node(&entry);
		ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, name,
		                         strlen(name) + 1),
		          (ssize_t)strlen(name) + 1);
		EXPECT_EQ(file_type_of(path(name)), std::string(name) + '\0');
	}
}

// With no descriptor left a ref is still made (it holds none), but its
// folder cannot be pinned: the entry is refused with that reason, never
// reached by its path text; with one descriptor free it resolves.
TEST_F(Refs, RefsWithNoDescriptorLeftAreRefusedWithTheReason)
{
	make_folder("late");
	write_file(path("late/file"), "x");
	std::string file = path("late/file");
	std::string expected = path("late/file");
	pid_t child = fork();
	if (child == 0) {
		int spare = open("/dev/null", O_RDONLY);
		if (spare < 0 || !leave_no_descriptor() ||
		    open("/dev/null", O_RDONLY) >= 0)
			_exit(10);
		entry_ref ref;
		if (get_ref_for_path(file.c_str(), &ref) != B_OK)
			_exit(11);
		BEntry refused(&ref, true);
		if (refused.InitCheck() != B_NO_MORE_FDS)
			_exit(12);
		close(spare);
		BEntry entry(&ref, true);
		if (entry.InitCheck() != B_OK || !entry.IsFile() || !entry.Exists())
			_exit(13);
		BPath path(&entry);
		if (path.Path() == nullptr || expected != path.Path())
			_exit(14);
		_exit(0);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Under memory pressure every ref a selection holds keeps its name, or the
// call that made or fetched it says B_NO_MEMORY: never a silently empty ref.
TEST_F(Refs, MemoryPressureNeverMakesAnEmptyRef)
{
	make_folder("dir");
	std::string first = path("dir/first");
	pid_t child = fork();
	if (child == 0) {
		entry_ref base;
		if (get_ref_for_path(first.c_str(), &base) != B_OK)
			_exit(10);
		rlimit limit;
		getrlimit(RLIMIT_AS, &limit);
		// Some room above what the process holds now, far less than the
		// selection wants.
		long pages = 0;
		FILE* statm = fopen("/proc/self/statm", "r");
		if (statm == NULL || fscanf(statm, "%ld", &pages) != 1)
			_exit(11);
		fclose(statm);
		limit.rlim_cur = (rlim_t)pages * sysconf(_SC_PAGESIZE) + (48 << 20);
		if (setrlimit(RLIMIT_AS, &limit) != 0)
			_exit(12);

		BMessage message('RRCV');
		int32 added = 0;
		bool refused = false;
		char name[64];
		while (!refused && added < 20000000) {
			snprintf(name, sizeof name, "a-file-with-a-longer-name-%d", added);
			entry_ref ref(base.device, base.directory, name);
			if (ref.name == NULL) {
				refused = true;
				break;
			}
			status_t status = message.AddRef("refs", &ref);
			if (status == B_NO_MEMORY)
				refused = true;
			else if (status != B_OK)
				_exit(13);
			else
				added++;
		}
		if (!refused || added < 1000)
			_exit(14);
		type_code type;
		int32 count;
		if (message.GetInfo("refs", &type, &count) != B_OK || count != added)
			_exit(15);
		entry_ref found;
		for (int32 i = 0; i < count; i++) {
			status_t status = message.FindRef("refs", i, &found);
			if (status == B_NO_MEMORY)
				continue;
			snprintf(name, sizeof name, "a-file-with-a-longer-name-%d", i);
			if (status != B_OK || found.name == NULL ||
			    strcmp(found.name, name) != 0)
				_exit(16);
		}
		_exit(0);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status)) << status;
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

// A path with a '/' in it starts at the folder given, an absolute one at
// the root ("/boot/..." in the boot volume); the entry then names where it
// went, and a path that names no entry is refused.
TEST_F(Moves, MoveToAPathStartsAtTheFolderOrTheRoot)
{
	make_folder("to/sub");
	std::filesystem::create_directories(boot() + "/apps");
	BDirectory target(path("to").c_str());
	const struct {
		std::string given;
		status_t status;
		std::string lands; // the host path it lands at, empty: nowhere
	} cases[] = {
	    {"sub/renamed", B_OK, path("to/sub/renamed")},
	    {path("absolute"), B_OK, path("absolute")},
	    {"/boot/apps/booted", B_OK, boot() + "/apps/booted"},
	    {"sub/", B_FILE_EXISTS, ""}, // the folder there, as rename(2) says
	    {"missing/x", B_ENTRY_NOT_FOUND, ""},
	    // A name in the root is one there, never one in the current folder
	    // (the test's own here): /usr is taken, so nothing moves.
	    {"/usr", B_FILE_EXISTS, ""},
	};
	std::string cwd = make_folder("cwd");
	char saved[4096];
	ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
	ASSERT_EQ(chdir(cwd.c_str()), 0);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.given);
		write_file(path("tool"), "x");
		BEntry entry(path("tool").c_str());
		EXPECT_EQ(entry.MoveTo(&target, c.given.c_str(), false), c.status);
		if (c.lands.empty()) {
			EXPECT_TRUE(std::filesystem::exists(path("tool")));
			EXPECT_TRUE(std::filesystem::is_empty(cwd));
			continue;
		}
		EXPECT_EQ(read_file(c.lands), "x");
		BPath moved(&entry);
		ASSERT_EQ(moved.InitCheck(), B_OK);
		BPath expected(c.given[0] == '/' ? c.given.c_str()
		                                 : path("to/" + c.given).c_str());
		EXPECT_STREQ(moved.Path(), expected.Path());
	}
	EXPECT_EQ(chdir(saved), 0);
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

// Across file systems a file moves as with mv, and replaces an entry only
// with clobber; a folder does not cross.
TEST_F(Moves, MoveToAnotherFileSystemCopiesRenamesAndRemoves)
{
	std::string other = make_folder("tmpfs");
	ScratchMount mount("tmpfs", other);
	if (!mount.failure().empty())
		GTEST_SKIP() << mount.failure();
	BDirectory target(other.c_str());

	write_file(path("tool"), "new");
	chmod(path("tool").c_str(), 0741);
	write_file(other + "/tool", "old");
	BEntry entry(path("tool").c_str());
	EXPECT_EQ(entry.MoveTo(&target, nullptr, false), B_FILE_EXISTS);
	EXPECT_EQ(read_file(other + "/tool"), "old");
	EXPECT_EQ(entry.MoveTo(&target, nullptr, true), B_OK);
	EXPECT_FALSE(std::filesystem::exists(path("tool")));
	EXPECT_EQ(read_file(other + "/tool"), "new");
	struct stat st;
	ASSERT_EQ(stat((other + "/tool").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0741u);
	BPath moved(&entry);
	EXPECT_EQ(std::string(moved.Path()), other + "/tool");

	std::filesystem::create_symlink("tool", path("link"));
	BEntry link(path("link").c_str());
	EXPECT_EQ(link.MoveTo(&target, nullptr, false), B_OK);
	EXPECT_EQ(std::filesystem::read_symlink(other + "/link"), "tool");

	make_folder("folder");
	BEntry folder(path("folder").c_str());
	EXPECT_EQ(folder.MoveTo(&target, nullptr, true), B_CROSS_DEVICE_LINK);
	EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
}

using Folders = ScratchTest;

TEST_F(Folders, CreateDirectoryMakesAndSetsOrReportsTheName)
{
	BDirectory addons(root().c_str());
	ASSERT_EQ(addons.InitCheck(), B_OK);
	BDirectory tracker;
	ASSERT_EQ(addons.CreateDirectory("Tracker", &tracker), B_OK);
	EXPECT_EQ(tracker.InitCheck(), B_OK);
	ASSERT_EQ(tracker.CreateDirectory("inner", nullptr), B_OK);
	EXPECT_TRUE(std::filesystem::is_directory(path("Tracker/inner")));

	// Taken: B_FILE_EXISTS and the directory given stays as it was.
	BDirectory other(path("Tracker").c_str());
	write_file(path("plain"), "");
	EXPECT_EQ(addons.CreateDirectory("Tracker", &other), B_FILE_EXISTS);
	EXPECT_EQ(addons.CreateDirectory("plain", &other), B_FILE_EXISTS);
	EXPECT_EQ(other.CreateDirectory("inner", nullptr), B_FILE_EXISTS);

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
	make_folder("other");
	write_file(path("other/b"), "");
	BDirectory folder(path("list").c_str());

	std::set<std::string> names;
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		names.insert(ref.name);
		EXPECT_EQ(path_of(ref), path("list/") + ref.name);
	}
	EXPECT_EQ(names, (std::set<std::string>{"a", "link", "sub"}));

	// Reset through its node, the folder lists its new self.
	BNode& node = folder;
	ASSERT_EQ(node.SetTo(path("other").c_str()), B_OK);
	ASSERT_EQ(folder.GetNextRef(&ref), B_OK);
	EXPECT_STREQ(ref.name, "b");
	EXPECT_EQ(path_of(ref), path("other/b"));
	EXPECT_EQ(folder.GetNextRef(&ref), B_ENTRY_NOT_FOUND);
}

// Folders the layer makes are 0755 whatever the umask: neither open to
// everyone under 000 nor closed to others under 077.
TEST_F(Folders, MadeFoldersAre0755WhateverTheUmask)
{
	for (mode_t mask : {(mode_t)0000, (mode_t)0077}) {
		SCOPED_TRACE("umask " + std::to_string(mask));
		std::string name = "u" + std::to_string(mask);
		mode_t saved = umask(mask);
		BDirectory parent(root().c_str());
		BDirectory made;
		status_t created = parent.CreateDirectory(name.c_str(), &made);
		setenv("BE_BOOT_VOLUME", path(name + "-boot").c_str(), 1);
		BPath addons;
		status_t found =
		    find_directory(B_USER_ADDONS_DIRECTORY, &addons, true, nullptr);
		umask(saved);
		ASSERT_EQ(created, B_OK);
		ASSERT_EQ(found, B_OK);
		for (const std::string& folder :
		     {path(name), path(name + "-boot"), path(name + "-boot/home"),
		      path(name + "-boot/home/config"),
		      path(name + "-boot/home/config/add-ons")}) {
			SCOPED_TRACE(folder);
			struct stat st;
			ASSERT_EQ(stat(folder.c_str(), &st), 0);
			EXPECT_EQ(st.st_mode & 07777, 0755u);
		}
	}
	setenv("BE_BOOT_VOLUME", boot().c_str(), 1);
}

} // namespace

// Refs into A made, then another process swaps A and B without pause
// (renameat2 RENAME_EXCHANGE) while every ref is typed: a write lands in A,
// wherever A now is, or fails; never in B, which no ref named.
TEST_F(Refs, FoldersSwappedDuringAWalkNeverTakeAWriteMeantForTheOther)
{
	const int kFiles = 10000;
	make_folder("A");
	make_folder("B");
	std::vector<entry_ref> refs(kFiles);
	for (int i = 0; i < kFiles; i++) {
		std::string name = "/f" + std::to_string(i);
		write_file(path("A" + name), "");
		write_file(path("B" + name), "");
		ASSERT_EQ(get_ref_for_path(path("A" + name).c_str(), &refs[i]), B_OK);
	}
	struct stat b;
	ASSERT_EQ(stat(path("B").c_str(), &b), 0);

	std::string a = path("A"), bPath = path("B");
	pid_t swapper = fork();
	if (swapper == 0) {
		for (;;)
			renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, bPath.c_str(),
			          RENAME_EXCHANGE);
	}
	ASSERT_GT(swapper, 0);
	int typed = 0;
	for (const entry_ref& ref : refs) {
		BEntry entry(&ref, true);
		if (entry.InitCheck() != B_OK || !entry.IsFile())
			continue;
		BNode node(&entry);
		if (node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/a", 7) == 7)
			typed++;
	}
	kill(swapper, SIGKILL);
	waitpid(swapper, nullptr, 0);

	// B is the folder of B's inode, wherever the swaps left it.
	struct stat now;
	ASSERT_EQ(stat(a.c_str(), &now), 0);
	std::string inB = now.st_ino == b.st_ino ? a : bPath;
	std::string inA = inB == a ? bPath : a;
	int typedInB = 0, typedInA = 0;
	for (int i = 0; i < kFiles; i++) {
		std::string name = "/f" + std::to_string(i);
		typedInB += file_type_of(inB + name).has_value();
		typedInA += file_type_of(inA + name).has_value();
	}
	EXPECT_EQ(typedInB, 0);
	EXPECT_EQ(typedInA, typed);
	EXPECT_GT(typed, 0);
}

namespace
{

// Another process exchanges the entries at a and b (renameat2
// RENAME_EXCHANGE) once, as someone who may write their folder can.
void exchange_in_another_process(const std::string& a, const std::string& b)
{
	pid_t child = fork();
	if (child == 0)
		_exit(renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(),
		                RENAME_EXCHANGE) == 0
		          ? 0
		          : 1);
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
	    << "cannot exchange " << a << " and " << b;
}

ino_t inode_of(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A folder (or an entry in it) is set, then another process swaps the
// folder for a link to a folder of someone else's. Every later call of the
// object reaches the folder it was set to, where that now is (mine.moved),
// never the one the link leads to (theirs): a listing, a move into it or
// out of it, a folder below it, a folder made in it, and its path.
TEST_F(Folders, FolderSwappedForALinkAfterItWasSetIsTheOneReached)
{
	const struct {
		const char* name;
		// What the object does after the swap; false when it failed.
		bool (*act)(BDirectory& mine, BEntry& file, const std::string& at);
		// The entry it must have reached, below mine.moved (empty: none),
		// and what must stay as it was in theirs.
		const char* reached;
	} cases[] = {
	    {"listing",
	     [](BDirectory& mine, BEntry&, const std::string&) {
		     entry_ref ref;
		     return mine.GetNextRef(&ref) == B_OK &&
		            std::string(ref.name) == "file" &&
		            path_of(ref).find("/mine.moved/file") != std::string::npos;
	     },
	     "file"},
	    {"move into",
	     [](BDirectory& mine, BEntry&, const std::string& at) {
		     BEntry entry((at + "/new").c_str());
		     return entry.MoveTo(&mine, nullptr, false) == B_OK;
	     },
	     "new"},
	    {"move out of",
	     [](BDirectory&, BEntry& file, const std::string& at) {
		     BDirectory target((at + "/target").c_str());
		     return file.MoveTo(&target, "moved", false) == B_OK &&
		            read_file(at + "/target/moved") == "mine";
	     },
	     ""},
	    {"folder below",
	     [](BDirectory& mine, BEntry&, const std::string& at) {
		     BDirectory sub(&mine, "sub");
		     struct stat st;
		     return sub.GetStat(&st) == B_OK &&
		            st.st_ino == inode_of(at + "/mine.moved/sub");
	     },
	     "sub"},
	    {"folder made",
	     [](BDirectory& mine, BEntry&, const std::string&) {
		     BDirectory made;
		     return mine.CreateDirectory("made", &made) == B_OK &&
		            made.CreateDirectory("inner", nullptr) == B_OK;
	     },
	     "made/inner"},
	    {"path",
	     [](BDirectory&, BEntry& file, const std::string& at) {
		     BPath shown(&file);
		     return shown.InitCheck() == B_OK &&
		            std::string(shown.Path()) == at + "/mine.moved/file";
	     },
	     "file"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::string at = make_folder(c.name);
		make_folder(std::string(c.name) + "/mine/sub");
		make_folder(std::string(c.name) + "/theirs/sub");
		make_folder(std::string(c.name) + "/target");
		write_file(at + "/mine/file", "mine");
		write_file(at + "/theirs/file", "theirs");
		write_file(at + "/new", "new");
		ASSERT_EQ(symlink("theirs", (at + "/mine.moved").c_str()), 0);
		BDirectory mine((at + "/mine").c_str());
		BEntry file((at + "/mine/file").c_str());
		ASSERT_EQ(mine.InitCheck(), B_OK);
		ASSERT_EQ(file.InitCheck(), B_OK);

		exchange_in_another_process(at + "/mine", at + "/mine.moved");
		EXPECT_TRUE(c.act(mine, file, at));
		if (c.reached[0] != '\0') {
			EXPECT_TRUE(
			    std::filesystem::exists(at + "/mine.moved/" + c.reached));
		}
		std::set<std::string> theirs;
		for (const auto& entry :
		     std::filesystem::recursive_directory_iterator(at + "/theirs"))
			theirs.insert(entry.path().filename());
		EXPECT_EQ(theirs, (std::set<std::string>{"file", "sub"}));
		EXPECT_EQ(read_file(at + "/theirs/file"), "theirs");
	}
}

// The same swap before a move to another file system: the copy is made of
// the entry set, from the folder it is in now, and that entry is the one
// removed; the file the link leads to stays where it is, untouched.
TEST_F(Moves, AMoveAcrossFileSystemsOutOfASwappedFolderTakesItsOwnEntry)
{
	std::string other = make_folder("tmpfs");
	ScratchMount mount("tmpfs", other);
	if (!mount.failure().empty())
		GTEST_SKIP() << mount.failure();
	make_folder("mine");
	make_folder("theirs");
	write_file(path("mine/file"), "mine");
	write_file(path("theirs/file"), "theirs");
	ASSERT_EQ(symlink("theirs", path("mine.moved").c_str()), 0);
	BEntry file(path("mine/file").c_str());
	BDirectory target(other.c_str());
	ASSERT_EQ(file.InitCheck(), B_OK);

	exchange_in_another_process(path("mine"), path("mine.moved"));
	EXPECT_EQ(file.MoveTo(&target, nullptr, false), B_OK);
	EXPECT_EQ(read_file(other + "/file"), "mine");
	EXPECT_FALSE(std::filesystem::exists(path("mine.moved/file")));
	EXPECT_EQ(read_file(path("theirs/file")), "theirs");
	BPath moved(&file);
	EXPECT_STREQ(moved.Path(), (other + "/file").c_str());
}
