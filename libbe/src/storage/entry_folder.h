// The folders this process has seen, and the way from an entry_ref to the
// host path of its entry. This is the one place that turns refs into paths.
#ifndef LIBBE_ENTRY_FOLDER_H
#define LIBBE_ENTRY_FOLDER_H

#include <sys/types.h>

#include <string>

#include <Entry.h>
#include <SupportDefs.h>

namespace BPrivate
{

// Remember that the folder (device, inode) lives at the absolute host path;
// a later sighting at another path replaces the earlier one. B_OK or
// B_NO_MEMORY.
status_t remember_folder(dev_t device, ino_t inode, const std::string& path);

// The host path where the folder (device, inode) was last seen, checked on
// the disk: B_OK only when that path still leads to that very folder;
// B_ENTRY_NOT_FOUND when it was never seen, or when it has been moved away
// or replaced (a new folder of the same name is never taken for it).
status_t folder_path(dev_t device, ino_t inode, std::string* path);

// The host path of the entry ref names ("." names the folder itself).
// B_OK; B_BAD_VALUE for a ref without a name or with a '/' in it; or the
// status of folder_path; B_NO_MEMORY.
status_t ref_host_path(const entry_ref& ref, std::string* path);

// The ref for a host path (absolute or relative): its folder's numbers and
// its last component; "." and ".." are resolved on the disk, and the root
// is the folder "/" named ".". The folder is remembered. B_OK;
// B_ENTRY_NOT_FOUND when the folder is missing; B_NOT_A_DIRECTORY; or the
// failing call's status.
status_t ref_for_host_path(std::string path, entry_ref* ref);

} // namespace BPrivate

#endif
