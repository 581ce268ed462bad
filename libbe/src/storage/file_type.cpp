// The type in one xattr (see file_type.h). No lock: each change is one
// setxattr or removexattr, and the order of the calls around it makes any
// moment between two of them read as the old type or the new one.
#include "file_type.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

#include "entry_calls.h"
#include "errno_status.h"
#include "settings.h"
#include "type_history_record.h"

namespace BPrivate
{

const char kMimeTypeXattr[] = "user.mime_type";

namespace
{

const char kTypeName[] = "BEOS:TYPE";
const char kTypeXattr[] = "user.BEOS:TYPE";

// Whether value is a text whose one NUL ends it, with at least one byte
// before it: what user.mime_type can hold without losing a byte.
bool is_text(const void* value, size_t size)
{
	const char* bytes = (const char*)value;
	return size >= 2 && bytes[size - 1] == '\0' &&
	       memchr(bytes, '\0', size - 1) == NULL;
}

// The text type in user.mime_type, its NUL given back. B_OK,
// B_ENTRY_NOT_FOUND, B_NO_MEMORY or the failing call's status.
status_t read_text_type(entry_xattrs& entry, std::string* value)
{
	status_t status = entry.get_whole(kMimeTypeXattr, value);
	if (status != B_OK)
		return status;
	try {
		value->push_back('\0');
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// Whether the last file this thread typed with the history on had a text
// type: a re-type then reads it first, while a first paste learns that
// there was none from a write that creates it (XATTR_CREATE), with no read.
thread_local bool tTextTypeSeen = false;

// A text written with the history on: the type the file had is recorded
// before the call that changes it.
status_t write_text_recorded(entry_xattrs& entry, const void* value,
                             size_t size)
{
	std::string old;
	bool expectText = tTextTypeSeen;
	bool hadText = false;
	if (expectText) {
		status_t status = read_text_type(entry, &old);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		hadText = status == B_OK;
	}
	bool hasOld = hadText;
	bool other;
	if (hadText) {
		other = entry.get(kTypeXattr, NULL, 0) >= 0;
	} else {
		// A raw type is the old one unless a text hides it.
		status_t status = entry.get_whole(kTypeXattr, &old);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		other = hasOld = status == B_OK;
	}
	status_t status =
	    record_type_change(entry, hasOld ? &old : NULL, value, size);
	if (status != B_OK)
		return status;
	int result = entry.set(kMimeTypeXattr, value, size - 1,
	                       expectText ? 0 : XATTR_CREATE);
	tTextTypeSeen = hadText;
	if (result != 0 && errno == EEXIST) {
		// It had a text type after all, which the record now says.
		tTextTypeSeen = true;
		std::string text;
		status = read_text_type(entry, &text);
		if (status == B_OK)
			status = amend_type_change(text);
		else if (status == B_ENTRY_NOT_FOUND)
			status = B_OK; // gone meanwhile: as recorded
		if (status != B_OK)
			return status;
		result = entry.set(kMimeTypeXattr, value, size - 1, 0);
	}
	if (result != 0)
		return status_from_errno(errno);
	if (other)
		entry.remove(kTypeXattr);
	return B_OK;
}

// The type as one xattr, user.BEOS:TYPE, with the setting off.
status_t write_type_xattr(entry_xattrs& entry, const void* value, size_t size)
{
	if (type_history_armed()) {
		std::string old;
		status_t status = entry.get_whole(kTypeXattr, &old);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		status = record_type_change(entry, status == B_OK ? &old : NULL, value,
		                            size);
		if (status != B_OK)
			return status;
	}
	if (entry.set(kTypeXattr, value, size, 0) != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t remove_type_xattr(entry_xattrs& entry)
{
	if (type_history_armed()) {
		std::string old;
		status_t status = entry.get_whole(kTypeXattr, &old);
		if (status != B_OK)
			return status;
		status = record_type_change(entry, &old, NULL, 0);
		if (status != B_OK)
			return status;
	}
	if (entry.remove(kTypeXattr) != 0)
		return status_from_errno(errno);
	return B_OK;
}

} // namespace

bool is_file_type(const char* name)
{
	return strcmp(name, kTypeName) == 0;
}

status_t read_file_type(entry_xattrs& entry, std::string* value)
{
	if (!mime_type_xattr_enabled())
		return entry.get_whole(kTypeXattr, value);
	status_t status = read_text_type(entry, value);
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	return entry.get_whole(kTypeXattr, value);
}

status_t write_file_type(entry_xattrs& entry, const void* value, size_t size)
{
	if (!mime_type_xattr_enabled())
		return write_type_xattr(entry, value, size);
	if (is_text(value, size) && type_history_armed())
		return write_text_recorded(entry, value, size);
	if (is_text(value, size)) {
		// A user.BEOS:TYPE beside it (a file of an earlier version, or a
		// raw type before) is hidden by the new value and goes after it.
		bool other = entry.get(kTypeXattr, NULL, 0) >= 0;
		if (entry.set(kMimeTypeXattr, value, size - 1, 0) != 0)
			return status_from_errno(errno);
		// Should this fail, the file still reads as its new type.
		if (other)
			entry.remove(kTypeXattr);
		return B_OK;
	}

	// A raw type is read second: until user.mime_type goes, the file reads
	// as its old type, which a failed removal then leaves it with.
	std::string old;
	status_t hadOld = entry.get_whole(kTypeXattr, &old);
	if (hadOld != B_OK && hadOld != B_ENTRY_NOT_FOUND)
		return hadOld;
	if (type_history_armed()) {
		// A text type, where there is one, is what the file reads as.
		std::string text;
		status_t hadText = read_text_type(entry, &text);
		if (hadText != B_OK && hadText != B_ENTRY_NOT_FOUND)
			return hadText;
		const std::string* was = hadText == B_OK  ? &text
		                         : hadOld == B_OK ? &old
		                                          : NULL;
		status_t status = record_type_change(entry, was, value, size);
		if (status != B_OK)
			return status;
	}
	if (entry.set(kTypeXattr, value, size, 0) != 0)
		return status_from_errno(errno);
	if (entry.remove(kMimeTypeXattr) == 0 || errno == ENODATA)
		return B_OK;
	int error = errno;
	if (hadOld == B_OK)
		entry.set(kTypeXattr, old.data(), old.size(), 0);
	else
		entry.remove(kTypeXattr);
	return status_from_errno(error);
}

status_t remove_written_type(entry_xattrs& entry, const std::string& value)
{
	if (!mime_type_xattr_enabled() || !is_text(value.data(), value.size()))
		return remove_file_type(entry);
	if (entry.remove(kMimeTypeXattr) != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t remove_file_type(entry_xattrs& entry)
{
	if (!mime_type_xattr_enabled())
		return remove_type_xattr(entry);
	// user.BEOS:TYPE is read first: most files have none, and a read costs
	// less than a removal that finds nothing. Its value goes back should
	// the removal of user.mime_type fail.
	std::string old;
	status_t had = entry.get_whole(kTypeXattr, &old);
	if (had != B_OK && had != B_ENTRY_NOT_FOUND)
		return had;
	if (type_history_armed()) {
		std::string text;
		status_t hadText = read_text_type(entry, &text);
		if (hadText != B_OK && hadText != B_ENTRY_NOT_FOUND)
			return hadText;
		// A file without a type is not changed, so not recorded; the
		// removal below still says why it cannot be (an immutable file).
		if (hadText == B_OK || had == B_OK) {
			status_t status = record_type_change(
			    entry, hadText == B_OK ? &text : &old, NULL, 0);
			if (status != B_OK)
				return status;
		}
	}
	if (had == B_OK && entry.remove(kTypeXattr) != 0 && errno != ENODATA)
		return status_from_errno(errno);
	if (entry.remove(kMimeTypeXattr) == 0)
		return B_OK;
	if (errno == ENODATA)
		return had;
	int error = errno;
	// Not over a type another writer made meanwhile.
	if (had == B_OK)
		entry.set(kTypeXattr, old.data(), old.size(), XATTR_CREATE);
	return status_from_errno(error);
}

} // namespace BPrivate
