// Folder handles shared by the refs into one folder.
#include "entry_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "errno_status.h"

namespace BPrivate
{

// Every live handle by (device, inode), and the handle the last Open gave
// with the text it was opened by: a caller naming many entries of one
// folder (the host building a selection) opens that folder once. Neither
// holds a handle: a handle leaves both before it is destroyed.
struct FolderRegistry {
	std::mutex lock;
	std::map<std::pair<dev_t, ino_t>, EntryFolder*> folders;
	std::string lastText;
	EntryFolder* last = NULL;

	// Never destroyed: refs in other images' globals are released while the
	// process exits.
	static FolderRegistry& Get()
	{
		static FolderRegistry* sRegistry = new FolderRegistry;
		return *sRegistry;
	}
};

EntryFolder::EntryFolder(int descriptor, const std::string& path, dev_t device,
                         ino_t inode)
    : fReferences(1), fDescriptor(descriptor), fPath(path), fDevice(device),
      fInode(inode)
{
}

EntryFolder::~EntryFolder()
{
	if (fDescriptor >= 0)
		close(fDescriptor);
}

void EntryFolder::Acquire()
{
	fReferences.fetch_add(1, std::memory_order_relaxed);
}

void EntryFolder::Release()
{
	if (fReferences.fetch_sub(1, std::memory_order_acq_rel) != 1)
		return;
	// No one can take it up again now (_TryAcquire refuses a count of 0);
	// take it out of the registry, where a new handle may already stand.
	FolderRegistry& registry = FolderRegistry::Get();
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		auto found = registry.folders.find({fDevice, fInode});
		if (found != registry.folders.end() && found->second == this)
			registry.folders.erase(found);
		if (registry.last == this) {
			registry.last = NULL;
			registry.lastText.clear();
		}
	}
	delete this;
}

// Take a hold unless the last one is already gone.
bool EntryFolder::_TryAcquire()
{
	int32 count = fReferences.load(std::memory_order_relaxed);
	while (count > 0) {
		if (fReferences.compare_exchange_weak(count, count + 1,
		                                      std::memory_order_acq_rel))
			return true;
	}
	return false;
}

EntryFolder* EntryFolder::Find(dev_t device, ino_t inode)
{
	FolderRegistry& registry = FolderRegistry::Get();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.folders.find({device, inode});
	if (found != registry.folders.end() && found->second->_TryAcquire())
		return found->second;
	return NULL;
}

// A handle for the folder st describes: the live one when there is one
// (descriptor is then closed), else a new one that takes descriptor over.
EntryFolder* EntryFolder::_Adopt(int descriptor, const std::string& path,
                                 const struct stat& st)
{
	FolderRegistry& registry = FolderRegistry::Get();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto key = std::make_pair(st.st_dev, st.st_ino);
	auto found = registry.folders.find(key);
	if (found != registry.folders.end() && found->second->_TryAcquire()) {
		if (descriptor >= 0)
			close(descriptor);
		return found->second;
	}
	EntryFolder* folder =
	    new (std::nothrow) EntryFolder(descriptor, path, st.st_dev, st.st_ino);
	if (folder == NULL) {
		if (descriptor >= 0)
			close(descriptor);
		return NULL;
	}
	registry.folders[key] = folder;
	return folder;
}

EntryFolder* EntryFolder::Open(const std::string& text, status_t* status)
{
	FolderRegistry& registry = FolderRegistry::Get();
	EntryFolder* cached = NULL;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		if (registry.last != NULL && registry.lastText == text &&
		    registry.last->_TryAcquire())
			cached = registry.last;
	}
	if (cached != NULL) {
		// A relative text names another folder once the process changed
		// its current folder: one stat tells, far cheaper than an open.
		struct stat now;
		if (text[0] == '/' ||
		    (stat(text.c_str(), &now) == 0 && now.st_dev == cached->fDevice &&
		     now.st_ino == cached->fInode)) {
			*status = B_OK;
			return cached;
		}
		cached->Release();
	}

	struct stat st;
	std::string path;
	int descriptor = open(text.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (descriptor < 0) {
		int error = errno;
		if (error != EMFILE && error != ENFILE) {
			*status = status_from_errno(error);
			return NULL;
		}
		// Out of descriptors: keep the path only; calls then resolve it.
		char resolved[PATH_MAX];
		if (realpath(text.c_str(), resolved) == NULL ||
		    stat(resolved, &st) != 0) {
			*status = status_from_errno(errno);
			return NULL;
		}
		if (!S_ISDIR(st.st_mode)) {
			*status = B_NOT_A_DIRECTORY;
			return NULL;
		}
		path = resolved;
	} else {
		if (fstat(descriptor, &st) != 0) {
			*status = status_from_errno(errno);
			close(descriptor);
			return NULL;
		}
		// Another name of a folder already open shares its handle.
		EntryFolder* live = Find(st.st_dev, st.st_ino);
		if (live != NULL) {
			close(descriptor);
			_Remember(live, text);
			*status = B_OK;
			return live;
		}
		*status = descriptor_path(descriptor, &path);
		if (*status != B_OK) {
			close(descriptor);
			return NULL;
		}
	}

	EntryFolder* folder = _Adopt(descriptor, path, st);
	if (folder == NULL) {
		*status = B_NO_MEMORY;
		return NULL;
	}
	_Remember(folder, text);
	*status = B_OK;
	return folder;
}

// Make folder the one the next Open of text gives.
void EntryFolder::_Remember(EntryFolder* folder, const std::string& text)
{
	FolderRegistry& registry = FolderRegistry::Get();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.last = folder;
	registry.lastText = text;
}

EntryFolder* EntryFolder::FromDescriptor(int fd, status_t* status)
{
	struct stat st;
	if (fstat(fd, &st) != 0) {
		*status = status_from_errno(errno);
		return NULL;
	}
	if (!S_ISDIR(st.st_mode)) {
		*status = B_NOT_A_DIRECTORY;
		return NULL;
	}
	EntryFolder* live = Find(st.st_dev, st.st_ino);
	if (live != NULL) {
		*status = B_OK;
		return live;
	}
	std::string path;
	*status = descriptor_path(fd, &path);
	if (*status != B_OK)
		return NULL;
	int descriptor = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	if (descriptor < 0 && errno != EMFILE && errno != ENFILE) {
		*status = status_from_errno(errno);
		return NULL;
	}
	EntryFolder* folder = _Adopt(descriptor, path, st);
	*status = folder != NULL ? B_OK : B_NO_MEMORY;
	return folder;
}

status_t EntryRefAccess::Set(entry_ref* ref, EntryFolder* folder,
                             const char* name)
{
	status_t status = ref->set_name(name);
	if (status != B_OK) {
		if (folder != NULL)
			folder->Release();
		return status;
	}
	if (ref->fFolder != NULL)
		ref->fFolder->Release();
	ref->fFolder = folder;
	ref->device = folder != NULL ? folder->Device() : -1;
	ref->directory = folder != NULL ? folder->Inode() : -1;
	return B_OK;
}

status_t EntryRefAccess::Locate(const entry_ref& ref, entry_location* where)
{
	if (ref.name == NULL || ref.name[0] == '\0' || strchr(ref.name, '/'))
		return B_BAD_VALUE;
	EntryFolder* folder = ref.fFolder;
	if (folder == NULL)
		return B_ENTRY_NOT_FOUND;
	if (folder->Descriptor() >= 0) {
		where->folder = folder->Descriptor();
		where->name = ref.name;
		return B_OK;
	}
	status_t status = HostPath(ref, &where->path);
	if (status != B_OK)
		return status;
	where->folder = AT_FDCWD;
	where->name = where->path.c_str();
	return B_OK;
}

status_t EntryRefAccess::HostPath(const entry_ref& ref, std::string* path)
{
	if (ref.name == NULL || ref.name[0] == '\0')
		return B_BAD_VALUE;
	if (ref.fFolder == NULL)
		return B_ENTRY_NOT_FOUND;
	const std::string& folder = ref.fFolder->Path();
	if (strcmp(ref.name, ".") == 0) {
		*path = folder;
		return B_OK;
	}
	path->reserve(folder.size() + 1 + strlen(ref.name));
	*path = folder;
	if (path->empty() || path->back() != '/')
		path->push_back('/');
	path->append(ref.name);
	return B_OK;
}

status_t descriptor_path(int fd, std::string* path)
{
	char link[32];
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	char target[PATH_MAX];
	ssize_t length = readlink(link, target, sizeof target);
	if (length < 0)
		return status_from_errno(errno);
	if ((size_t)length >= sizeof target)
		return B_NAME_TOO_LONG;
	path->assign(target, (size_t)length);
	return B_OK;
}

} // namespace BPrivate
