// The folders this process has seen, the descriptors that pin them, and
// the way from a host path to an entry_ref. This module owns the table of
// folders: it is the one place that turns a folder's numbers into a
// descriptor or a path.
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
// The folder at path (relative to the folder at, or AT_FDCWD; a link is
// followed), opened and pinned at once, so its numbers are those of the
// folder opened; remembered where the system says it is. B_OK;
// B_NOT_A_DIRECTORY; or the failing call's status.
status_t pin_folder_at(int at, const char* path, pinned_folder** folder);
// The folder (device, inode) that a record says was at path, opened there
// and checked against the numbers, pinned for the caller: B_ENTRY_NOT_FOUND
// when path now leads elsewhere. Otherwise as pin_seen_folder.
status_t pin_recorded_folder(dev_t device, ino_t inode, const std::string& path,
                             pinned_folder** folder);
// Hold folder once more, or let go of it (NULL is ignored).
void hold_folder(pinned_folder* folder);
void release_folder(pinned_folder* folder);

// The host path where the pinned folder is now, checked on the disk to
// lead to it: where the system names its descriptor, else where it was
// last seen. B_OK; B_ENTRY_NOT_FOUND when no path leads to it (it was
// removed, or lies out of this process's view); B_NO_MEMORY.
status_t pinned_folder_path(const pinned_folder* folder, std::string* path);

// The ref for a host path (absolute or relative): its folder's numbers and
// its last component; "." and ".." are resolved on the disk, and the root
// is the folder "/" named ".". The folder is remembered. B_OK;
// B_ENTRY_NOT_FOUND when the folder is missing; B_NOT_A_DIRECTORY, also
// for "NAME/" when NAME is there but not a folder; or the failing call's
// status.
status_t ref_for_host_path(std::string path, entry_ref* ref);

} // namespace BPrivate

#endif
