// Making host folders, for the boot volume and for create_directory.
#ifndef LIBBE_HOST_FOLDERS_H
#define LIBBE_HOST_FOLDERS_H

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

// mkdir -p of a host path: every missing folder is made with mode. B_OK
// when the folder exists afterwards; B_NOT_A_DIRECTORY when something else
// stands there; or the status of the failing mkdir.
status_t make_host_folders(const std::string& folder, mode_t mode);

} // namespace BPrivate

#endif
