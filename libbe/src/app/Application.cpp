#include <Application.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <utility>

#include <Entry.h>
#include <Roster.h>

#include "errno_status.h"
#include "tool_support.h"

BApplication* be_app = NULL;

namespace
{

// "application/" and a subtype, short enough for app_info.
bool valid_signature(const char* signature)
{
	static const char kPrefix[] = "application/";
	const size_t prefixLength = sizeof(kPrefix) - 1;
	if (signature == NULL)
		return false;
	size_t length = strlen(signature);
	// The prefix has 12 characters, so "application/" alone fails and 13 is the shortest length
	// accepted.
	return length > prefixLength && length < B_MIME_TYPE_LENGTH &&
	       strncasecmp(signature, kPrefix, prefixLength) == 0;
}

} // namespace

BApplication::BApplication(const char* signature)
    : fSignature(NULL), fInitError(B_OK)
{
	if (signature != NULL)
		fSignature = strdup(signature);
	fInitError = valid_signature(signature) ? B_OK : B_BAD_VALUE;
	// A failed copy outranks a bad signature, so this test comes second.
	if (signature != NULL && fSignature == NULL)
		fInitError = B_NO_MEMORY;
	be_app = this;
}

BApplication::BApplication(const char* signature, status_t* error)
    : BApplication(signature)
{
	if (error != NULL)
		*error = fInitError;
}

BApplication::~BApplication()
{
	// An object constructed later may have taken be_app over; its pointer must stay.
	if (be_app == this)
		be_app = NULL;
	free(fSignature);
}

status_t BApplication::InitCheck() const
{
	return fInitError;
}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	info->thread = (thread_id)gettid();
	info->team = (team_id)getpid();
	info->port = -1; // this layer delivers no messages
	// Every start of a program here is a process of its own.
	info->flags = B_MULTIPLE_LAUNCH;
	memset(info->signature, 0, sizeof(info->signature));
	if (fSignature != NULL)
		strncpy(info->signature, fSignature, sizeof(info->signature) - 1);

	// The kernel keeps this link on the executable, even after it moved.
	// Without /proc, the path the program was started by stands in: the
	// current folder has not changed since then.
	char path[4096];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length < 0) {
		int error = BPrivate::proc_call_errno(errno);
		const char* started = (const char*)getauxval(AT_EXECFN);
		if (error != BPrivate::kNoProcErrno || started == NULL ||
		    realpath(started, path) == NULL)
			return BPrivate::status_from_errno(error);
		length = (ssize_t)strlen(path);
	}
	if ((size_t)length >= sizeof(path) - 1)
		return B_NAME_TOO_LONG;
	path[length] = '\0';
	entry_ref ref;
	status_t status = BPrivate::get_ref_for_host_path(path, &ref);
	if (status != B_OK)
		return status;
	info->ref = std::move(ref);
	return B_OK;
}

const char* BApplication::Signature() const
{
	return fSignature;
}

int32 BApplication::Run()
{
	return 0;
}

void BApplication::Quit() {}
