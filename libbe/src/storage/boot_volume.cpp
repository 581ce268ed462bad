// The boot volume: where the platform's "/boot" lives on the host, and the
// one translation between platform paths and host paths.
#include "boot_volume.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "errno_status.h"
#include "host_folders.h"
#include "settings.h"

namespace BPrivate
{

namespace
{

const char kBootPrefix[] = "/boot";
const size_t kBootPrefixLength = sizeof(kBootPrefix) - 1;

// Say once per process why "/boot" leads nowhere: the caller's own message
// names only the path that failed.
void report_refused(const char* setting)
{
	static std::once_flag once;
	std::call_once(once, [setting] {
		fprintf(stderr,
		        "libbe: BE_BOOT_VOLUME must be an absolute path, not \"%s\"; "
		        "no boot volume is used\n",
		        setting);
	});
}

// The last folder resolved, keyed on the settings' text, so the common
// call costs a getenv and a string comparison.
struct volume_cache {
	std::mutex lock;
	std::string configured;
	std::string resolved;
	bool valid = false;
};

// Never destroyed: globals of other images may map paths while the
// process exits.
volume_cache& cache()
{
	static volume_cache* sCache = new volume_cache;
	return *sCache;
}

// The resolved folder, or on failure the configured text itself, so paths
// still map into the volume (and their calls fail there) rather than onto
// the host's own /boot.
status_t volume_folder(std::string* folder)
{
	std::string configured;
	status_t status = boot_volume_setting(&configured);
	if (status != B_OK) {
		report_refused(setting("BE_BOOT_VOLUME"));
		folder->clear();
		return status;
	}
	volume_cache& shared = cache();
	std::lock_guard<std::mutex> guard(shared.lock);
	if (shared.valid && shared.configured == configured) {
		*folder = shared.resolved;
		return B_OK;
	}

	*folder = configured;
	status = make_host_folders(configured, 0755);
	if (status != B_OK)
		return status;
	char resolved[PATH_MAX];
	if (realpath(configured.c_str(), resolved) == NULL)
		return status_from_errno(errno);

	shared.configured = configured;
	shared.resolved = resolved;
	shared.valid = true;
	*folder = shared.resolved;
	return B_OK;
}

} // namespace

status_t boot_volume_folder(std::string* folder)
{
	if (folder == NULL)
		return B_BAD_VALUE;
	std::string found;
	status_t status = volume_folder(&found);
	if (status != B_OK)
		return status;
	*folder = found;
	return B_OK;
}

std::string host_path_for(const char* path)
{
	if (path == NULL)
		return std::string();
	if (strncmp(path, kBootPrefix, kBootPrefixLength) != 0 ||
	    (path[kBootPrefixLength] != '\0' && path[kBootPrefixLength] != '/'))
		return path;

	std::string folder;
	// A refused setting maps every "/boot" path to an empty one, which no
	// call finds, rather than to a folder relative to the current one.
	if (volume_folder(&folder) != B_OK && folder.empty())
		return std::string();
	if (folder == "/")
		folder.clear();
	const char* rest = path + kBootPrefixLength;
	if (rest[0] == '\0' && folder.empty())
		return "/";
	return folder + rest;
}

std::string platform_path_for(const std::string& hostPath)
{
	std::string folder;
	if (volume_folder(&folder) != B_OK)
		return hostPath;

	// The root as volume holds every absolute path.
	if (folder == "/")
		folder.clear();
	if (hostPath.compare(0, folder.size(), folder) != 0)
		return hostPath;
	if (hostPath.size() == folder.size())
		return kBootPrefix;
	if (hostPath[folder.size()] != '/')
		return hostPath;
	if (folder.empty() && hostPath == "/")
		return kBootPrefix;
	return kBootPrefix + hostPath.substr(folder.size());
}

} // namespace BPrivate
