#include "run_record.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "clipboard_lock.h"

namespace BPrivate
{

namespace
{

std::atomic<bool> sRecording(false);
std::mutex sLock;
run_record sRecord;

// The node's path as the host names it: absolute, so that a message read
// later or elsewhere still points at the file.
std::string node_path(const char* path)
{
	if (path == NULL)
		return std::string(); // a node that is not set
	if (path[0] == '/')
		return path;
	char* cwd = getcwd(NULL, 0);
	std::string whole = cwd != NULL ? std::string(cwd) + "/" + path : path;
	free(cwd);
	return whole;
}

// Keep the first failure only: the calls after it were made on a path the
// add-on took because of it.
void note_failure(const char* call, const std::string& entry,
                  const char* attribute, status_t status)
{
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

void note_attr_write(const char* path, const char* attribute, const void* value,
                     size_t size, ssize_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (result >= 0 && (size_t)result == size) {
		if (sRecord.written++ == 0) {
			sRecord.writtenName = attribute != NULL ? attribute : "";
			sRecord.writtenValue.assign((const char*)value, size);
		}
		return;
	}
	note_failure("WriteAttr", node_path(path), attribute,
	             result < 0 ? (status_t)result : B_IO_ERROR);
}

void note_attr_remove(const char* path, const char* attribute, status_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (result == B_OK)
		sRecord.removed++;
	else
		note_failure("RemoveAttr", node_path(path), attribute, result);
}

void note_attr_info(const char* path, const char* attribute, status_t result)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (result != B_OK)
		note_failure("GetAttrInfo", node_path(path), attribute, result);
	else if (sRecord.infos++ == 0)
		sRecord.infoEntry = node_path(path);
}

void note_clipboard_lock(const char* clipboard, BMessage* data)
{
	if (!sRecording)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (data == NULL) {
		// The store keeps why this thread's lock failed.
		status_t status = clipboard_lock_failure();
		note_failure("Lock", clipboard, NULL,
		             status != B_OK ? status : B_ERROR);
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
	if (data != NULL)
		sRecord.committedData = *data;
}

} // namespace BPrivate
