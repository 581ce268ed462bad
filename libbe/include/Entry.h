// entry_ref and BEntry: an entry (file, folder or link) named by its folder
// and its name.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <sys/types.h>

#include <Statable.h>
#include <SupportDefs.h>

class BDirectory;
class BPath;

namespace BPrivate
{
class pinned_entry;
}

// Names one entry by the device and inode of the folder that holds it and
// its name. The entry need not exist; its folder must. A ref resolves
// whenever this process has seen its folder (through a path, a listing or
// another ref): the first entry set in it holds the folder open, checked
// against the numbers where it was seen, and reaches it wherever it then
// moves.
struct entry_ref {
	// An empty reference: device and directory -1, name NULL.
	entry_ref();
	// A reference to name in the folder (dev, dir). name is NULL when it
	// could not be copied (out of memory): check it.
	entry_ref(dev_t dev, ino_t dir, const char* name);
	// A copy that cannot get memory for the name throws std::bad_alloc (as
	// the standard containers do) rather than making an empty ref; set and
	// set_name report B_NO_MEMORY instead.
	entry_ref(const entry_ref& ref);
	// Takes the name over; ref is left empty.
	entry_ref(entry_ref&& ref) noexcept;
	~entry_ref();

	// Make this a reference to name in (dev, dir). B_OK or B_NO_MEMORY (the
	// ref is then unchanged).
	status_t set(dev_t dev, ino_t dir, const char* name);
	// Replace the name; B_OK or B_NO_MEMORY (the ref is then unchanged).
	status_t set_name(const char* name);

	bool operator==(const entry_ref& ref) const;
	bool operator!=(const entry_ref& ref) const;
	entry_ref& operator=(const entry_ref& ref);
	entry_ref& operator=(entry_ref&& ref) noexcept;

	dev_t device;
	ino_t directory;
	char* name;
};

// Fill ref for the entry at path (a "/boot/..." path or a host path).
// B_OK; B_BAD_VALUE for NULL or an empty path; B_ENTRY_NOT_FOUND when the
// folder does not exist; B_NOT_A_DIRECTORY when it is not a folder;
// B_NO_MEMORY; or the status of the failing system call.
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry : public BStatable
{
public:
	BEntry();
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& entry);
	virtual ~BEntry();

	// The status of the last SetTo: B_OK when set, B_NO_INIT when unset.
	status_t InitCheck() const;
	// True when the entry is set and something exists under its name.
	bool Exists() const;

	// Set the entry to ref. With traverse true a symbolic link (and a chain
	// of them) stands for the entry it finally leads to. B_OK;
	// B_BAD_VALUE for NULL or an empty ref; B_ENTRY_NOT_FOUND when the
	// folder (or, with traverse, the link's target) does not exist or is
	// no longer where it was seen; B_LINK_LIMIT for a loop of links;
	// B_NO_MEMORY; or the failing call's status.
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	// B_OK and the ref; B_NO_INIT; B_BAD_VALUE; or B_NO_MEMORY.
	status_t GetRef(entry_ref* ref) const;

	// Move the entry into dir (the folder dir was set to, wherever it now
	// is), under path or its own name when path is NULL; a path with a '/'
	// in it starts at dir, or at the root when absolute. An entry of that
	// name there is replaced only when clobber is true (B_FILE_EXISTS
	// otherwise). The entry then names the new place.
	// A file or link moves to another file system as with mv: copied with
	// its mode and attributes under a temporary name beside the target,
	// renamed into place, then removed here, so that one whole copy stays
	// whatever happens. An original that cannot be removed then is left
	// beside the copy, which keeps its new name (as mv leaves them), and
	// the move fails with the removal's status; the entry still names the
	// original. B_OK; B_NO_INIT; B_BAD_VALUE for an unset dir;
	// B_CROSS_DEVICE_LINK for a folder that would have to cross file
	// systems; or the failing call's status.
	status_t MoveTo(BDirectory* dir, const char* path = NULL,
	                bool clobber = false);

	// Remove the entry (a file, a link, or an empty folder) from its
	// folder; the object stays set to the name. B_OK; B_NO_INIT; or the
	// failing call's status.
	status_t Remove();

	virtual status_t GetStat(struct stat* st) const;

	BEntry& operator=(const BEntry& entry);

private:
	friend class BNode;
	friend class BPath;

	virtual status_t _GetMode(mode_t* mode) const;
	status_t _Resolve(const entry_ref* ref, bool traverse);
	status_t _FollowLink(const char* name);

	// The entry: its folder, held open, and its name there; every call
	// goes through it. Made by the first SetTo.
	BPrivate::pinned_entry* fEntry;
	status_t fCStatus;
	mode_t fMode; // st_mode seen by SetTo, 0 when nothing exists there
};

#endif // _ENTRY_H
