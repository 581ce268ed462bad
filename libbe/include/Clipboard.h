// BClipboard: a clipboard shared by every process of the user. The app
// kit's clipboard module owns be_clipboard and its data message; the store
// file and its lock are the clipboard store's (clipboard_store.h).
#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include <SupportDefs.h>

class BMessage;

namespace BPrivate
{
class ClipboardStore;
}

// The clipboard's content is one data message, kept in a store file under
// the boot volume. Lock takes a lock that holds across processes and
// threads and loads the data message as last committed; Commit publishes
// the data message atomically; Unlock releases the lock. A process that
// dies holding the lock releases it with its death.
class BClipboard
{
public:
	// The clipboard name: "system" is the one be_clipboard stands for.
	BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	const char* Name() const;

	// Take the lock, waiting while another process or thread holds it, and
	// load the data message. Locks nest within one thread, also across
	// clipboards: every clipboard of a process shares one lock, so one
	// thread may hold several. False only when the store cannot be reached
	// (a folder on its way cannot be made or opened, is a link, or belongs
	// to or is writable by another user).
	bool Lock();
	// Release one level of the lock; the last level drops any change that
	// was not committed.
	void Unlock();
	bool IsLocked() const;

	// Empty the data message. B_OK, or B_NOT_ALLOWED when not locked.
	status_t Clear();
	// Publish the data message: every later Lock, in any process, sees
	// exactly it. B_OK; B_NOT_ALLOWED when not locked; or the status of the
	// failing write (B_DEVICE_FULL, B_READ_ONLY_DEVICE, ...), in which case
	// the store keeps its earlier content.
	status_t Commit();
	// Reload the data message as last committed. B_OK or B_NOT_ALLOWED.
	status_t Revert();

	// The data message, owned by the clipboard and valid while locked;
	// NULL when not locked. A missing or damaged store reads as an empty
	// message.
	BMessage* Data() const;

	// How many commits the store has seen.
	uint32 SystemCount() const;

private:
	BClipboard(const BClipboard&);
	BClipboard& operator=(const BClipboard&);

	BPrivate::ClipboardStore* fStore;
};

// The system clipboard.
extern BClipboard* be_clipboard;

#endif // _CLIPBOARD_H
