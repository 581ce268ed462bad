// The settings of the layer, read from the environment at each use.
#include "settings.h"

#include <errno.h>
#include <pwd.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sstream>

namespace BPrivate
{

// Turns environment text into typed values. The getters read through setting(), which folds an
// empty value into NULL, and mostly fall back to a default when the text does not parse to its end
// or is out of range. boot_volume_setting() reports a bad value instead, and alert_choice() calls
// getenv itself. The pointer setting() returns is the environment's own storage, so use or copy it
// before the environment changes.
const char* setting(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0' ? value : NULL;
}

std::string home_folder()
{
	const char* home = setting("HOME");
	// A relative HOME is passed over for the password entry, and "/" is the last resort, so the
	// result is always absolute.
	if (home != NULL && home[0] == '/')
		return home;
	struct passwd* user = getpwuid(getuid());
	if (user != NULL && user->pw_dir != NULL && user->pw_dir[0] == '/')
		return user->pw_dir;
	return "/";
}

namespace
{

std::string xdg_folder(const char* name, const char* fallback)
{
	const char* value = setting(name);
	if (value != NULL && value[0] == '/')
		return value;
	std::string home = home_folder();
	// The root already ends in its slash: "/" gives "/.config", "/home/u" gives "/home/u/.config".
	if (home != "/")
		home += '/';
	return home + fallback;
}

} // namespace

std::string xdg_data_home()
{
	return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::string xdg_config_home()
{
	return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::vector<std::string> xdg_config_dirs()
{
	const char* dirs = setting("XDG_CONFIG_DIRS");
	std::vector<std::string> folders;
	std::stringstream list(dirs != NULL ? dirs : "/etc/xdg");
	for (std::string dir; std::getline(list, dir, ':');)
		if (!dir.empty() && dir[0] == '/') // the XDG rules skip relative ones
			folders.push_back(dir);
	return folders;
}

status_t boot_volume_setting(std::string* folder)
{
	const char* boot = setting("BE_BOOT_VOLUME");
	if (boot != NULL) {
		if (boot[0] != '/')
			return B_BAD_VALUE;
		*folder = boot;
		return B_OK;
	}
	*folder = xdg_data_home() + "/typeclip/boot";
	return B_OK;
}

bool mime_type_xattr_enabled()
{
	const char* value = setting("BE_MIME_TYPE_XATTR");
	if (value == NULL)
		value = setting("BE_MIME_TYPE_MIRROR");
	return value == NULL || strcmp(value, "0") != 0;
}

bool type_history_setting()
{
	const char* value = setting("BE_TYPE_HISTORY");
	return value == NULL || strcmp(value, "0") != 0;
}

uint64 type_history_size_limit()
{
	const uint64 kDefault = 64ull << 20;
	const char* text = setting("BE_TYPE_HISTORY_SIZE");
	// strtoull would take a sign and turn "-1" into a huge value, so the first character must be a
	// digit.
	if (text == NULL || text[0] < '0' || text[0] > '9')
		return kDefault;
	errno = 0;
	char* end;
	unsigned long long value = strtoull(text, &end, 10);
	int shift = 0;
	if (*end == 'K' || *end == 'k')
		shift = 10;
	else if (*end == 'M' || *end == 'm')
		shift = 20;
	else if (*end == 'G' || *end == 'g')
		shift = 30;
	if (shift != 0)
		end++;
	// Comparing before the shift catches overflow: "2K" gives 2 << 10 = 2048, while "2KB" leaves a
	// "B" and gets the default.
	if (*end != '\0' || errno != 0 || value > (UINT64_MAX >> shift))
		return kDefault;
	return (uint64)value << shift;
}

long type_history_days()
{
	const long kDefault = 30;
	const char* text = setting("BE_TYPE_HISTORY_DAYS");
	if (text == NULL)
		return kDefault;
	errno = 0;
	char* end;
	long days = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno != 0 || days < 0 || days > 100000)
		return kDefault;
	return days;
}

long clipboard_wait_ms()
{
	const long kDefault = 5000;
	const char* text = setting("BE_CLIPBOARD_WAIT");
	if (text == NULL)
		return kDefault;
	errno = 0;
	char* end;
	double seconds = strtod(text, &end);
	// Written as a negation so that "nan", which strtod accepts, is refused too.
	if (end == text || *end != '\0' || errno != 0 || !(seconds >= 0) ||
	    seconds > 3600)
		return kDefault;
	return (long)(seconds * 1000);
}

bool alert_choice(int32* choice)
{
	// Present at all, even empty, it answers: a script that sets it never
	// gets a window.
	const char* text = getenv("BE_ALERT_CHOICE");
	if (text == NULL)
		return false;
	errno = 0;
	char* end;
	long value = strtol(text, &end, 10);
	// The range check comes before the cast: where long has 64 bits, 4294967296 would otherwise
	// become 0.
	bool number = end != text && *end == '\0' && errno == 0 &&
	              value >= INT32_MIN && value <= INT32_MAX;
	*choice = number ? (int32)value : -1;
	return true;
}

} // namespace BPrivate
