// An entry as the storage kit reaches it: the pinned folder that holds it
// and its name there. BEntry, BNode, BDirectory and BPath each hold or take
// one of these, and every call on an entry (stat, attributes, a move, a
// listing, its path) goes through its folder's descriptor, so it reaches
// that folder wherever it now is and never another one put at its path.
#ifndef LIBBE_PINNED_ENTRY_H
#define LIBBE_PINNED_ENTRY_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include <Entry.h>
#include <SupportDefs.h>

namespace BPrivate
{

struct pinned_folder;

class pinned_entry
{
public:
	pinned_entry();
	~pinned_entry();
	pinned_entry(const pinned_entry&) = delete;
	pinned_entry& operator=(const pinned_entry&) = delete;

	// Name the entry name ("." for the folder itself) of folder, taking
	// over the caller's hold on it. B_OK; B_NO_MEMORY (the folder is let
	// go and the entry left unset). The name's buffer is kept for the
	// next entry: a walk sets one object to each file of a selection.
	status_t Adopt(pinned_folder* folder, const char* name);
	// Name what entry names, holding its folder once more. B_OK or
	// B_NO_MEMORY (unset then).
	status_t SetTo(const pinned_entry& entry);
	void Unset();

	bool IsSet() const
	{
		return fFolder != NULL;
	}
	bool operator==(const pinned_entry& entry) const;
	// The folder's descriptor and pin, and the name in it; only while set.
	int Folder() const;
	const pinned_folder* Pinned() const
	{
		return fFolder;
	}
	const char* Name() const
	{
		return fName;
	}

	// The stat of the entry itself (a link is not followed). 0, or -1
	// and errno.
	int Stat(struct stat* st) const;
	// The ref of the entry: its folder's numbers and its name. B_OK or
	// B_NO_MEMORY.
	status_t GetRef(entry_ref* ref) const;
	// The folder the entry names (following a link), held for the caller:
	// for "." its own folder, with no call. B_OK; B_NOT_A_DIRECTORY;
	// B_ENTRY_NOT_FOUND; or the failing call's status.
	status_t PinNamedFolder(pinned_folder** folder) const;
	// The host path of the entry where its folder is now. B_OK;
	// B_ENTRY_NOT_FOUND when the folder has no path any more (removed, or
	// out of this process's view); B_NO_MEMORY.
	status_t GetHostPath(std::string* path) const;

private:
	pinned_folder* fFolder;
	char* fName;
};

// *entry, made when it is NULL: the objects of the kit make theirs at
// their first SetTo, so that a constructor never fails. B_OK or
// B_NO_MEMORY.
status_t make_pinned_entry(pinned_entry** entry);

// Set entry to the entry ref names, its folder pinned (pin_seen_folder).
// B_OK; B_BAD_VALUE for a ref without a name or with a '/' in it; or the
// status of pin_seen_folder; B_NO_MEMORY.
status_t pin_entry_of_ref(const entry_ref& ref, pinned_entry* entry);

// The host path of the entry ref names, where its folder is now: the
// folder pinned (pin_seen_folder), so one replaced since it was seen is
// never named. B_OK; or the status of pin_entry_of_ref or GetHostPath.
status_t ref_host_path(const entry_ref& ref, std::string* path);

// Where a path given relative to the folder that entry names starts: that
// folder for a relative path (pinned for the caller in *base), the root for
// an absolute one (*base NULL); the path's text ("/boot/..." mapped into
// the boot volume) goes in *text. B_OK; B_ENTRY_NOT_FOUND for a path that
// maps to nothing; B_NO_MEMORY; or the failing call's status.
status_t path_start(const pinned_entry& entry, const char* path,
                    pinned_folder** base, std::string* text);
// The descriptor a call on a path from path_start starts at.
int start_descriptor(const pinned_folder* base);

} // namespace BPrivate

#endif
