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
class EntryFolder;
class EntryRefAccess;
} // namespace BPrivate

// Names one entry by the folder that holds it and its name. The entry need
// not exist; its folder must. Refs of one folder share one open handle on
// that folder, so working through many of them never resolves the folder's
// path again.
struct entry_ref {
	// An empty reference: device and directory -1, name NULL.
	entry_ref();
	// A reference to name in the folder (dev, dir). It can be resolved only
	// while the layer knows that folder, that is while another ref into it
	// exists in this process.
	entry_ref(dev_t dev, ino_t dir, const char* name);
	entry_ref(const entry_ref& ref);
	~entry_ref();

	// Replace the name; B_OK or B_NO_MEMORY.
	status_t set_name(const char* name);

	bool operator==(const entry_ref& ref) const;
	bool operator!=(const entry_ref& ref) const;
	entry_ref& operator=(const entry_ref& ref);

	dev_t device;
	ino_t directory;
	char* name;

private:
	friend class BPrivate::EntryRefAccess;
	BPrivate::EntryFolder* fFolder; // shared handle on the folder, or NULL
};

// Fill ref for the entry at path (a "/boot/..." path or a host path).
// B_OK; B_BAD_VALUE for NULL or an empty path; B_ENTRY_NOT_FOUND when the
// folder does not exist; B_NOT_A_DIRECTORY when it is not a folder; or the
// status of the failing system call.
status_t get_ref_for_path(const char* path, entry_ref* ref);

bool operator<(const entry_ref& a, const entry_ref& b);

class BEntry : public BStatable
{
public:
	BEntry();
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const BEntry& entry);
	virtual ~BEntry();

	// The status of the last SetTo: B_OK when set, B_NO_INIT when unset.
	status_t InitCheck() const;
	// True when the entry is set and something exists under its name.
	bool Exists() const;

	// Set the entry to ref. With traverse true a symbolic link (and a chain
	// of them) stands for the entry it finally leads to. B_OK;
	// B_BAD_VALUE for NULL or an empty ref; B_ENTRY_NOT_FOUND when the
	// folder, or with traverse the link's target, does not exist;
	// B_LINK_LIMIT for a loop of links; or the failing call's status.
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const BDirectory* dir, const char* path,
	               bool traverse = false);
	void Unset();

	// B_OK and the ref, or B_NO_INIT.
	status_t GetRef(entry_ref* ref) const;
	// B_OK and the absolute path ("/boot/..." inside the boot volume), or
	// B_NO_INIT.
	status_t GetPath(BPath* path) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	// Copy the leaf name into buffer (B_FILE_NAME_LENGTH bytes).
	status_t GetName(char* buffer) const;

	// Rename the entry within its folder. B_OK; B_FILE_EXISTS when the name
	// is taken and clobber is false; or the failing call's status.
	status_t Rename(const char* path, bool clobber = false);
	// Move the entry into dir, under path or its own name when path is
	// NULL; an entry of that name there is replaced only when clobber is
	// true (B_FILE_EXISTS otherwise). The entry then names the new place.
	// B_OK; B_NO_INIT; B_BAD_VALUE for an unset dir; B_CROSS_DEVICE_LINK
	// when dir lies on another file system; or the failing call's status.
	status_t MoveTo(BDirectory* dir, const char* path = NULL,
	                bool clobber = false);
	// Remove the entry from the file system.
	status_t Remove();

	virtual status_t GetStat(struct stat* st) const;

	BEntry& operator=(const BEntry& entry);
	bool operator==(const BEntry& entry) const;
	bool operator!=(const BEntry& entry) const;

private:
	friend class BNode;
	friend class BPrivate::EntryRefAccess;

	virtual status_t _GetMode(mode_t* mode) const;
	status_t _Rename(int toFolder, const char* toName, bool clobber);

	entry_ref fRef;
	status_t fCStatus;
	mode_t fMode; // st_mode seen by SetTo, 0 when nothing exists there
};

#endif // _ENTRY_H
