// The history's folder and the runs' files in it (type_history.h).
#ifndef LIBBE_TYPE_HISTORY_STORE_H
#define LIBBE_TYPE_HISTORY_STORE_H

#include <string>
#include <vector>

#include <SupportDefs.h>

namespace BPrivate
{

// The history's folder, reached and made from the boot volume one
// component at a time (FolderWalk), the user's own, mode 0700. B_OK with
// *fd (owned by the caller) and *path; else the status, with problem
// saying why.
status_t open_history_folder(int* fd, std::string* path, std::string* problem);

// A run's file in the folder.
struct history_file_name {
	uint64 number;
	std::string name;
};

// The runs' files of the folder at fd, oldest first. B_OK or the failing
// call's status.
status_t list_history_files(int folder, std::vector<history_file_name>* files);

// The name of the run numbered number.
std::string history_file_name_of(uint64 number);

// Remove the oldest runs of the folder beyond the setting's size and age,
// never the run numbered keep.
void prune_history(int folder, uint64 keep);

} // namespace BPrivate

#endif
