// The host's answers of HostSupport.h, from the layer's own rules.
#include <HostSupport.h>

#include <new>
#include <string>

#include "folder_walk.h"
#include "tool_support.h"

// Puts the BPrivate path functions behind an interface of C strings, BString and status codes; a
// std::bad_alloc thrown on the way comes back as B_NO_MEMORY.
status_t check_code_folder(const char* path, BString* refusedPath,
                           BString* reason)
{
	if (path == NULL)
		return B_BAD_VALUE;
	try {
		std::string refused;
		std::string why;
		status_t status = BPrivate::check_code_folder(path, &refused, &why);
		// Either output may be NULL; one that is given is set whatever the status, replacing its
		// earlier text.
		if (refusedPath != NULL)
			refusedPath->SetTo(refused.c_str());
		if (reason != NULL)
			reason->SetTo(why.c_str());
		return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t get_host_path(const char* path, BString* hostPath)
{
	if (path == NULL || hostPath == NULL)
		return B_BAD_VALUE;
	try {
		hostPath->SetTo(BPrivate::host_path_for(path).c_str());
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
