// The boot volume: the host folder that stands for the platform's "/boot".
// This module owns the translation between the two kinds of path (host
// paths and "/boot/..." paths), both ways.
#ifndef LIBBE_BOOT_VOLUME_H
#define LIBBE_BOOT_VOLUME_H

#include <string>

#include <SupportDefs.h>

// boot_volume_folder and host_path_for, which the tools use too.
#include "tool_support.h"

namespace BPrivate
{

// The platform path for an absolute host path: "/boot/..." for one inside
// the boot volume, the host path itself for any other.
std::string platform_path_for(const std::string& hostPath);

} // namespace BPrivate

#endif
