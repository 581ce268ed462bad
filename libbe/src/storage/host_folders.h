// Making host folders with an explicit mode, for the boot volume and the
// Storage Kit's folders. This module owns making folders by host path, with
// a mode that never depends on the umask.
#ifndef LIBBE_HOST_FOLDERS_H
#define LIBBE_HOST_FOLDERS_H

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

// mkdir of name in folder (a descriptor or AT_FDCWD) with exactly mode,
// whatever the umask. 0, or -1 and errno (EEXIST when the name is taken).
int make_folder_at(int folder, const char* name, mode_t mode);

// mkdir -p of a host path: every missing folder is made with exactly mode,
// whatever the umask. B_OK
// when the folder exists afterwards; B_NOT_A_DIRECTORY when something else
// stands there; or the status of the failing mkdir.
status_t make_host_folders(const std::string& folder, mode_t mode);

} // namespace BPrivate

#endif
