// An entry as its pinned folder and its name (see pinned_entry.h).
#include "pinned_entry.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "boot_volume.h"
#include "entry_calls.h"
#include "entry_folder.h"
#include "errno_status.h"
#include "text_buffer.h"

namespace BPrivate
{

pinned_entry::pinned_entry() : fFolder(NULL), fName(NULL) {}

pinned_entry::~pinned_entry()
{
	release_folder(fFolder);
	free(fName);
}

status_t pinned_entry::Adopt(pinned_folder* folder, const char* name)
{
	// Only a name that fits in the buffer may lie inside it: memmove.
	size_t size = strlen(name) + 1;
	// The buffer is secured before anything changes hands; on failure the hold passed in is given
	// up here, so a caller never releases it after this call, whatever the status.
	char* buffer = text_room(&fName, size);
	if (buffer == NULL) {
		release_folder(folder);
		Unset();
		return B_NO_MEMORY;
	}
	memmove(buffer, name, size);
	// When folder is the one already held, the entry has its own hold and the caller's: dropping
	// one still leaves one.
	release_folder(fFolder);
	fFolder = folder;
	return B_OK;
}

status_t pinned_entry::SetTo(const pinned_entry& entry)
{
	if (&entry == this)
		return B_OK;
	if (!entry.IsSet()) {
		Unset();
		return B_OK;
	}
	// Adopt consumes a hold even when it fails, so one is taken for it first and the other entry
	// keeps its own.
	hold_folder(entry.fFolder);
	return Adopt(entry.fFolder, entry.fName);
}

void pinned_entry::Unset()
{
	release_folder(fFolder);
	// A NULL folder alone marks the entry unset; fName may still hold the old text.
	fFolder = NULL;
	// The name's buffer stays for the next entry.
}

bool pinned_entry::operator==(const pinned_entry& entry) const
{
	// Folders are compared by pointer, not by device and inode. Two unset entries are equal
	// whatever names linger in their buffers, and strcmp is not reached with a NULL name.
	return fFolder == entry.fFolder &&
	       (fFolder == NULL || strcmp(fName, entry.fName) == 0);
}

int pinned_entry::Folder() const
{
	return fFolder->fd;
}

int pinned_entry::Stat(struct stat* st) const
{
	return entry_stat(fFolder->fd, fName, st);
}

status_t pinned_entry::GetRef(entry_ref* ref) const
{
	return ref->set(fFolder->device, fFolder->inode, fName);
}

status_t pinned_entry::PinNamedFolder(pinned_folder** folder) const
{
	if (strcmp(fName, ".") == 0) {
		// The caller gets a hold of its own, to release separately from this entry's.
		hold_folder(fFolder);
		*folder = fFolder;
		return B_OK;
	}
	return pin_folder_at(fFolder->fd, fName, folder);
}

status_t pinned_entry::GetHostPath(std::string* path) const
{
	status_t status = pinned_folder_path(fFolder, path);
	if (status != B_OK || strcmp(fName, ".") == 0)
		return status;
	try {
		// The root already ends in a slash: "/" and "etc" give "/etc", "/home" and "etc" give
		// "/home/etc".
		if (path->back() != '/')
			path->push_back('/');
		path->append(fName);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t make_pinned_entry(pinned_entry** entry)
{
	if (*entry == NULL)
		*entry = new (std::nothrow) pinned_entry;
	return *entry != NULL ? B_OK : B_NO_MEMORY;
}

status_t pin_entry_of_ref(const entry_ref& ref, pinned_entry* entry)
{
	if (ref.name == NULL || ref.name[0] == '\0' || strchr(ref.name, '/'))
		return B_BAD_VALUE;
	pinned_folder* folder = NULL;
	status_t status = pin_seen_folder(ref.device, ref.directory, &folder);
	if (status != B_OK)
		return status;
	return entry->Adopt(folder, ref.name);
}

status_t ref_host_path(const entry_ref& ref, std::string* path)
{
	// The pin lasts only for this call: the destructor drops it on each return.
	pinned_entry entry;
	status_t status = pin_entry_of_ref(ref, &entry);
	if (status != B_OK)
		return status;
	return entry.GetHostPath(path);
}

status_t path_start(const pinned_entry& entry, const char* path,
                    pinned_folder** base, std::string* text)
{
	*base = NULL;
	try {
		*text = path[0] == '/' ? host_path_for(path) : path;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	// An empty relative path ends here too, before any folder is pinned.
	if (text->empty())
		return B_ENTRY_NOT_FOUND;
	if (path[0] == '/')
		return B_OK;
	return entry.PinNamedFolder(base);
}

int start_descriptor(const pinned_folder* base)
{
	// With no base the text is absolute, so the *at calls ignore the descriptor.
	return base != NULL ? base->fd : AT_FDCWD;
}

} // namespace BPrivate
