/*
 * Keeps the folder that holds one numbered file per run. open_history_folder walks to it, makes
 * what is missing and hands out a descriptor, which the listing and pruning then work through
 * instead of a path. The file's number, not its date, gives the order of runs, and both the
 * sorting and the pruning rest on it.
 */
#include "type_history_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "errno_status.h"
#include "folder_walk.h"
#include "settings.h"
#include "tool_support.h"

namespace BPrivate
{

namespace
{

// The history's folder below the boot volume, beside the clipboard's.
const char* const kHistoryFolder[] = {"home", "config", "settings", "typeclip",
                                      "history"};

// A run's file is named by its number in ten digits or more.
const size_t kNumberDigits = 10;

// Takes "0000000012" as 12 but refuses "12"; this also keeps "." and ".." out of the listing.
bool number_of(const char* name, uint64* number)
{
	size_t length = strlen(name);
	if (length < kNumberDigits || length > 20)
		return false;
	uint64 value = 0;
	for (size_t i = 0; i < length; i++) {
		if (name[i] < '0' || name[i] > '9')
			return false;
		value = value * 10 + (uint64)(name[i] - '0');
	}
	*number = value;
	return true;
}

} // namespace

status_t open_history_folder(int* fd, std::string* path, std::string* problem)
{
	std::string boot;
	status_t status = boot_volume_folder(&boot);
	if (status != B_OK) {
		*path = boot;
		*problem = "the boot volume cannot be made";
		return status;
	}
	FolderWalk walk(boot);
	const size_t count = sizeof(kHistoryFolder) / sizeof(kHistoryFolder[0]);
	std::string wanted = boot;
	// Covers a walk that fails before its first step, when the loop below never runs.
	int error = errno;
	for (size_t i = 0; i < count && walk.InitCheck() == B_OK; i++) {
		wanted += std::string("/") + kHistoryFolder[i];
		// Cleared so that a refusal without a system error leaves 0, and the message falls back to
		// the general text.
		errno = 0;
		// Only the last component, the history itself, is asked for as 0700; the ones above it get
		// 0755.
		if (walk.Enter(kHistoryFolder[i], i == count - 1 ? 0700 : 0755) != B_OK)
			error = errno;
	}
	if (walk.InitCheck() != B_OK) {
		*path = !walk.RefusedPath().empty() ? walk.RefusedPath() : wanted;
		*problem = !walk.Reason().empty() ? walk.Reason()
		           : error != 0           ? strerror(error)
		                                  : "cannot be reached";
		return walk.InitCheck();
	}
	*path = walk.Path();
	struct stat st;
	// Asks the open folder, not its path, so owner and mode belong to the very folder handed out.
	if (fstat(walk.Folder(), &st) != 0) {
		*problem = strerror(errno);
		return status_from_errno(errno);
	}
	// Root's folder is trusted on the way, but the history is one's own.
	if (st.st_uid != geteuid()) {
		*problem =
		    "owned by uid " + std::to_string(st.st_uid) + ", not by the caller";
		return B_NOT_ALLOWED;
	}
	if ((st.st_mode & 07777) != 0700)
		fchmod(walk.Folder(), 0700);
	*fd = walk.DetachFolder();
	return B_OK;
}

status_t list_history_files(int folder, std::vector<history_file_name>* files)
{
	// A fresh descriptor, because closedir closes the one it was given and the caller's must stay
	// open.
	int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	DIR* listing = fdopendir(fd);
	if (listing == NULL) {
		close(fd);
		return status_from_errno(errno);
	}
	files->clear();
	while (struct dirent* entry = readdir(listing)) {
		uint64 number;
		if (number_of(entry->d_name, &number))
			files->push_back({number, entry->d_name});
	}
	closedir(listing);
	// By number, not by text: as text "10000000000" would come before "9999999999".
	std::sort(files->begin(), files->end(),
	          [](const history_file_name& a, const history_file_name& b) {
		          return a.number < b.number;
	          });
	return B_OK;
}

std::string history_file_name_of(uint64 number)
{
	char name[32];
	// Pads to ten digits, the least number_of accepts; the longest uint64 has 20 and fits.
	snprintf(name, sizeof name, "%010llu", (unsigned long long)number);
	return name;
}

// Works by the numbers' order and gives up silently when the folder cannot be listed.
void prune_history(int folder, uint64 keep)
{
	std::vector<history_file_name> files;
	if (list_history_files(folder, &files) != B_OK)
		return;
	uint64 limit = type_history_size_limit();
	// Past the age: made at or before this moment less the days.
	time_t oldest = time(NULL) - (time_t)type_history_days() * 86400;
	std::vector<off_t> sizes(files.size(), 0);
	std::vector<time_t> times(files.size(), 0);
	uint64 total = 0;
	for (size_t i = 0; i < files.size(); i++) {
		struct stat st;
		if (fstatat(folder, files[i].name.c_str(), &st, AT_SYMLINK_NOFOLLOW) ==
		    0) {
			sizes[i] = st.st_size;
			times[i] = st.st_mtime;
			total += (uint64)st.st_size;
		}
	}
	// Oldest first: past the age, or while the rest is over the size.
	for (size_t i = 0; i < files.size(); i++) {
		// The kept run still counts in total. With a limit of 100 and recent files of 60, 50 and a
		// kept 30, the 60 goes, and 80 is within the limit.
		if (files[i].number == keep)
			continue;
		// Stops at the first file that is recent enough once the total fits; the later runs stay.
		if (times[i] > oldest && total <= limit)
			break;
		// Only a removal that worked lowers the total, so after a failed one the next runs may go
		// instead.
		if (unlinkat(folder, files[i].name.c_str(), 0) == 0)
			total -= (uint64)sizes[i];
	}
}

} // namespace BPrivate
