// find_directory: the well-known folders, all on the boot volume.
#include <FindDirectory.h>

#include <Directory.h>
#include <Path.h>

namespace
{

// Turns a directory constant into a path by searching a fixed table, creating the folder first
// when asked. Each row pairs one constant with a "/boot" path in the platform's form;
// find_directory hands that text to create_directory, which maps it to the host, and to BPath.
struct known_folder {
	directory_which which;
	const char* path;
};

// Different constants may share a path, as B_COMMON_DIRECTORY and B_USER_DIRECTORY both give
// "/boot/home". The search takes the first row with a matching constant, so a second row for the
// same constant would have no effect.
const known_folder kKnownFolders[] = {
    {B_DESKTOP_DIRECTORY, "/boot/home/Desktop"},
    {B_TRASH_DIRECTORY, "/boot/home/Desktop/Trash"},

    {B_BEOS_DIRECTORY, "/boot/beos"},
    {B_BEOS_SYSTEM_DIRECTORY, "/boot/beos/system"},
    {B_BEOS_ADDONS_DIRECTORY, "/boot/beos/system/add-ons"},
    {B_BEOS_BOOT_DIRECTORY, "/boot/beos/system/boot"},
    {B_BEOS_FONTS_DIRECTORY, "/boot/beos/etc/fonts"},
    {B_BEOS_LIB_DIRECTORY, "/boot/beos/system/lib"},
    {B_BEOS_SERVERS_DIRECTORY, "/boot/beos/system/servers"},
    {B_BEOS_APPS_DIRECTORY, "/boot/beos/apps"},
    {B_BEOS_BIN_DIRECTORY, "/boot/beos/bin"},
    {B_BEOS_ETC_DIRECTORY, "/boot/beos/etc"},
    {B_BEOS_DOCUMENTATION_DIRECTORY, "/boot/beos/documentation"},
    {B_BEOS_PREFERENCES_DIRECTORY, "/boot/beos/preferences"},

    {B_COMMON_DIRECTORY, "/boot/home"},
    {B_COMMON_SYSTEM_DIRECTORY, "/boot/home/config"},
    {B_COMMON_ADDONS_DIRECTORY, "/boot/home/config/add-ons"},
    {B_COMMON_BOOT_DIRECTORY, "/boot/home/config/boot"},
    {B_COMMON_FONTS_DIRECTORY, "/boot/home/config/fonts"},
    {B_COMMON_LIB_DIRECTORY, "/boot/home/config/lib"},
    {B_COMMON_SERVERS_DIRECTORY, "/boot/home/config/servers"},
    {B_COMMON_BIN_DIRECTORY, "/boot/home/config/bin"},
    {B_COMMON_ETC_DIRECTORY, "/boot/home/config/etc"},
    {B_COMMON_DOCUMENTATION_DIRECTORY, "/boot/home/config/documentation"},
    {B_COMMON_SETTINGS_DIRECTORY, "/boot/home/config/settings"},
    {B_COMMON_DEVELOP_DIRECTORY, "/boot/develop"},
    {B_COMMON_LOG_DIRECTORY, "/boot/var/log"},
    {B_COMMON_SPOOL_DIRECTORY, "/boot/var/spool"},
    {B_COMMON_TEMP_DIRECTORY, "/boot/var/tmp"},
    {B_COMMON_VAR_DIRECTORY, "/boot/var"},

    {B_USER_DIRECTORY, "/boot/home"},
    {B_USER_CONFIG_DIRECTORY, "/boot/home/config"},
    {B_USER_ADDONS_DIRECTORY, "/boot/home/config/add-ons"},
    {B_USER_BOOT_DIRECTORY, "/boot/home/config/boot"},
    {B_USER_FONTS_DIRECTORY, "/boot/home/config/fonts"},
    {B_USER_LIB_DIRECTORY, "/boot/home/config/lib"},
    {B_USER_SETTINGS_DIRECTORY, "/boot/home/config/settings"},
    {B_USER_DESKBAR_DIRECTORY, "/boot/home/config/be"},

    {B_APPS_DIRECTORY, "/boot/apps"},
    {B_PREFERENCES_DIRECTORY, "/boot/preferences"},
    {B_UTILITIES_DIRECTORY, "/boot/utilities"},
};

} // namespace

status_t find_directory(directory_which which, BPath* path, bool create,
                        BVolume* volume)
{
	(void)volume; // the boot volume is the only one
	if (path == NULL)
		return B_BAD_VALUE;
	for (const known_folder& folder : kKnownFolders) {
		if (folder.which != which)
			continue;
		// Without create nothing is made here. With it, a failure returns before path is touched,
		// so the caller's BPath keeps its earlier value.
		if (create) {
			status_t status = create_directory(folder.path, 0755);
			if (status != B_OK)
				return status;
		}
		return path->SetTo(folder.path);
	}
	// A constant without a row gets the same status as a missing path argument.
	return B_BAD_VALUE;
}
