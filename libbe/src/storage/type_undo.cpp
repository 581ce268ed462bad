// The history read back (type_history.h): the runs listed, and the newest
// one undone, file by file, only where a file is still the one the run
// changed and still holds what the run wrote.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>
#include <utility>

#include "entry_calls.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "file_type.h"
#include "pinned_entry.h"
#include "type_history.h"
#include "type_history_format.h"
#include "type_history_store.h"

namespace BPrivate
{

namespace
{

// One run's file, open and mapped for reading.
class history_file_view
{
public:
	~history_file_view()
	{
		if (fData != NULL)
			munmap(fData, fSize);
		if (fFd >= 0)
			close(fFd);
	}

	// Open and read the file name of folder. B_OK; B_BUSY when its run
	// still goes on (with lock); else as read_history, problem said.
	status_t Read(int folder, const std::string& name, bool lock,
	              history_contents* contents, std::string* problem)
	{
		fFd = openat(folder, name.c_str(),
		             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fFd < 0) {
			*problem = strerror(errno);
			return status_from_errno(errno);
		}
		if (lock && flock(fFd, LOCK_EX | LOCK_NB) != 0) {
			if (errno == EWOULDBLOCK) {
				*problem = "that change is still running; undo it once it "
				           "has finished";
				return B_BUSY;
			}
		}
		struct stat st;
		if (fstat(fFd, &st) != 0) {
			*problem = strerror(errno);
			return status_from_errno(errno);
		}
		if (!S_ISREG(st.st_mode)) {
			*problem = "damaged (not a plain file)";
			return B_BAD_DATA;
		}
		if (st.st_size == 0)
			return B_ENTRY_NOT_FOUND;
		fSize = (size_t)st.st_size;
		void* data = mmap(NULL, fSize, PROT_READ, MAP_PRIVATE, fFd, 0);
		if (data == MAP_FAILED) {
			*problem = strerror(errno);
			return status_from_errno(errno);
		}
		fData = (char*)data;
		try {
			return read_history(fData, fSize, contents, problem);
		} catch (const std::bad_alloc&) {
			*problem = strerror(ENOMEM);
			return B_NO_MEMORY;
		}
	}

private:
	int fFd = -1;
	char* fData = NULL;
	size_t fSize = 0;
};

struct file_key_hash {
	size_t operator()(const std::pair<uint64, uint64>& key) const
	{
		return std::hash<uint64>()(key.first * 0x9e3779b97f4a7c15ull ^
		                           key.second);
	}
};

// The records of a run, each file once: a file reached twice (a hard
// link, a repeated path) goes back to what it held before the run, its
// first record.
std::vector<const history_file*> distinct_files(const history_contents& run)
{
	std::unordered_set<std::pair<uint64, uint64>, file_key_hash> seen;
	seen.reserve(run.files.size());
	std::vector<const history_file*> files;
	files.reserve(run.files.size());
	for (const history_file& file : run.files) {
		if (seen.insert({file.identity.device, file.identity.inode}).second)
			files.push_back(&file);
	}
	return files;
}

// The summary of a run that was read, with its distinct files.
void describe(const history_contents& contents,
              const std::vector<const history_file*>& files,
              type_history_run* run)
{
	const history_header& header = contents.header;
	run->time = header.time;
	run->tool = header.tool;
	run->folder = header.folder;
	run->paste = header.hasValue;
	run->finished = contents.finished;
	run->files = (int64)files.size();
	if (run->paste) {
		run->hasType = true;
		run->type = header.value;
		return;
	}
	for (const history_file* file : files) {
		if (file->old.has) {
			run->hasType = true;
			run->type = file->old.value;
			return;
		}
	}
}

bool same_identity(const file_identity& a, const file_identity& b)
{
	return a.device == b.device && a.inode == b.inode && a.kind == b.kind &&
	       a.first == b.first && a.second == b.second;
}

// The folders of a run, pinned at their paths as they are needed, each
// only when it is still the folder recorded.
class run_folders
{
public:
	explicit run_folders(const std::vector<history_folder>& folders)
	    : fFolders(folders), fPinned(folders.size(), NULL),
	      fTried(folders.size(), false)
	{
	}
	~run_folders()
	{
		for (pinned_folder* folder : fPinned)
			release_folder(folder);
	}

	// The pinned folder of index, held for the caller, or NULL when it is
	// gone.
	pinned_folder* Pin(uint32 index)
	{
		if (!fTried[index]) {
			fTried[index] = true;
			const history_folder& folder = fFolders[index];
			if (pin_recorded_folder((dev_t)folder.device, (ino_t)folder.inode,
			                        folder.path, &fPinned[index]) != B_OK)
				fPinned[index] = NULL;
		}
		hold_folder(fPinned[index]);
		return fPinned[index];
	}

private:
	const std::vector<history_folder>& fFolders;
	std::vector<pinned_folder*> fPinned;
	std::vector<bool> fTried;
};

// kUntouched: the file a killed run was about to change when it was killed,
// which does not hold what the run would have written: it never got it.
enum file_outcome { kRestored, kChanged, kGone, kFailed, kUntouched };

// Put one file back; *failure: the failing call's status, for kFailed.
// inFlight: the file's record is the last of a run that did not finish.
file_outcome restore_file(const history_contents& contents,
                          const history_file& file, bool inFlight,
                          run_folders* folders, status_t* failure)
{
	pinned_folder* folder = folders->Pin(file.folder);
	if (folder == NULL)
		return kGone;
	pinned_entry reached;
	if (reached.Adopt(folder, file.name.c_str()) != B_OK) {
		*failure = B_NO_MEMORY;
		return kFailed;
	}
	struct stat st;
	if (reached.Stat(&st) != 0)
		return errno == ENOENT ? kGone : kChanged;
	file_identity now;
	if (entry_identity(reached.Folder(), reached.Name(), -1, &now) != 0 ||
	    !same_identity(now, file.identity))
		return kChanged;

	entry_xattrs entry(reached, S_ISREG(st.st_mode));
	history_type current;
	status_t status = read_file_type(entry, &current.value);
	if (status != B_OK && status != B_ENTRY_NOT_FOUND) {
		*failure = status;
		return kFailed;
	}
	current.has = status == B_OK;
	history_type written;
	written.has = file.newKind != 0;
	written.value = file.newKind == 1 ? contents.header.value : file.newValue;
	bool holdsOld = current.has == file.old.has &&
	                (!current.has || current.value == file.old.value);
	if (holdsOld)
		return kRestored;
	bool holdsWritten = current.has == written.has &&
	                    (!current.has || current.value == written.value);
	if (!holdsWritten)
		return inFlight ? kUntouched : kChanged;
	if (file.old.has)
		status = write_file_type(entry, file.old.value.data(),
		                         file.old.value.size());
	else
		status = remove_written_type(entry, written.value);
	if (status == B_OK || (status == B_ENTRY_NOT_FOUND && !file.old.has))
		return kRestored;
	*failure = status;
	return kFailed;
}

// The history folder, open (the caller closes it), its path, and its
// runs' files, oldest first. B_OK, or the failing step's status with
// problem set.
status_t open_history_runs(int* folder, std::string* path,
                           std::vector<history_file_name>* files,
                           std::string* problem)
{
	status_t status = open_history_folder(folder, path, problem);
	if (status != B_OK) {
		*problem = *path + ": " + *problem;
		return status;
	}
	status = list_history_files(*folder, files);
	if (status != B_OK) {
		*problem = *path + ": " + strerror(errno);
		close(*folder);
	}
	return status;
}

} // namespace

status_t list_type_history(std::vector<type_history_run>* runs,
                           std::string* problem)
{
	int folder;
	std::string path;
	std::vector<history_file_name> files;
	status_t status = open_history_runs(&folder, &path, &files, problem);
	if (status != B_OK)
		return status;
	for (auto file = files.rbegin(); file != files.rend(); ++file) {
		type_history_run run;
		run.path = path + "/" + file->name;
		run.number = file->number;
		history_contents contents;
		history_file_view view;
		run.status =
		    view.Read(folder, file->name, false, &contents, &run.problem);
		if (run.status == B_ENTRY_NOT_FOUND)
			continue; // a run that changed nothing
		if (run.status == B_OK)
			describe(contents, distinct_files(contents), &run);
		runs->push_back(std::move(run));
	}
	close(folder);
	return B_OK;
}

status_t undo_type_change(type_undo_result* result, std::string* problem)
{
	int folder;
	std::string path;
	std::vector<history_file_name> files;
	status_t status = open_history_runs(&folder, &path, &files, problem);
	if (status != B_OK)
		return status;
	status = B_ENTRY_NOT_FOUND;
	*problem = "nothing to undo";
	for (auto file = files.rbegin(); file != files.rend(); ++file) {
		type_history_run& run = result->run;
		run = type_history_run();
		run.path = path + "/" + file->name;
		run.number = file->number;
		history_contents contents;
		history_file_view view;
		std::string why;
		status = view.Read(folder, file->name, true, &contents, &why);
		if (status == B_ENTRY_NOT_FOUND) {
			// Empty, its run over: it changed nothing.
			unlinkat(folder, file->name.c_str(), 0);
			*problem = "nothing to undo";
			continue;
		}
		if (status != B_OK) {
			*problem = run.path + ": " + why;
			break;
		}
		std::vector<const history_file*> distinct = distinct_files(contents);
		describe(contents, distinct, &run);
		run_folders folders(contents.folders);
		for (const history_file* record : distinct) {
			status_t failure = B_OK;
			bool inFlight =
			    !contents.finished && record == &contents.files.back();
			file_outcome outcome =
			    restore_file(contents, *record, inFlight, &folders, &failure);
			if (outcome == kUntouched)
				continue;
			if (outcome == kRestored) {
				result->restored++;
				continue;
			}
			type_undo_result::left_file left;
			left.path =
			    contents.folders[record->folder].path + "/" + record->name;
			left.status = failure;
			if (outcome == kChanged) {
				result->changed++;
				left.why = type_undo_result::left_file::kChanged;
			} else if (outcome == kGone) {
				result->gone++;
				left.why = type_undo_result::left_file::kGone;
			} else {
				result->failed++;
				left.why = type_undo_result::left_file::kFailed;
			}
			result->left.push_back(std::move(left));
		}
		// Kept while a file could not be put back, so that an undo again
		// tries it; the files put back then count as restored.
		if (result->failed == 0)
			unlinkat(folder, file->name.c_str(), 0);
		problem->clear();
		status = B_OK;
		break;
	}
	close(folder);
	return status;
}

} // namespace BPrivate
