// The history's writer: one run's file, mapped into memory, so that the
// record of a file is in the page cache (which outlives a killed process)
// before the call that changes its type, at the cost of a copy rather than
// a system call. The file grows in steps taken with posix_fallocate, so that
// a full disk is met by a step, before a change, never by a store.
#include "type_history.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "entry_calls.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "pinned_entry.h"
#include "settings.h"
#include "type_history_format.h"
#include "type_history_record.h"
#include "type_history_store.h"

namespace BPrivate
{

namespace
{

// A record's room beyond its name and old type, and the first guess of
// what a run needs a file.
const size_t kFileRecordRoom = 64;
const size_t kGuessPerFile = kFileRecordRoom + 16;
const size_t kMinimumStep = 1 << 20;
// The first step at most: a large run grows the file as it goes.
const size_t kFirstStepMost = 4 << 20;

class history_writer
{
public:
	void Begin(const std::string& tool, const std::string& folder, int64 files);
	void End();
	status_t Record(entry_xattrs& entry, const std::string* old,
	                const void* value, size_t size);
	status_t Amend(const std::string& old);
	std::string Problem();

	std::atomic<bool> fArmed{false};

private:
	status_t _Open(const void* value, size_t size);
	status_t _Fail(status_t status, const std::string& why);
	status_t _Reserve(size_t size);
	status_t _Publish(uint8 kind, const std::string& body);
	status_t _FolderIndex(entry_xattrs& entry, uint32* index);
	void _Close();

	std::mutex fLock;
	std::string fTool;
	std::string fFolderText;
	int64 fExpected = 0;
	bool fOpened = false;
	status_t fFailure = B_OK;
	std::string fProblem;

	int fFolder = -1; // the history's folder
	std::string fFolderPath;
	uint64 fNumber = 0;
	int fFile = -1;
	char* fMap = NULL;
	size_t fCapacity = 0;
	size_t fUsed = 0;
	size_t fLast = 0; // where the last record starts
	int64 fRecords = 0;

	bool fHasValue = false;
	std::string fValue;

	// The folders recorded, the last one first looked at.
	std::vector<history_folder> fFolders;
	uint32 fLastFolder = 0;

	// The last file record, to amend.
	uint32 fLastFolderIndex = 0;
	file_identity fLastIdentity;
	std::string fLastName;
	const void* fLastValue = NULL;
	size_t fLastSize = 0;
	std::string fBody;   // the body of the record being made
	std::string fRecord; // the record, framed
};

history_writer sWriter;

void history_writer::Begin(const std::string& tool, const std::string& folder,
                           int64 files)
{
	std::lock_guard<std::mutex> hold(fLock);
	if (!type_history_setting())
		return;
	fTool = tool;
	fFolderText = folder;
	fExpected = files > 0 ? files : 0;
	fOpened = false;
	fFailure = B_OK;
	fProblem.clear();
	fArmed = true;
}

status_t history_writer::_Fail(status_t status, const std::string& why)
{
	fFailure = status;
	fProblem = "cannot write the history in " + fFolderPath + ": " + why;
	return status;
}

// The run's file: numbered after the newest one, made with the header.
status_t history_writer::_Open(const void* value, size_t size)
{
	fOpened = true;
	std::string problem;
	status_t status = open_history_folder(&fFolder, &fFolderPath, &problem);
	if (status != B_OK)
		return _Fail(status, problem);
	std::vector<history_file_name> files;
	status = list_history_files(fFolder, &files);
	if (status != B_OK)
		return _Fail(status, strerror(errno));
	fNumber = files.empty() ? 1 : files.back().number + 1;
	for (;;) {
		fFile =
		    openat(fFolder, history_file_name_of(fNumber).c_str(),
		           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (fFile >= 0 || errno != EEXIST)
			break;
		fNumber++; // another run took it meanwhile
	}
	if (fFile < 0)
		return _Fail(status_from_errno(errno), strerror(errno));
	// An undo waits for the end of the run it would take back.
	flock(fFile, LOCK_EX);

	history_header header;
	header.time = (int64)time(NULL);
	header.user = (uint32)geteuid();
	header.flags = mime_type_xattr_enabled() ? kHistoryTextXattr : 0;
	header.tool = fTool;
	header.folder = fFolderText;
	header.hasValue = fHasValue = value != NULL;
	if (value != NULL)
		header.value = fValue.assign((const char*)value, size);
	std::string bytes = encode_history_header(header);
	fUsed = 0;
	fRecords = 0;
	fFolders.clear();
	size_t guess = (size_t)fExpected * kGuessPerFile;
	status = _Reserve(bytes.size() +
	                  (guess < kFirstStepMost ? guess : kFirstStepMost));
	if (status != B_OK)
		return status;
	memcpy(fMap + sizeof kHistoryMagic, bytes.data() + sizeof kHistoryMagic,
	       bytes.size() - sizeof kHistoryMagic);
	std::atomic_signal_fence(std::memory_order_seq_cst);
	memcpy(fMap, kHistoryMagic, sizeof kHistoryMagic);
	fUsed = bytes.size();
	return B_OK;
}

// Room for size more bytes, and the four zero bytes that end the records.
status_t history_writer::_Reserve(size_t size)
{
	size_t wanted = fUsed + size + 4;
	if (wanted <= fCapacity)
		return B_OK;
	size_t capacity = fCapacity * 2;
	if (capacity < wanted + kMinimumStep)
		capacity = wanted + kMinimumStep;
	int error =
	    posix_fallocate(fFile, (off_t)fCapacity, (off_t)(capacity - fCapacity));
	if (error != 0)
		return _Fail(status_from_errno(error), strerror(error));
	void* map =
	    fMap == NULL
	        ? mmap(NULL, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fFile, 0)
	        : mremap(fMap, fCapacity, capacity, MREMAP_MAYMOVE);
	if (map == MAP_FAILED)
		return _Fail(status_from_errno(errno), strerror(errno));
	// The pages are made writable now, in one call, rather than at a fault
	// each (a kernel without it just faults).
	madvise((char*)map + fCapacity, capacity - fCapacity, MADV_POPULATE_WRITE);
	fMap = (char*)map;
	fCapacity = capacity;
	return B_OK;
}

// Append a record: its length, which makes it count, is stored last.
status_t history_writer::_Publish(uint8 kind, const std::string& body)
{
	std::string& record = fRecord;
	record.clear();
	append_history_record(&record, kind, body);
	status_t status = _Reserve(record.size());
	if (status != B_OK)
		return status;
	memcpy(fMap + fUsed + 4, record.data() + 4, record.size() - 4);
	std::atomic_signal_fence(std::memory_order_seq_cst);
	memcpy(fMap + fUsed, record.data(), 4);
	fLast = fUsed;
	fUsed += record.size();
	return B_OK;
}

// The index of the entry's folder, recorded at its first file.
status_t history_writer::_FolderIndex(entry_xattrs& entry, uint32* index)
{
	const pinned_folder* pinned = entry.Entry().Pinned();
	history_folder folder;
	folder.device = (uint64)pinned->device;
	folder.inode = (uint64)pinned->inode;
	if (fLastFolder < fFolders.size() &&
	    fFolders[fLastFolder].device == folder.device &&
	    fFolders[fLastFolder].inode == folder.inode) {
		*index = fLastFolder;
		return B_OK;
	}
	for (uint32 i = 0; i < fFolders.size(); i++) {
		if (fFolders[i].device == folder.device &&
		    fFolders[i].inode == folder.inode) {
			*index = fLastFolder = i;
			return B_OK;
		}
	}
	// Where the folder is now, as the system names its descriptor, else
	// where it was pinned.
	if (descriptor_path(pinned->fd, &folder.path) != 0) {
		if (pinned->path.empty() || pinned->path[0] != '/')
			return _Fail(B_ENTRY_NOT_FOUND,
			             "the folder of " + std::string(entry.Entry().Name()) +
			                 " cannot be named");
		folder.path = pinned->path;
	}
	uint32 next = (uint32)fFolders.size();
	encode_folder_body(next, folder, &fBody);
	status_t status = _Publish(kFolderRecord, fBody);
	if (status != B_OK)
		return status;
	fFolders.push_back(std::move(folder));
	*index = fLastFolder = next;
	return B_OK;
}

status_t history_writer::Record(entry_xattrs& entry, const std::string* old,
                                const void* value, size_t size)
{
	std::lock_guard<std::mutex> hold(fLock);
	if (!fArmed)
		return B_OK;
	try {
		if (fFailure != B_OK)
			return fFailure;
		if (!fOpened) {
			status_t status = _Open(value, size);
			if (status != B_OK)
				return status;
		}
		uint32 folder = 0;
		status_t status = _FolderIndex(entry, &folder);
		if (status != B_OK)
			return status;
		file_identity identity;
		if (entry.identity(&identity) != 0)
			return status_from_errno(errno);
		bool sameAsRun = value != NULL && fHasValue && size == fValue.size() &&
		                 memcmp(value, fValue.data(), size) == 0;
		encode_file_body(folder, identity, entry.Entry().Name(), old, value,
		                 size, sameAsRun, &fBody);
		status = _Publish(kFileRecord, fBody);
		if (status != B_OK)
			return status;
		fRecords++;
		fLastFolderIndex = folder;
		fLastIdentity = identity;
		fLastName = entry.Entry().Name();
		fLastValue = value;
		fLastSize = size;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// The last record again, with old: unpublished first, so that a kill in
// between leaves the file ending before it (its file not changed yet).
status_t history_writer::Amend(const std::string& old)
{
	std::lock_guard<std::mutex> hold(fLock);
	if (!fArmed || fMap == NULL || fFailure != B_OK)
		return fFailure;
	try {
		const void* value = fLastValue;
		bool sameAsRun = value != NULL && fHasValue &&
		                 fLastSize == fValue.size() &&
		                 memcmp(value, fValue.data(), fLastSize) == 0;
		encode_file_body(fLastFolderIndex, fLastIdentity, fLastName.c_str(),
		                 &old, value, fLastSize, sameAsRun, &fBody);
		memset(fMap + fLast, 0, 4);
		std::atomic_signal_fence(std::memory_order_seq_cst);
		memset(fMap + fLast + 4, 0, fUsed - fLast - 4);
		fUsed = fLast;
		return _Publish(kFileRecord, fBody);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

void history_writer::_Close()
{
	if (fMap != NULL)
		munmap(fMap, fCapacity);
	fMap = NULL;
	fCapacity = 0;
	if (fFile >= 0)
		close(fFile);
	fFile = -1;
	if (fFolder >= 0)
		close(fFolder);
	fFolder = -1;
}

void history_writer::End()
{
	std::lock_guard<std::mutex> hold(fLock);
	if (!fArmed)
		return;
	fArmed = false;
	if (fFile >= 0) {
		if (fRecords == 0) {
			unlinkat(fFolder, history_file_name_of(fNumber).c_str(), 0);
		} else {
			if (fFailure == B_OK)
				_Publish(kEndRecord, std::string());
			// The zeros past the records go; a failed truncation leaves
			// them, which a reader takes as the end.
			int truncated = ftruncate(fFile, (off_t)fUsed);
			(void)truncated;
			prune_history(fFolder, fNumber);
		}
	}
	_Close();
}

std::string history_writer::Problem()
{
	std::lock_guard<std::mutex> hold(fLock);
	return fProblem;
}

} // namespace

void begin_type_history(const std::string& tool, const std::string& folder,
                        int64 files)
{
	sWriter.Begin(tool, folder, files);
}

void end_type_history()
{
	sWriter.End();
}

std::string type_history_problem()
{
	return sWriter.Problem();
}

bool type_history_armed()
{
	return sWriter.fArmed.load(std::memory_order_relaxed);
}

status_t record_type_change(entry_xattrs& entry, const std::string* old,
                            const void* value, size_t size)
{
	return sWriter.Record(entry, old, value, size);
}

status_t amend_type_change(const std::string& old)
{
	return sWriter.Amend(old);
}

} // namespace BPrivate
