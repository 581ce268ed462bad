// BPath: path texts in the platform's form, "/boot/..." for the boot
// volume; every text is worked out on the host path it stands for. The
// path of an entry or a ref is where its pinned folder is now.
#include <Path.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <Entry.h>

#include "boot_volume.h"
#include "errno_status.h"
#include "pinned_entry.h"

namespace
{

bool has_dot_component(const std::string& path)
{
	size_t start = 0;
	while (start < path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		size_t length = end - start;
		if ((length == 1 && path[start] == '.') ||
		    (length == 2 && path.compare(start, 2, "..") == 0))
			return true;
		start = end + 1;
	}
	return false;
}

// Collapse repeated '/' and drop a final one; the root stays "/".
std::string clean_slashes(const std::string& path)
{
	std::string clean;
	clean.reserve(path.size());
	for (char c : path) {
		if (c == '/' && !clean.empty() && clean.back() == '/')
			continue;
		clean.push_back(c);
	}
	if (clean.size() > 1 && clean.back() == '/')
		clean.pop_back();
	return clean;
}

// Resolve "." and ".." and links on the disk. The folder must exist; the
// last component need not, unless it is itself "." or "..".
status_t normalize_on_disk(const std::string& path, std::string* normalized)
{
	char resolved[PATH_MAX];
	size_t slash = path.rfind('/');
	std::string leaf = path.substr(slash + 1);
	if (leaf.empty() || leaf == "." || leaf == "..") {
		if (realpath(path.c_str(), resolved) == NULL)
			return BPrivate::status_from_errno(errno);
		*normalized = resolved;
		return B_OK;
	}
	std::string folder = slash == 0 ? "/" : path.substr(0, slash);
	if (realpath(folder.c_str(), resolved) == NULL)
		return BPrivate::status_from_errno(errno);
	*normalized = resolved;
	if (normalized->back() != '/')
		normalized->push_back('/');
	normalized->append(leaf);
	return B_OK;
}

// The platform text for host folder joined with leaf.
status_t compose(const std::string& hostFolder, const char* leaf,
                 bool normalize, std::string* text)
{
	if (leaf != NULL && leaf[0] == '/')
		return B_BAD_VALUE;

	std::string host;
	// A refused boot volume maps "/boot" paths to "": found nowhere.
	if (hostFolder.empty())
		return B_ENTRY_NOT_FOUND;
	if (hostFolder[0] != '/') {
		char* current = getcwd(NULL, 0);
		if (current == NULL)
			return BPrivate::status_from_errno(errno);
		host = current;
		free(current);
		host += '/' + hostFolder;
	} else {
		host = hostFolder;
	}
	if (leaf != NULL && leaf[0] != '\0')
		host += '/' + std::string(leaf);
	host = clean_slashes(host);

	// A text with "." or ".." cannot be cut down by its letters alone.
	if (normalize || has_dot_component(host)) {
		std::string normalized;
		status_t status = normalize_on_disk(host, &normalized);
		if (status != B_OK)
			return status;
		host = normalized;
	}
	*text = BPrivate::platform_path_for(host);
	return B_OK;
}

} // namespace

BPath::BPath() : fName(NULL), fCStatus(B_NO_INIT) {}

BPath::BPath(const BPath& path) : BPath()
{
	*this = path;
}

BPath::BPath(const entry_ref* ref) : BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : BPath()
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath()
{
	free(fName);
}

status_t BPath::InitCheck() const
{
	return fCStatus;
}

// Hold a copy of text (which may be this path's own). B_OK or B_NO_MEMORY.
status_t BPath::_SetText(const char* text)
{
	char* copy = strdup(text);
	free(fName);
	fName = copy;
	return fCStatus = copy != NULL ? B_OK : B_NO_MEMORY;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	std::string host;
	status_t status = BPrivate::ref_host_path(*ref, &host);
	if (status != B_OK)
		return fCStatus = status;
	return _SetText(BPrivate::platform_path_for(host).c_str());
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == NULL)
		return fCStatus = B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return fCStatus = B_NO_INIT;
	std::string host;
	status_t status = entry->fEntry->GetHostPath(&host);
	if (status != B_OK)
		return fCStatus = status;
	return _SetText(BPrivate::platform_path_for(host).c_str());
}

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalize)
{
	if (dir == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string text;
	status_t status =
	    compose(BPrivate::host_path_for(dir), leaf, normalize, &text);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return _SetText(text.c_str());
}

void BPath::Unset()
{
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fName == NULL)
		return B_NO_INIT;
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	std::string text;
	status_t status =
	    compose(BPrivate::host_path_for(fName), path, normalize, &text);
	if (status != B_OK)
		return status;
	return _SetText(text.c_str());
}

const char* BPath::Path() const
{
	return fName;
}

const char* BPath::Leaf() const
{
	if (fName == NULL)
		return NULL;
	return strrchr(fName, '/') + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	if (fName == NULL)
		return B_NO_INIT;
	if (path == NULL)
		return B_BAD_VALUE;
	if (strcmp(fName, "/") == 0)
		return B_ENTRY_NOT_FOUND;
	size_t length = (size_t)(strrchr(fName, '/') - fName);
	std::string parent(fName, length > 0 ? length : 1);
	return path->_SetText(parent.c_str());
}

BPath& BPath::operator=(const BPath& item)
{
	if (&item == this)
		return *this;
	if (item.fName == NULL) {
		Unset();
		fCStatus = item.fCStatus;
	} else {
		_SetText(item.fName);
	}
	return *this;
}
