#include "clipboard_store.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "boot_volume.h"
#include "errno_status.h"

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

// The CRC-32 of IEEE 802.3 (as zlib computes it) of size bytes at data.
uint32 crc32_of(const char* data, size_t size)
{
	uint32 crc = 0xffffffff;
	for (size_t i = 0; i < size; i++) {
		crc ^= (uint8)data[i];
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
	}
	return ~crc;
}

status_t write_all(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, data, size);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return last_error();
		}
		data += written;
		size -= written;
	}
	return B_OK;
}

// Create a new temporary file in folder for a store of name; its name in
// *tempName.
int create_temporary(int folder, const std::string& name, std::string* tempName)
{
	static std::atomic<uint32> sSerial;
	for (int attempt = 0; attempt < 100; attempt++) {
		timespec now;
		clock_gettime(CLOCK_REALTIME, &now);
		char suffix[64];
		snprintf(suffix, sizeof(suffix), ".%d.%u.%ld", (int)getpid(),
		         (unsigned)sSerial++, (long)now.tv_nsec);
		*tempName = "." + name + suffix;
		int fd =
		    openat(folder, tempName->c_str(),
		           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (fd >= 0 || errno != EEXIST)
			return fd;
	}
	errno = EEXIST;
	return -1;
}

} // namespace

ClipboardStore::ClipboardStore(const char* name)
    : fName(name != NULL ? name : ""), fNameValid(valid_store_name(name)),
      fOwner(std::thread::id()), fDepth(0), fFolder(-1), fCount(0)
{
}

ClipboardStore::~ClipboardStore()
{
	if (fFolder >= 0)
		close(fFolder);
}

bool ClipboardStore::Lock()
{
	fMutex.lock();
	if (fDepth > 0) {
		// The mutex is recursive: holding it, this thread is the owner.
		fDepth++;
		return true;
	}
	int folder;
	if (_OpenFolder(&folder) != B_OK) {
		fMutex.unlock();
		return false;
	}
	while (flock(folder, LOCK_EX) != 0) {
		if (errno != EINTR) {
			close(folder);
			fMutex.unlock();
			return false;
		}
	}
	fFolder = folder;
	fDepth = 1;
	fOwner = std::this_thread::get_id();
	_Load();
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
		// Unlock explicitly: a forked child may share the descriptor.
		flock(fFolder, LOCK_UN);
		close(fFolder);
		fFolder = -1;
	}
	fMutex.unlock();
}

bool ClipboardStore::IsLocked() const
{
	return fOwner.load() == std::this_thread::get_id();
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

	// Write a complete new file and rename it over the store, so that a
	// reader sees the old store or the new one, never a part of one.
	std::string tempName;
	int fd = create_temporary(fFolder, fName, &tempName);
	if (fd < 0)
		return last_error();
	status = B_OK;
	// The mode must not depend on the umask.
	if (fchmod(fd, 0600) != 0)
		status = last_error();
	if (status == B_OK)
		status = write_all(fd, content.data(), content.size());
	if (status == B_OK && fsync(fd) != 0)
		status = last_error();
	if (close(fd) != 0 && status == B_OK)
		status = last_error();
	if (status == B_OK &&
	    renameat(fFolder, tempName.c_str(), fFolder, fName.c_str()) != 0)
		status = last_error();
	if (status != B_OK) {
		unlinkat(fFolder, tempName.c_str(), 0);
		return status;
	}
	// The rename itself lasts only once the folder is on the disk.
	fsync(fFolder);
	fCount = count;
	return B_OK;
}

void ClipboardStore::Revert()
{
	_Load();
}

status_t ClipboardStore::_OpenFolder(int* folder) const
{
	if (!fNameValid)
		return B_BAD_VALUE;
	std::string boot;
	status_t status = boot_volume_folder(&boot);
	if (status != B_OK)
		return status;
	int fd = open(boot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return last_error();

	const size_t count = sizeof(kStoreFolder) / sizeof(kStoreFolder[0]);
	for (size_t i = 0; i < count; i++) {
		bool last = i == count - 1;
		// The clipboard folder itself is never reached through a link.
		int flags =
		    O_RDONLY | O_DIRECTORY | O_CLOEXEC | (last ? O_NOFOLLOW : 0);
		int next = openat(fd, kStoreFolder[i], flags);
		if (next < 0 && errno == ENOENT) {
			if (mkdirat(fd, kStoreFolder[i], last ? 0700 : 0777) != 0 &&
			    errno != EEXIST) {
				status = last_error();
				close(fd);
				return status;
			}
			next = openat(fd, kStoreFolder[i], flags);
		}
		status = next < 0 ? last_error() : B_OK;
		close(fd);
		if (next < 0)
			return status;
		fd = next;
	}

	struct stat st;
	if (fstat(fd, &st) != 0) {
		status = last_error();
		close(fd);
		return status;
	}
	if (st.st_uid != geteuid()) {
		close(fd);
		return B_NOT_ALLOWED;
	}
	// Only the user may see the clipboard. When the mode cannot be fixed
	// (an immutable folder) the folder is still used as it is.
	if ((st.st_mode & 07777) != 0700)
		fchmod(fd, 0700);
	*folder = fd;
	return B_OK;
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

} // namespace BPrivate
