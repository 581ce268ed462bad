// tracker run: load an add-on image and hand it a selection, as Tracker's
// add-on menu does.
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include "addon_folder.h"
#include "commands.h"
#include "status_text.h"

namespace
{

// The command of the message that carries a selection.
const uint32 kRefsReceived = 'RRCV';

typedef void (*process_refs_hook)(entry_ref, BMessage*, void*);

// A large selection spread over many folders keeps one handle per folder.
void raise_file_limit()
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
	    limit.rlim_cur < limit.rlim_max) {
		limit.rlim_cur = limit.rlim_max;
		setrlimit(RLIMIT_NOFILE, &limit);
	}
}

// The reference of the folder the add-on is called with; links to a folder
// stand for it.
bool get_folder_ref(const char* folder, entry_ref* ref)
{
	std::string current;
	if (folder == NULL) {
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL) {
			fprintf(stderr, "tracker: .: %s\n", strerror(errno));
			return false;
		}
		current = cwd;
		free(cwd);
		folder = current.c_str();
	}
	BEntry entry(folder, true);
	status_t status = entry.InitCheck();
	if (status == B_OK && !entry.Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status == B_OK && !entry.IsDirectory())
		status = B_NOT_A_DIRECTORY;
	if (status == B_OK)
		status = entry.GetRef(ref);
	if (status != B_OK) {
		fprintf(stderr, "tracker: %s: %s\n", folder, status_text(status));
		return false;
	}
	return true;
}

// Refs for the paths of a selection. A path in the same folder as the one
// before it (the same folder text and a plain last component) takes that
// folder's handle directly, so that a large selection costs one lookup per
// folder rather than one per path. "/boot" itself stands for the boot
// volume rather than for an entry of "/", so it always takes the long way.
class ref_maker
{
public:
	status_t Make(const char* path, entry_ref* ref)
	{
		const char* slash = strrchr(path, '/');
		const char* name = slash != NULL ? slash + 1 : path;
		size_t folderLength = name - path;
		bool plain = name[0] != '\0' && strcmp(name, ".") != 0 &&
		             strcmp(name, "..") != 0 && strcmp(path, "/boot") != 0;
		if (plain && fKnown && fFolder.size() == folderLength &&
		    fFolder.compare(0, folderLength, path, folderLength) == 0) {
			*ref = entry_ref(fLast.device, fLast.directory, name);
			return ref->name != NULL ? B_OK : B_NO_MEMORY;
		}
		status_t status = get_ref_for_path(path, ref);
		fKnown = status == B_OK && plain;
		if (fKnown) {
			fFolder.assign(path, folderLength);
			fLast = *ref;
		}
		return status;
	}

private:
	std::string fFolder; // the folder text of fLast, with its final '/'
	entry_ref fLast;     // keeps that folder's handle alive
	bool fKnown = false;
};

bool add_path(BMessage* message, const char* path, ref_maker* refs)
{
	entry_ref ref;
	status_t status = refs->Make(path, &ref);
	if (status == B_OK)
		status = message->AddRef("refs", &ref);
	if (status == B_ENTRY_NOT_FOUND) {
		fprintf(stderr, "tracker: %s: its folder does not exist\n", path);
		return false;
	}
	if (status != B_OK) {
		fprintf(stderr, "tracker: %s: %s\n", path, status_text(status));
		return false;
	}
	return true;
}

// Add the NUL-separated paths of a file, one at a time, so that a huge list
// costs no more than its refs. Empty records (a final NUL) are skipped.
bool add_paths_from(BMessage* message, const char* name, ref_maker* refs)
{
	bool isStdin = strcmp(name, "-") == 0;
	FILE* file = isStdin ? stdin : fopen(name, "rb");
	if (file == NULL) {
		fprintf(stderr, "tracker: %s: %s\n", name, strerror(errno));
		return false;
	}
	char* record = NULL;
	size_t capacity = 0;
	bool ok = true;
	ssize_t length;
	errno = 0;
	while ((length = getdelim(&record, &capacity, '\0', file)) >= 0) {
		if (length > 0 && record[length - 1] == '\0')
			length--;
		if (length == 0)
			continue;
		if (!add_path(message, record, refs)) {
			ok = false;
			break;
		}
		errno = 0;
	}
	if (ok && ferror(file)) {
		fprintf(stderr, "tracker: %s: %s\n", name,
		        strerror(errno != 0 ? errno : EIO));
		ok = false;
	}
	free(record);
	if (!isStdin)
		fclose(file);
	return ok;
}

// The host path of the image to load: a path as given (a "/boot/..." one
// mapped), or the name looked up in the user Tracker add-on folder.
bool find_addon(const char* addon, std::string* image)
{
	if (strchr(addon, '/') != NULL) {
		*image = host_path(addon);
		return true;
	}
	BPath path;
	status_t status = tracker_addon_folder(&path);
	if (status == B_OK)
		status = path.Append(addon);
	if (status != B_OK) {
		fprintf(stderr, "tracker: %s: %s\n", addon, status_text(status));
		return false;
	}
	BEntry entry(path.Path(), true);
	if (!entry.Exists()) {
		BPath folder;
		path.GetParent(&folder);
		fprintf(stderr, "tracker: %s: no such add-on in %s\n", addon,
		        folder.Path());
		return false;
	}
	*image = host_path(path.Path());
	return true;
}

} // namespace

int run_command(const char* addon, const char* folder,
                const std::vector<selection_source>& sources)
{
	raise_file_limit();

	std::string image;
	if (!find_addon(addon, &image))
		return kExitUsage;

	entry_ref folderRef;
	if (!get_folder_ref(folder, &folderRef))
		return kExitUsage;

	BMessage message(kRefsReceived);
	ref_maker refs;
	for (const selection_source& source : sources) {
		bool ok = source.listFile ? add_paths_from(&message, source.text, &refs)
		                          : add_path(&message, source.text, &refs);
		if (!ok)
			return kExitUsage;
	}

	// Loading builds the image's globals; unloading tears them down.
	void* handle = dlopen(image.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == NULL) {
		fprintf(stderr, "tracker: %s: cannot load: %s\n", addon, dlerror());
		return kExitUsage;
	}
	process_refs_hook hook = (process_refs_hook)dlsym(handle, "process_refs");
	if (hook == NULL) {
		fprintf(stderr, "tracker: %s: exports no process_refs\n", addon);
		dlclose(handle);
		fflush(stdout);
		return kExitUsage;
	}
	hook(folderRef, &message, NULL);
	fflush(stdout);
	dlclose(handle);
	fflush(stdout);
	return kExitOK;
}
