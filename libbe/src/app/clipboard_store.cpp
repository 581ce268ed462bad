#include "clipboard_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "boot_volume.h"
#include "clipboard_lock.h"
#include "crc32.h"
#include "errno_status.h"
#include "folder_walk.h"
#include "settings.h"
#include "tool_support.h"

namespace BPrivate
{

namespace
{

// The folder of the stores, below the boot volume, one component a time.
const char* const kStoreFolder[] = {"home", "config", "settings", "typeclip",
                                    "clipboard"};

const char kMagic[4] = {'T', 'C', 'B', '2'};
const size_t kHeaderSize = 8;
// The CRC-32 of the message follows it, so that a store damaged inside a
// value, which the message layout alone cannot tell, never reads as a
// record that nobody committed.
const size_t kTrailerSize = 4;

// A store name is one plain file name of the folder: nothing that leads
// elsewhere, no leading dot, which the temporary files use, and room for
// their suffix.
bool valid_store_name(const char* name)
{
	return name != NULL && name[0] != '\0' && name[0] != '.' &&
	       strchr(name, '/') == NULL && strlen(name) <= 200;
}

status_t last_error()
{
	return status_from_errno(errno);
}

void put_u32(char* out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out[i] = (char)(value >> (8 * i));
}

uint32 get_u32(const char* in)
{
	uint32 value = 0;
	for (int i = 3; i >= 0; i--)
		value = value << 8 | (uint8)in[i];
	return value;
}

// The temporary names of name's store: ".NAME." and anything. The commit
// writes ".NAME.new"; earlier versions added the writer's pid and more.
bool is_temporary_of(const char* entry, const std::string& name)
{
	return entry[0] == '.' &&
	       strncmp(entry + 1, name.c_str(), name.size()) == 0 &&
	       entry[1 + name.size()] == '.';
}

// Remove what killed writers left: nobody else writes while the folder
// is locked, so every temporary of name there is an orphan.
void remove_orphans(int folder, const std::string& name)
{
	int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	DIR* listing = fdopendir(fd);
	if (listing == NULL) {
		close(fd);
		return;
	}
	while (struct dirent* entry = readdir(listing)) {
		if (is_temporary_of(entry->d_name, name))
			unlinkat(folder, entry->d_name, 0);
	}
	closedir(listing);
}

// The lock every store of the folder shares within this process: a
// recursive mutex, and while it is held the folder's descriptor with the
// flock on it. Never destroyed: clipboards of other images may unlock
// while the process exits.
struct folder_lock {
	std::recursive_mutex mutex;
	int32 depth = 0; // levels held by the thread that holds mutex
	int folder = -1;
};

folder_lock* sLock = NULL;
// Counts the forks: a store locked before the last one is not locked in
// this process.
std::atomic<uint32> sGeneration(0);

// A forked child holds none of its parent's locks: it starts with a lock
// of its own. The parent's descriptor is closed without unlocking, since
// the flock belongs to the parent's open folder that both share.
void forget_parent_lock()
{
	if (sLock->folder >= 0)
		close(sLock->folder);
	sLock = new folder_lock;
	sGeneration++;
}

folder_lock& shared_lock()
{
	static std::once_flag sMade;
	std::call_once(sMade, [] {
		sLock = new folder_lock;
		pthread_atfork(NULL, NULL, forget_parent_lock);
	});
	return *sLock;
}

// Why this thread's last failed lock failed.
struct lock_failure {
	status_t status = B_OK;
	std::string path;
	std::string reason;
};

thread_local lock_failure tLockFailure;

status_t fail_lock(status_t status, const std::string& path,
                   const std::string& reason)
{
	tLockFailure.status = status;
	tLockFailure.path = path;
	tLockFailure.reason = reason;
	return status;
}

// The folder of the stores, reached and made as the class comment says.
status_t open_store_folder(int* folder)
{
	std::string boot;
	status_t status = boot_volume_folder(&boot);
	if (status != B_OK)
		return fail_lock(status, boot, "the boot volume cannot be made");
	FolderWalk walk(boot);
	const size_t count = sizeof(kStoreFolder) / sizeof(kStoreFolder[0]);
	for (size_t i = 0; i < count && walk.InitCheck() == B_OK; i++)
		walk.Enter(kStoreFolder[i], i == count - 1 ? 0700 : 0755);
	if (walk.InitCheck() != B_OK)
		return fail_lock(walk.InitCheck(), walk.RefusedPath(), walk.Reason());

	struct stat st;
	if (fstat(walk.Folder(), &st) != 0)
		return fail_lock(last_error(), walk.Path(), strerror(errno));
	// Root's folder is trusted on the way, but the clipboard is one's own.
	if (st.st_uid != geteuid())
		return fail_lock(B_NOT_ALLOWED, walk.Path(),
		                 "owned by uid " + std::to_string(st.st_uid) +
		                     ", not by the caller");
	// Only the user may see the clipboard. When the mode cannot be fixed
	// (an immutable folder) the folder is still used as it is.
	if ((st.st_mode & 07777) != 0700)
		fchmod(walk.Folder(), 0700);
	*folder = walk.DetachFolder();
	return B_OK;
}

// The process that holds the flock on the folder open at fd, as the kernel
// lists it in /proc/locks; 0 when none does or that cannot be known.
long lock_holder(int fd)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return 0;
	char inode[64];
	snprintf(inode, sizeof inode, "%02x:%02x:%llu", major(st.st_dev),
	         minor(st.st_dev), (unsigned long long)st.st_ino);
	std::ifstream locks("/proc/locks");
	std::string line;
	long pid = 0;
	while (pid == 0 && std::getline(locks, line)) {
		char kind[16], id[64];
		long found;
		if (sscanf(line.c_str(), "%*s %15s %*s %*s %ld %63s", kind, &found,
		           id) == 3 &&
		    strcmp(kind, "FLOCK") == 0 && strcmp(id, inode) == 0 && found > 0)
			pid = found;
	}
	return pid;
}

// How a holder is named: "Lodestrel, process 4711" (the add-on a tracker
// runs, else the program), or "process 4711".
std::string process_name(long pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
	std::vector<std::string> args;
	for (std::string arg; std::getline(file, arg, '\0');)
		args.push_back(arg.substr(arg.rfind('/') + 1));
	std::string name = args.empty() ? "" : args[0];
	// "tracker run [OPTION...] ADDON": the add-on is what holds it.
	if (name == "tracker" && args.size() > 2 && args[1] == "run") {
		for (size_t i = 2; i < args.size(); i++) {
			if (args[i][0] != '-') {
				name = args[i];
				break;
			}
			if (args[i] == "--folder" || args[i] == "--refs-from")
				i++;
		}
	}
	if (name.empty())
		return "process " + std::to_string(pid);
	return name + ", process " + std::to_string(pid);
}

// A blocking flock made by a thread of its own, so that waiters get the
// lock in the kernel's turn while the caller waits for it a bounded time.
// One the caller gave up on lets go of the lock as soon as it has it.
struct flock_waiter {
	std::mutex mutex;
	std::condition_variable changed;
	int fd = -1; // a duplicate: the lock belongs to the open folder
	bool done = false;
	bool abandoned = false;
	int error = 0;
};

void wait_for_flock(std::shared_ptr<flock_waiter> waiter)
{
	int result;
	while ((result = flock(waiter->fd, LOCK_EX)) != 0 && errno == EINTR)
		;
	int error = result == 0 ? 0 : errno;
	std::lock_guard<std::mutex> guard(waiter->mutex);
	waiter->done = true;
	waiter->error = error;
	if (waiter->abandoned) {
		if (result == 0)
			flock(waiter->fd, LOCK_UN);
		close(waiter->fd);
		return;
	}
	waiter->changed.notify_one();
}

// Take the flock on the folder at fd, waiting at most the setting's time
// for another process that holds it. B_OK; B_TIMED_OUT, with who holds it
// as the reason; or the failing call's status.
status_t flock_folder(int fd)
{
	int result;
	while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
		;
	if (result == 0)
		return B_OK;
	if (errno != EWOULDBLOCK)
		return fail_lock(last_error(), "the clipboard folder", strerror(errno));

	std::shared_ptr<flock_waiter> waiter;
	try {
		waiter = std::make_shared<flock_waiter>();
		waiter->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
		if (waiter->fd < 0)
			return fail_lock(last_error(), "the clipboard folder",
			                 strerror(errno));
		std::thread(wait_for_flock, waiter).detach();
	} catch (const std::exception&) {
		if (waiter && waiter->fd >= 0)
			close(waiter->fd);
		return fail_lock(B_NO_MEMORY, "the clipboard folder",
		                 "no thread to wait with");
	}
	// The time runs for one holder: a lock that passed from one process to
	// another meanwhile is busy, not stuck, and the wait starts again.
	long holder = lock_holder(fd);
	std::unique_lock<std::mutex> guard(waiter->mutex);
	while (!waiter->changed.wait_for(
	    guard, std::chrono::milliseconds(clipboard_wait_ms()),
	    [&] { return waiter->done; })) {
		long now = lock_holder(fd);
		if (now == holder) {
			waiter->abandoned = true;
			guard.unlock();
			std::string named;
			try {
				if (holder != 0)
					named = "held by " + process_name(holder);
			} catch (const std::bad_alloc&) {
			}
			return fail_lock(B_TIMED_OUT, "the clipboard folder",
			                 named.empty() ? "held by another process" : named);
		}
		holder = now;
	}
	close(waiter->fd);
	if (waiter->error == 0)
		return B_OK;
	errno = waiter->error;
	return fail_lock(last_error(), "the clipboard folder", strerror(errno));
}

// Take one level of the shared lock; the first opens the folder and takes
// the flock.
status_t lock_folder(int* folder)
{
	folder_lock& lock = shared_lock();
	lock.mutex.lock();
	if (lock.depth == 0) {
		int fd = -1;
		status_t status = open_store_folder(&fd);
		if (status == B_OK) {
			status = flock_folder(fd);
			if (status != B_OK)
				close(fd);
		}
		if (status != B_OK) {
			lock.mutex.unlock();
			return status;
		}
		lock.folder = fd;
	}
	lock.depth++;
	*folder = lock.folder;
	return B_OK;
}

void unlock_folder()
{
	folder_lock& lock = shared_lock();
	if (--lock.depth == 0) {
		// Unlock explicitly: a forked child may share the descriptor.
		flock(lock.folder, LOCK_UN);
		close(lock.folder);
		lock.folder = -1;
	}
	lock.mutex.unlock();
}

} // namespace

ClipboardStore::ClipboardStore(const char* name)
    : fName(name != NULL ? name : ""), fNameValid(valid_store_name(name)),
      fOwner(std::thread::id()), fDepth(0), fGeneration(0), fFolder(-1),
      fCount(0)
{
}

ClipboardStore::~ClipboardStore()
{
	// A clipboard destroyed while locked gives its levels back.
	while (IsLocked())
		Unlock();
}

bool ClipboardStore::Lock()
{
	if (!fNameValid) {
		fail_lock(B_BAD_VALUE, fName, "not a clipboard name");
		return false;
	}
	int folder;
	if (lock_folder(&folder) != B_OK)
		return false;
	// The shared lock is held: only this thread touches the store now.
	// Levels taken before a fork belong to the parent.
	if (fGeneration != sGeneration)
		fDepth = 0;
	if (fDepth++ == 0) {
		fFolder = folder;
		fGeneration = sGeneration.load();
		fOwner = std::this_thread::get_id();
		_Load();
	}
	return true;
}

void ClipboardStore::Unlock()
{
	if (!IsLocked())
		return;
	if (--fDepth == 0) {
		fData.MakeEmpty();
		fData.what = 0;
		fOwner = std::thread::id();
		fFolder = -1;
	}
	unlock_folder();
}

bool ClipboardStore::IsLocked() const
{
	return fOwner.load() == std::this_thread::get_id() &&
	       fGeneration == sGeneration;
}

status_t ClipboardStore::Commit()
{
	ssize_t flatSize = fData.FlattenedSize();
	if (flatSize < 0)
		return (status_t)flatSize;
	std::vector<char> content;
	try {
		content.resize(kHeaderSize + flatSize + kTrailerSize);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	uint32 count = fCount + 1;
	memcpy(content.data(), kMagic, 4);
	put_u32(content.data() + 4, count);
	status_t status = fData.Flatten(content.data() + kHeaderSize, flatSize);
	if (status != B_OK)
		return status;
	put_u32(content.data() + kHeaderSize + flatSize,
	        crc32_of(content.data() + kHeaderSize, flatSize));

	// Write a complete new file and exchange it with the store, so that a
	// reader sees the old store or the new one, never a part of one; the
	// old one, now under the temporary name, is then unlinked (or removed
	// as an orphan by the next commit, when a kill comes first). An
	// exchange, unlike a rename over the store, does not make ext4 write
	// the new file's data first. A rename over it serves where there is no
	// store yet, or the file system refuses the exchange.
	//
	// Nothing waits for the disk: the clipboard needs atomicity, not
	// durability across a crash of the machine. After one, the rename may
	// be lost (the old store stays) or the new file may lack its data
	// (empty, cut short or zeros: it fails the magic or the CRC and reads
	// as an empty clipboard), so the store is the old one, the new one or
	// empty, never a record nobody committed.
	remove_orphans(fFolder, fName);
	// A folder in the store's place is refused and left as it is, rather
	// than swapped into the temporary's name, where no commit could remove
	// it again; anything else there (a link, a FIFO) is replaced.
	struct stat there;
	if (fstatat(fFolder, fName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
	    S_ISDIR(there.st_mode))
		return B_IS_A_DIRECTORY;
	std::string tempName = "." + fName + ".new";
	int fd = openat(fFolder, tempName.c_str(),
	                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return last_error();
	status = B_OK;
	// The mode must not depend on the umask.
	if (fchmod(fd, 0600) != 0)
		status = last_error();
	if (status == B_OK &&
	    BPrivate::write_all(fd, content.data(), content.size()) != 0)
		status = last_error();
	if (close(fd) != 0 && status == B_OK)
		status = last_error();
	bool exchanged = false;
	if (status == B_OK) {
		exchanged = renameat2(fFolder, tempName.c_str(), fFolder, fName.c_str(),
		                      RENAME_EXCHANGE) == 0;
		if (!exchanged && errno != ENOENT && errno != EINVAL && errno != ENOSYS)
			status = last_error();
	}
	if (status == B_OK && !exchanged &&
	    renameat(fFolder, tempName.c_str(), fFolder, fName.c_str()) != 0)
		status = last_error();
	if (status != B_OK || exchanged)
		unlinkat(fFolder, tempName.c_str(), 0);
	if (status != B_OK)
		return status;
	fCount = count;
	return B_OK;
}

void ClipboardStore::Revert()
{
	_Load();
}

void ClipboardStore::_Load()
{
	fData.MakeEmpty();
	fData.what = 0;
	fCount = 0;

	// Not blocking: a FIFO planted at the store path must not hang us.
	int fd = openat(fFolder, fName.c_str(),
	                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return;
	struct stat st;
	std::vector<char> content;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
		try {
			content.resize(st.st_size);
			size_t done = 0;
			while (done < content.size()) {
				ssize_t got =
				    read(fd, content.data() + done, content.size() - done);
				if (got < 0 && errno == EINTR)
					continue;
				if (got <= 0)
					break;
				done += got;
			}
			content.resize(done);
		} catch (const std::bad_alloc&) {
			content.clear();
		}
	}
	close(fd);

	if (content.size() < kHeaderSize + kTrailerSize ||
	    memcmp(content.data(), kMagic, 4) != 0)
		return;
	size_t flatSize = content.size() - kHeaderSize - kTrailerSize;
	if (get_u32(content.data() + kHeaderSize + flatSize) !=
	    crc32_of(content.data() + kHeaderSize, flatSize))
		return;
	fCount = get_u32(content.data() + 4);
	fData.Unflatten(content.data() + kHeaderSize, flatSize);
}

status_t clipboard_lock_failure(std::string* refusedPath, std::string* reason)
{
	if (refusedPath != NULL)
		*refusedPath = tLockFailure.path;
	if (reason != NULL)
		*reason = tLockFailure.reason;
	return tLockFailure.status;
}

} // namespace BPrivate
