// The folders this process has seen, the descriptors that pin them, and the
// way from an entry_ref to the host path of its entry. This module owns the
// table of folders: it is the one place that turns refs into paths or
// descriptors.
#ifndef LIBBE_ENTRY_FOLDER_H
#define LIBBE_ENTRY_FOLDER_H

#include <sys/types.h>

#include <atomic>
#include <string>

#include <Entry.h>
#include <SupportDefs.h>

namespace BPrivate
{

// A folder held open (O_PATH | O_DIRECTORY), checked to be the folder of
// its numbers when it was opened: every stat and attribute call on an entry
// goes through fd, so it reaches that folder wherever it now is. Shared by
// the table and the objects set to its entries; closed with the last one.
struct pinned_folder {
	int fd;
	dev_t device;
	ino_t inode;
	std::string path; // where it was when pinned, to show
	std::atomic<int> holders;
};

// The pinned folder (device, inode), held for the caller: one the table
// already pins, or the folder at the path it was last seen at, opened and
// checked against the numbers (B_ENTRY_NOT_FOUND when that path now leads
// elsewhere, or the folder was never seen). The table pins a few folders at
// most and lets go of the least recently used; when no descriptor can be
// had even then, B_NO_MORE_FDS. B_NO_MEMORY.
status_t pin_seen_folder(dev_t device, ino_t inode, pinned_folder** folder);
// The folder at the absolute host path path (no link in it, as the system
// names a descriptor), opened and pinned at once, so its numbers are those
// of the folder opened; remembered at path. B_OK, or the failing call's
// status.
status_t pin_folder_at_path(const std::string& path, pinned_folder** folder);
// Hold folder once more, or let go of it (NULL is ignored).
void hold_folder(pinned_folder* folder);
void release_folder(pinned_folder* folder);

// Remember that the folder (device, inode) lives at the absolute host path;
// a later sighting at another path replaces the earlier one. B_OK or
// B_NO_MEMORY.
status_t note_folder_path(dev_t device, ino_t inode, const std::string& path);

// The host path where the folder (device, inode) was last seen, checked on
// the disk: B_OK only when that path still leads to that very folder;
// B_ENTRY_NOT_FOUND when it was never seen, or when it has been moved away
// or replaced (a new folder of the same name is never taken for it).
status_t checked_folder_path(dev_t device, ino_t inode, std::string* path);

// The host path where the folder (device, inode) was last seen, not
// checked: the text to show for a pinned folder. B_OK, B_ENTRY_NOT_FOUND
// when it was never seen, B_NO_MEMORY.
status_t last_seen_folder_path(dev_t device, ino_t inode, std::string* path);

// The host path of the entry ref names ("." names the folder itself).
// B_OK; B_BAD_VALUE for a ref without a name or with a '/' in it; or the
// status of checked_folder_path; B_NO_MEMORY.
status_t ref_host_path(const entry_ref& ref, std::string* path);

// The ref for a host path (absolute or relative): its folder's numbers and
// its last component; "." and ".." are resolved on the disk, and the root
// is the folder "/" named ".". The folder is remembered. B_OK;
// B_ENTRY_NOT_FOUND when the folder is missing; B_NOT_A_DIRECTORY, also
// for "NAME/" when NAME is there but not a folder; or the failing call's
// status.
status_t ref_for_host_path(std::string path, entry_ref* ref);

} // namespace BPrivate

#endif
