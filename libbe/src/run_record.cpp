/*
 * Keeps one process-wide record of the attribute and clipboard calls reported between
 * start_run_record and stop_run_record. The note functions test the atomic flag before taking
 * sLock, so a call outside a run returns without locking, and they change the shared record under
 * that lock. Successes are counted, some with a sample of their data, while failures go through
 * note_failure. A caller starts the record, lets the calls run, stops it and then reads
 * last_run_record.
 */
#include "run_record.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "errno_status.h"

namespace BPrivate
{

namespace
{

std::atomic<bool> sRecording(false);
std::mutex sLock;
run_record sRecord;

// The target of a /proc/self/fd link: the path the descriptor was opened
// with, as the kernel keeps it.
std::string descriptor_path(int fd)
{
	char link[40];
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	char target[PATH_MAX];
	ssize_t length = readlink(link, target, sizeof target - 1);
	if (length <= 0)
		return std::string();
	// readlink writes no closing NUL, so the length it returned bounds the string.
	return std::string(target, (size_t)length);
}

// An open descriptor wins over the name. Otherwise an absolute name stands alone, and a relative
// one is joined to folder or, for AT_FDCWD, to the working directory: "a" in /tmp gives "/tmp/a".
std::string node_path(int fd, int folder, const char* name)
{
	if (fd >= 0)
		return descriptor_path(fd);
	if (name == NULL)
		return std::string(); // a node that is not set
	std::string leaf = name != NULL ? name : "";
	if (!leaf.empty() && leaf[0] == '/')
		return leaf;
	if (folder != AT_FDCWD)
		return descriptor_path(folder) + "/" + leaf;
	char* cwd = getcwd(NULL, 0);
	std::string path = cwd != NULL ? std::string(cwd) + "/" + leaf : leaf;
	free(cwd);
	return path;
}

// Keep the first failure only: the calls after it were made on a path the
// add-on took because of it.
void note_failure(const char* call, const std::string& entry,
                  const char* attribute, status_t status)
{
	// The callers already hold sLock, which is not recursive, so it must not be taken here.
	if (sRecord.failed)
		return;
	sRecord.failed = true;
	sRecord.failure.call = call;
	sRecord.failure.entry = entry;
	sRecord.failure.attribute = attribute != NULL ? attribute : "";
	sRecord.failure.status = status;
}

} // namespace

void start_run_record()
{
	std::lock_guard<std::mutex> guard(sLock);
	sRecord = run_record();
	sRecording = true;
}

void stop_run_record()
{
	sRecording = false;
}

const run_record& last_run_record()
{
	return sRecord;
}

void note_attr_write(int fd, int folder, const char* name,
                     const char* attribute, const void* value, size_t size,
                     ssize_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	// A short write is a failure too: 3 of 5 bytes is noted as B_IO_ERROR, while a negative result
	// is itself the status.
	if (result >= 0 && (size_t)result == size) {
		if (sRecord.written++ == 0) {
			sRecord.writtenName = attribute != NULL ? attribute : "";
			sRecord.writtenValue.assign((const char*)value, size);
		}
		return;
	}
	note_failure("WriteAttr", node_path(fd, folder, name), attribute,
	             result < 0 ? (status_t)result : B_IO_ERROR);
}

void note_attr_remove(int fd, int folder, const char* name,
                      const char* attribute, status_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (result == B_OK)
		sRecord.removed++;
	else
		note_failure("RemoveAttr", node_path(fd, folder, name), attribute,
		             result);
}

void note_attr_info(int fd, int folder, const char* name, const char* attribute,
                    status_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (result != B_OK)
		note_failure("GetAttrInfo", node_path(fd, folder, name), attribute,
		             result);
	else if (sRecord.infos++ == 0)
		sRecord.infoEntry = node_path(fd, folder, name);
}

void note_clipboard_lock(const char* clipboard, BMessage* data)
{
	// Saved before anything else here can change the errno that the failed lock left.
	int error = errno;
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (data == NULL) {
		note_failure("Lock", clipboard, NULL,
		             error != 0 ? status_from_errno(error) : B_ERROR);
		return;
	}
	if (sRecord.locks++ == 0)
		sRecord.lockedData = *data;
}

void note_clipboard_commit(const char* clipboard, const BMessage* data,
                           status_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (result != B_OK) {
		note_failure("Commit", clipboard, NULL, result);
		return;
	}
	sRecord.commits++;
	// Each commit with data replaces the one before, so the last remains; for locks the first is
	// kept.
	if (data != NULL)
		sRecord.committedData = *data;
}

} // namespace BPrivate
