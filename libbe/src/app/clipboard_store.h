// The store behind a BClipboard: one file per clipboard in a private folder
// of the boot volume, locked across threads and processes.
#ifndef LIBBE_CLIPBOARD_STORE_H
#define LIBBE_CLIPBOARD_STORE_H

#include <atomic>
#include <string>
#include <thread>

#include <Message.h>
#include <SupportDefs.h>

namespace BPrivate
{

// The folder "/boot/home/config/settings/typeclip/clipboard" (mode 0700)
// holds the store file NAME (mode 0600): an 8-byte header (the magic
// "TCB2" and the commit count, little-endian), the flattened data message
// and the CRC-32 of that message, little-endian. A store that is missing,
// short, damaged (its CRC included), not a plain file or not the user's
// own reads as an empty message with count 0.
//
// Every store of the folder shares one lock: in this process a recursive
// mutex held by one thread at a time, however many clipboards of whatever
// names it locks (so one thread never waits for itself), and flock on the
// folder itself against other processes: the kernel drops it when its
// holder dies, and taking it never needs to write into the folder.
//
// The folder is reached from the boot volume one component at a time,
// never through a link, and trusted only as far as it is the user's
// (FolderWalk); the folders the layer makes get their modes whatever the
// umask: 0755, and 0700 for the clipboard folder.
class ClipboardStore
{
public:
	explicit ClipboardStore(const char* name);
	~ClipboardStore();

	const char* Name() const
	{
		return fName.c_str();
	}

	// Take the lock (nested in one thread) and load the store. False when
	// the folder cannot be made or opened, is a link or is not the user's;
	// clipboard_lock_failure() then tells why.
	bool Lock();
	// Release one level; the last drops uncommitted changes.
	void Unlock();
	// Whether the calling thread holds the lock.
	bool IsLocked() const;

	// These need the calling thread to hold the lock.
	BMessage* Data()
	{
		return &fData;
	}
	// Write the data message to a new file and rename it over the store.
	// B_OK, or the failing call's status with the store unchanged.
	status_t Commit();
	// Load the store again.
	void Revert();

	uint32 SystemCount() const
	{
		return fCount;
	}

private:
	void _Load();

	std::string fName;
	bool fNameValid;
	std::atomic<std::thread::id> fOwner;
	int32 fDepth;                    // lock levels of this store held by fOwner
	std::atomic<uint32> fGeneration; // the forks counted when it was locked
	int fFolder; // the locked folder while locked (the shared lock's), else -1
	BMessage fData;
	std::atomic<uint32> fCount;
};

} // namespace BPrivate

#endif
