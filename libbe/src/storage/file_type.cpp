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

} // namespace

bool is_file_type(const char* name)
{
	return strcmp(name, kTypeName) == 0 && mime_type_xattr_enabled();
}

status_t read_file_type(entry_xattrs& entry, std::string* value)
{
	status_t status = entry.get_whole(kMimeTypeXattr, value);
	if (status == B_OK) {
		try {
			value->push_back('\0');
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		return B_OK;
	}
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	return entry.get_whole(kTypeXattr, value);
}

status_t write_file_type(entry_xattrs& entry, const void* value, size_t size)
{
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

status_t remove_file_type(entry_xattrs& entry)
{
	// user.BEOS:TYPE is read first: most files have none, and a read costs
	// less than a removal that finds nothing. Its value goes back should
	// the removal of user.mime_type fail.
	std::string old;
	status_t had = entry.get_whole(kTypeXattr, &old);
	if (had != B_OK && had != B_ENTRY_NOT_FOUND)
		return had;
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
