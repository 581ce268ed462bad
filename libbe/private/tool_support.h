// What the project's own tools (the tracker host) need of the layer beyond
// the platform's API: the boot volume's place on the host and the user's
// folders, by the same rules the layer follows. Not installed; not for
// add-ons.
#ifndef LIBBE_TOOL_SUPPORT_H
#define LIBBE_TOOL_SUPPORT_H

#include <stddef.h>

#include <string>
#include <vector>

#include <Entry.h>
#include <SupportDefs.h>

namespace BPrivate
{

// The value of the setting name, or NULL when it is unset or empty. Every
// setting is read this way, when it is used.
const char* setting(const char* name);

// The host folder of the boot volume, without links and without a final
// '/': the setting BE_BOOT_VOLUME, else $XDG_DATA_HOME/typeclip/boot, else
// ~/.local/share/typeclip/boot. It is created on first use, each folder
// made 0755 whatever the umask. B_OK; B_BAD_VALUE for a relative
// BE_BOOT_VOLUME (said once on standard error); or the status of the
// failing creation.
status_t boot_volume_folder(std::string* folder);

// The host path for a path text handed to the layer: "/boot" and
// "/boot/..." map into the boot volume; any other text comes back
// unchanged. With a refused setting "/boot" paths map to "", found nowhere.
std::string host_path_for(const char* path);

// The ref for a path the host was handed (a command line, a list, a file
// manager): a host path, so "/boot/..." is the host's own folder of that
// name, never the boot volume. Otherwise as get_ref_for_path.
status_t get_ref_for_host_path(const char* path, entry_ref* ref);

// The user's home folder: HOME when it is an absolute path, else the
// password database's entry, else "/".
std::string home_folder();

// The XDG base folders: the setting when it holds an absolute path (the XDG
// rules ignore a relative one), else ~/.local/share and ~/.config.
std::string xdg_data_home();
std::string xdg_config_home();
// The system's configuration folders: the absolute ones of
// XDG_CONFIG_DIRS, in order, else /etc/xdg.
std::vector<std::string> xdg_config_dirs();

// A type code as its four characters when all are printable, else as
// 0x%08x.
std::string type_code_text(type_code type);

// Write all size bytes of data to fd, going on after a short write or an
// interruption. 0, or -1 and errno (EIO when nothing more is taken).
int write_all(int fd, const void* data, size_t size);

} // namespace BPrivate

#endif
