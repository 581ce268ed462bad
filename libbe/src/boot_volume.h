// The boot volume: the host folder that stands for the platform's "/boot".
// This is the one place that translates between the two kinds of path.
#ifndef LIBBE_BOOT_VOLUME_H
#define LIBBE_BOOT_VOLUME_H

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

// The host folder of the boot volume, without links and without a final
// '/': the setting BE_BOOT_VOLUME, else $XDG_DATA_HOME/typeclip/boot, else
// ~/.local/share/typeclip/boot. It is created on first use. The setting is
// read again on every call, so a process that changes it sees the change.
// B_OK, or the status of the failing creation.
status_t boot_volume_folder(std::string* folder);

// The host path for a path text handed to the layer: "/boot" and
// "/boot/..." map into the boot volume; any other text comes back
// unchanged.
std::string host_path_for(const char* path);

// The platform path for an absolute host path: "/boot/..." for one inside
// the boot volume, the host path itself for any other.
std::string platform_path_for(const std::string& hostPath);

} // namespace BPrivate

#endif
