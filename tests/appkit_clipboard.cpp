// The clipboard: commits seen across processes, a lock that holds across
// processes and threads and dies with its holder, a store that is never
// torn, never trusted when damaged or foreign, and private to the user.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Clipboard.h>
#include <Message.h>

#include "../libbe/private/clipboard_lock.h"
#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

const char kField[] = "Tolvarin-Brasswold";

// Run code in a child process; its result is the child's exit status.
pid_t in_child(const std::function<int()>& code)
{
	// fork copies the stdio buffer too; flushed first, pending text cannot be printed a second
	// time by a child that flushes.
	fflush(stdout);
	pid_t pid = fork();
	if (pid == 0)
		_exit(code());
	return pid;
}

// A child ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, gives 137. If
// there is no such child to wait for, the result is -1.
int exit_status(pid_t pid)
{
	int status;
	if (waitpid(pid, &status, 0) != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Replace the clipboard's content by field = value and commit it.
status_t put(BClipboard* clipboard, const std::string& value,
             const char* field = kField)
{
	// A failed Lock holds nothing, so this return needs no Unlock. Past this point each path runs
	// through the one below.
	if (!clipboard->Lock())
		return B_ERROR;
	clipboard->Clear();
	status_t status = clipboard->Data()->AddString(field, value.c_str());
	if (status == B_OK)
		status = clipboard->Commit();
	clipboard->Unlock();
	return status;
}

// The committed value of field, or nothing.
std::optional<std::string> get(BClipboard* clipboard,
                               const char* field = kField)
{
	if (!clipboard->Lock())
		return std::nullopt;
	std::optional<std::string> value;
	const char* text;
	// Copied into a string while the lock is held, since text points into the clipboard's own
	// message.
	if (clipboard->Data()->FindString(field, &text) == B_OK)
		value = text;
	clipboard->Unlock();
	return value;
}

// False when chattr is absent, lacks the privilege or meets a file system without the flag, which
// lets a caller skip its test.
bool set_immutable(const std::string& path, bool on)
{
	std::string command = std::string("chattr ") + (on ? "+i" : "-i") + " '" +
	                      path + "' >/dev/null 2>&1";
	return system(command.c_str()) == 0;
}

class Clipboard : public ScratchTest
{
protected:
	std::string folder() const
	{
		return boot() + "/home/config/settings/typeclip/clipboard";
	}
	std::string store() const
	{
		return folder() + "/system";
	}
};

TEST_F(Clipboard, CommitInOneProcessIsSeenByAnother)
{
	pid_t writer = in_child([] { return put(be_clipboard, "from child"); });
	// Waiting for the child first makes sure that its commit is complete before this process
	// reads.
	ASSERT_EQ(exit_status(writer), 0);
	EXPECT_EQ(get(be_clipboard), "from child");

	ASSERT_EQ(put(be_clipboard, "from parent"), B_OK);
	pid_t reader =
	    in_child([] { return get(be_clipboard) == "from parent" ? 0 : 1; });
	EXPECT_EQ(exit_status(reader), 0);
	ASSERT_TRUE(be_clipboard->Lock());
	// One commit by the child and one by the parent make 2; the reader's lock adds nothing.
	EXPECT_EQ(be_clipboard->SystemCount(), 2u);
	be_clipboard->Unlock();
}

TEST_F(Clipboard, LockWaitsWhileAnotherProcessHoldsIt)
{
	setenv("BE_CLIPBOARD_WAIT", "4", 1);
	ASSERT_EQ(put(be_clipboard, "before"), B_OK);
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t holder = in_child([&] {
		if (!be_clipboard->Lock())
			return 1;
		if (write(ready[1], "L", 1) != 1)
			return 1;
		// Well within the wait the setting gives, longer than a tenth of it.
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		be_clipboard->Clear();
		be_clipboard->Data()->AddString(kField, "late");
		status_t status = be_clipboard->Commit();
		be_clipboard->Unlock();
		return status == B_OK ? 0 : 1;
	});
	char c;
	ASSERT_EQ(read(ready[0], &c, 1), 1);
	// Taken only once the holder has committed and let go.
	EXPECT_EQ(get(be_clipboard), "late");
	EXPECT_EQ(exit_status(holder), 0);
	unsetenv("BE_CLIPBOARD_WAIT");
	close(ready[0]);
	close(ready[1]);
}

TEST_F(Clipboard, HolderKilledWhileLockedLeavesItUnlocked)
{
	ASSERT_EQ(put(be_clipboard, "kept"), B_OK);
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t holder = in_child([&] {
		if (!be_clipboard->Lock())
			return 1;
		// Changed but not committed, so it exists only in the child's memory and must vanish with
		// it.
		be_clipboard->Data()->AddString("uncommitted", "x");
		if (write(ready[1], "L", 1) != 1)
			return 1;
		// Keeps the lock held until the kill, so that no Unlock of the child's own can release it.
		pause();
		return 0;
	});
	char c;
	ASSERT_EQ(read(ready[0], &c, 1), 1);
	kill(holder, SIGKILL);
	EXPECT_EQ(exit_status(holder), 128 + SIGKILL);

	// Should the lock outlive its holder, the test ends here, loudly.
	alarm(30);
	EXPECT_EQ(get(be_clipboard), "kept");
	EXPECT_EQ(get(be_clipboard, "uncommitted"), std::nullopt);
	alarm(0);
	close(ready[0]);
	close(ready[1]);
}

// A record that shows whether it is whole: the blob repeats the id.
std::string record_blob(const std::string& id)
{
	std::string blob;
	// At least 64 KiB, so that a write caught halfway is likely to show. For the id "3:17" each
	// round adds 5 bytes, and 13108 rounds give 65540.
	while (blob.size() < 65536)
		blob += id + ";";
	return blob;
}

// 0 when data is one whole record.
int check_record(const BMessage& data)
{
	const char* id;
	const char* blob;
	if (data.FindString("id", &id) != B_OK ||
	    data.FindString("blob", &blob) != B_OK)
		return 2;
	// The blob is rebuilt from the id and compared, which catches a mixture of two commits; the
	// count of names catches a field left over from another. The result is 2 for a missing field
	// and 3 for a mismatch, and callers add an offset to tell who saw it.
	return record_blob(id) == blob && data.CountNames(B_ANY_TYPE) == 2 ? 0 : 3;
}

TEST_F(Clipboard, ConcurrentCommittersNeverTearTheStore)
{
	const int kWriters = 8, kCommits = 100, kReaders = 2, kReads = 300;
	// The lock spans clearing, filling and committing, so no other writer can come between them.
	auto commit = [](const std::string& id) -> status_t {
		if (!be_clipboard->Lock())
			return B_ERROR;
		be_clipboard->Clear();
		be_clipboard->Data()->AddString("id", id.c_str());
		be_clipboard->Data()->AddString("blob", record_blob(id).c_str());
		status_t status = be_clipboard->Commit();
		be_clipboard->Unlock();
		return status;
	};
	ASSERT_EQ(commit("initial"), B_OK);

	std::vector<pid_t> children;
	for (int w = 0; w < kWriters; w++) {
		children.push_back(in_child([&, w] {
			for (int i = 0; i < kCommits; i++) {
				if (commit(std::to_string(w) + ":" + std::to_string(i)) != B_OK)
					return 1;
			}
			return 0;
		}));
	}
	// Copied before the readers are added, so that the writers can be waited for on their own and
	// be told apart by position below.
	std::vector<pid_t> writers = children;
	// Readers through the lock...
	for (int r = 0; r < kReaders; r++) {
		children.push_back(in_child([&] {
			for (int i = 0; i < kReads; i++) {
				if (!be_clipboard->Lock())
					return 1;
				int result = check_record(*be_clipboard->Data());
				be_clipboard->Unlock();
				if (result != 0)
					return 10 + result;
			}
			return 0;
		}));
	}
	// ...and of the file itself, with no lock at all, until the writers
	// are done: the 8-byte header of the store, then the message.
	std::string storePath = store();
	// Outside the clipboard's folder, so that it does not count among the entries checked at the
	// end.
	std::string done = path("writers-done");
	for (int r = 0; r < kReaders; r++) {
		children.push_back(in_child([&] {
			while (!fs::exists(done)) {
				// This reader takes no lock, so it finds whole records only if a commit puts the
				// new store in place in one step. A rewrite in place could be seen here as a short
				// or mixed message.
				std::string bytes = read_file(storePath);
				BMessage raw;
				if (bytes.size() < 8 ||
				    raw.Unflatten(bytes.data() + 8, bytes.size() - 8) != B_OK)
					return 20;
				if (check_record(raw) != 0)
					return 30 + check_record(raw);
			}
			return 0;
		}));
	}
	for (pid_t writer : writers)
		EXPECT_EQ(exit_status(writer), 0);
	// Made only after the last writer has ended. The unlocked readers loop until it exists, so
	// waiting for them earlier would never finish.
	write_file(done, "");
	for (size_t i = writers.size(); i < children.size(); i++)
		EXPECT_EQ(exit_status(children[i]), 0);
	fs::remove(done);

	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(check_record(*be_clipboard->Data()), 0);
	// Every commit counted: none was lost to another.
	EXPECT_EQ(be_clipboard->SystemCount(), 1u + kWriters * kCommits);
	be_clipboard->Unlock();
	// No temporary file is left behind.
	int entries = 0;
	for (const auto& entry : fs::directory_iterator(folder())) {
		EXPECT_EQ(entry.path().filename(), "system");
		entries++;
	}
	EXPECT_EQ(entries, 1);
}

TEST_F(Clipboard, DamagedStoreReadsAsEmptyAndTheNextCommitReplacesIt)
{
	ASSERT_EQ(put(be_clipboard, "good"), B_OK);
	const std::string good = read_file(store());
	// With more than 20 bytes, half of the store is at least 10, so the "cut in half" case falls
	// behind the 8-byte header and into the message.
	ASSERT_GT(good.size(), 20u);
	// A valid store: if the link to it were followed, its record would be read and the clipboard
	// would not be empty.
	std::string elsewhere = make_file("elsewhere", good);

	struct Case {
		const char* what;
		std::function<void()> damage;
	};
	const std::vector<Case> cases = {
	    {"missing", [&] { fs::remove(store()); }},
	    {"empty", [&] { write_file(store(), ""); }},
	    {"header only", [&] { write_file(store(), good.substr(0, 8)); }},
	    {"cut in the header", [&] { write_file(store(), good.substr(0, 5)); }},
	    {"cut in half",
	     [&] { write_file(store(), good.substr(0, good.size() / 2)); }},
	    {"last byte missing",
	     [&] { write_file(store(), good.substr(0, good.size() - 1)); }},
	    {"garbage", [&] { write_file(store(), std::string(300, '\xa5')); }},
	    {"other magic", [&] { write_file(store(), "XXXX" + good.substr(4)); }},
	    {"a FIFO",
	     [&] {
		     fs::remove(store());
		     // Opening a FIFO for reading normally blocks until a writer comes, so reading it like
		     // a plain file would hang the test.
		     ASSERT_EQ(mkfifo(store().c_str(), 0600), 0);
	     }},
	    {"a link to a store",
	     [&] {
		     fs::remove(store());
		     fs::create_symlink(elsewhere, store());
	     }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Each case starts from a good store, so what it finds is due to its own damage and not to
		// the case before.
		ASSERT_EQ(put(be_clipboard, "good"), B_OK);
		c.damage();
		ASSERT_TRUE(be_clipboard->Lock());
		ASSERT_NE(be_clipboard->Data(), nullptr);
		EXPECT_TRUE(be_clipboard->Data()->IsEmpty());
		be_clipboard->Data()->AddString(kField, "replaced");
		EXPECT_EQ(be_clipboard->Commit(), B_OK);
		be_clipboard->Unlock();
		EXPECT_EQ(get(be_clipboard), "replaced");
		// symlink_status looks at the entry itself. With plain status, a link to a regular file
		// would pass as one.
		EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store())));
	}
	// The link was replaced, not followed.
	EXPECT_EQ(read_file(elsewhere), good);
}

TEST_F(Clipboard, LockIsRefusedWhenTheFolderCannotBeReached)
{
	std::string parent = fs::path(folder()).parent_path();
	struct Case {
		const char* what;
		std::function<void()> block;
	};
	const std::vector<Case> cases = {
	    {"a file where a parent folder must be",
	     [&] {
		     fs::create_directories(fs::path(parent).parent_path());
		     write_file(parent, "not a folder");
	     }},
	    {"a file where the folder must be",
	     [&] {
		     fs::create_directories(parent);
		     write_file(folder(), "not a folder");
	     }},
	    {"the folder of another user",
	     [&] {
		     fs::create_directories(folder());
		     // Giving a folder away needs privilege. The assertion leaves only this lambda, though
		     // it still marks the test as failed.
		     ASSERT_EQ(chown(folder().c_str(), 65534, 65534), 0);
	     }},
	    // Last: what follows looks into the decoy.
	    {"a link where the folder must be",
	     [&] {
		     fs::create_directories(parent);
		     fs::create_symlink(make_folder("decoy"), folder());
	     }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Every case builds its own obstacle in a tree that does not exist yet; leftovers of the
		// last one would get in its way.
		fs::remove_all(boot() + "/home");
		fs::remove_all(path("decoy"));
		c.block();
		EXPECT_FALSE(be_clipboard->Lock());
		EXPECT_FALSE(be_clipboard->IsLocked());
		// After a refused Lock the clipboard behaves as if never locked: no data to reach, and a
		// commit is turned down.
		EXPECT_EQ(be_clipboard->Data(), nullptr);
		EXPECT_EQ(be_clipboard->Commit(), B_NOT_ALLOWED);
		be_clipboard->Unlock(); // harmless
	}
	// Nothing was made through the link.
	EXPECT_TRUE(fs::is_empty(path("decoy")));

	// A name that would lead out of the folder is no store at all.
	BClipboard sneaky("../escape");
	EXPECT_FALSE(sneaky.Lock());
}

TEST_F(Clipboard, CommitIntoAnImmutableFolderFailsAndKeepsTheOldStore)
{
	ASSERT_EQ(put(be_clipboard, "old"), B_OK);
	const std::string before = read_file(store());
	if (!set_immutable(folder(), true))
		GTEST_SKIP() << "chattr +i is not available here";

	ASSERT_TRUE(be_clipboard->Lock());
	const char* text = NULL;
	ASSERT_EQ(be_clipboard->Data()->FindString(kField, &text), B_OK);
	EXPECT_STREQ(text, "old");
	ASSERT_EQ(be_clipboard->Clear(), B_OK);
	be_clipboard->Data()->AddString(kField, "new");
	// The flag forbids new entries in the folder, while the lock and the read above still have to
	// work with those that exist.
	EXPECT_EQ(be_clipboard->Commit(), B_NOT_ALLOWED);
	be_clipboard->Unlock();

	// Read back while the folder is still immutable: the failed commit must leave neither "new" in
	// memory nor a changed store.
	EXPECT_EQ(get(be_clipboard), "old");
	// Cleared again, as nothing in an immutable folder can be removed and the scratch tree could
	// not be taken down.
	set_immutable(folder(), false);
	EXPECT_EQ(read_file(store()), before);
	int entries = 0;
	for (const auto& entry : fs::directory_iterator(folder())) {
		(void)entry;
		entries++;
	}
	// Just the old store: the failed commit leaves no partly written file beside it.
	EXPECT_EQ(entries, 1);
}

TEST_F(Clipboard, StoreOfAnotherUserIsNotRead)
{
	ASSERT_EQ(put(be_clipboard, "planted"), B_OK);
	ASSERT_EQ(chown(store().c_str(), 65534, 65534), 0);
	// The store itself is intact. Its owner alone makes it read as though the field were absent.
	EXPECT_EQ(get(be_clipboard), std::nullopt);

	ASSERT_EQ(put(be_clipboard, "mine"), B_OK);
	EXPECT_EQ(get(be_clipboard), "mine");
	struct stat st;
	ASSERT_EQ(stat(store().c_str(), &st), 0);
	// The new store must be a new file, since writing into the old one would have kept its foreign
	// owner.
	EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(Clipboard, StoreIsPrivateWhateverTheUmask)
{
	// A folder someone made readable by others is closed again.
	fs::create_directories(folder());
	chmod(folder().c_str(), 0755);
	// With a umask of 0 nothing is masked away, so the modes found below are those the clipboard
	// asked for. The old mask is put back before the assertion, which may leave the test.
	mode_t saved = umask(0);
	status_t status = put(be_clipboard, "private");
	umask(saved);
	ASSERT_EQ(status, B_OK);

	struct stat st;
	ASSERT_EQ(stat(folder().c_str(), &st), 0);
	// The mask 07777 drops the file type but keeps the set-id and sticky bits, so those have to be
	// clear as well.
	EXPECT_EQ(st.st_mode & 07777, 0700u);
	ASSERT_EQ(stat(store().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);

	// Made from nothing, the folder is 0700 too.
	fs::remove_all(boot() + "/home");
	saved = umask(0);
	status = put(be_clipboard, "private");
	umask(saved);
	ASSERT_EQ(status, B_OK);
	ASSERT_EQ(stat(folder().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(Clipboard, LockBelongsToOneThreadAndNests)
{
	EXPECT_EQ(be_clipboard->Data(), nullptr);
	EXPECT_EQ(be_clipboard->Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(be_clipboard->Commit(), B_NOT_ALLOWED);
	EXPECT_EQ(be_clipboard->Revert(), B_NOT_ALLOWED);
	ASSERT_EQ(put(be_clipboard, "committed"), B_OK);

	ASSERT_TRUE(be_clipboard->Lock());
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Data()->AddString("scratch", "x");
	// Revert goes back to the committed message, which drops "scratch" and leaves the one field;
	// adding it again makes the 2 names counted after the inner Unlock.
	ASSERT_EQ(be_clipboard->Revert(), B_OK);
	EXPECT_EQ(be_clipboard->Data()->CountNames(B_ANY_TYPE), 1);
	be_clipboard->Data()->AddString("scratch", "x");
	be_clipboard->Unlock();
	// Still held at the outer level, with the change.
	ASSERT_NE(be_clipboard->Data(), nullptr);
	EXPECT_EQ(be_clipboard->Data()->CountNames(B_ANY_TYPE), 2);

	std::atomic<bool> otherLocked(false);
	// Starts as true, so that only the thread's own look at the data can make it false.
	std::atomic<bool> otherSawData(true);
	std::thread other([&] {
		otherSawData = be_clipboard->Data() != nullptr;
		be_clipboard->Lock();
		otherLocked = true;
		be_clipboard->Unlock();
	});
	// Time enough for the other thread to get in if the inner Unlock had wrongly released the
	// lock.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	EXPECT_FALSE(otherLocked);
	be_clipboard->Unlock();
	other.join();
	EXPECT_TRUE(otherLocked);
	EXPECT_FALSE(otherSawData);

	// The change was never committed: the last Unlock dropped it.
	EXPECT_EQ(get(be_clipboard, "scratch"), std::nullopt);
	EXPECT_EQ(get(be_clipboard), "committed");
}

} // namespace

namespace
{

// Run code in a thread and wait at most two seconds for it; false when it
// has not returned by then (it is then left blocked, and the test fails).
bool returns_in_time(const std::function<void()>& code)
{
	// Shared with the thread and captured by value, because a blocked thread outlives this call
	// and may still write to it later.
	auto done = std::make_shared<std::atomic<bool>>(false);
	std::thread([code, done] {
		code();
		*done = true;
	}).detach();
	// 200 rounds of 10 ms make the two seconds. The thread is detached, as joining a blocked one
	// would hang here too.
	for (int i = 0; i < 200 && !*done; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	return *done;
}

} // namespace

// Clipboards of one name or several, locked together in one thread, or in
// several threads at once: nobody waits for themselves.
TEST_F(Clipboard, ManyClipboardsLockInOneThreadWithoutWaitingForItself)
{
	ASSERT_EQ(put(be_clipboard, "system's"), B_OK);
	EXPECT_TRUE(returns_in_time([] {
		ASSERT_TRUE(be_clipboard->Lock());
		BClipboard other("other");
		ASSERT_TRUE(other.Lock());
		// A second object for the store that be_clipboard already holds. Were the two treated as
		// strangers, this Lock would wait for its own thread.
		BClipboard second("system");
		ASSERT_TRUE(second.Lock());
		const char* text = NULL;
		ASSERT_EQ(second.Data()->FindString(kField, &text), B_OK);
		EXPECT_STREQ(text, "system's");
		other.Data()->AddString(kField, "other's");
		EXPECT_EQ(other.Commit(), B_OK);
		// Released in an order that is not the reverse of locking; each clipboard can be let go
		// independently of the others.
		second.Unlock();
		other.Unlock();
		be_clipboard->Unlock();
	}));
	BClipboard other("other");
	EXPECT_EQ(get(&other), "other's");
	EXPECT_EQ(get(be_clipboard), "system's");

	std::vector<std::thread> threads;
	std::atomic<int> done(0);
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&, i] {
			// Even threads hold "other" and then take the system clipboard, while odd ones take
			// the system one through two objects. A deadlock between them would show as a join
			// that never returns.
			BClipboard mine(i % 2 ? "system" : "other");
			for (int round = 0; round < 20; round++) {
				if (mine.Lock() && be_clipboard->Lock()) {
					be_clipboard->Unlock();
					mine.Unlock();
				}
			}
			done++;
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(done, 8);
}

// While this process holds one clipboard, another process waits for any.
TEST_F(Clipboard, AnotherProcessWaitsWhileOneClipboardIsHeld)
{
	BClipboard other("other");
	ASSERT_TRUE(other.Lock());
	// Forked while this process holds a lock, the child starts with a copy of that state and must
	// still not take itself for the holder.
	pid_t child = in_child([] { return put(be_clipboard, "late"); });
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	int status;
	// With WNOHANG, 0 means that the child is still running, so its put is waiting though it wants
	// a clipboard of another name.
	EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child did not wait";
	other.Unlock();
	EXPECT_EQ(exit_status(child), 0);
	EXPECT_EQ(get(be_clipboard), "late");
}

// Out of descriptors, the lock fails and says so.
TEST_F(Clipboard, LockOutOfDescriptorsKeepsItsStatus)
{
	ASSERT_EQ(put(be_clipboard, "kept"), B_OK);
	// Descriptors are used up in a child, which keeps this process able to go on. Its exit status
	// tells what went wrong: 3 for the preparation, 1 for a Lock that succeeded, 2 for a wrong
	// status or an empty reason.
	pid_t child = in_child([] {
		if (!leave_no_descriptor())
			return 3;
		if (be_clipboard->Lock())
			return 1;
		std::string where, why;
		status_t status = BPrivate::clipboard_lock_failure(&where, &why);
		return status == B_NO_MORE_FDS && !why.empty() ? 0 : 2;
	});
	EXPECT_EQ(exit_status(child), 0);
	// The failure was recorded in the child's memory, so here there is still none.
	EXPECT_EQ(BPrivate::clipboard_lock_failure(), B_OK);
	EXPECT_EQ(get(be_clipboard), "kept");
}
