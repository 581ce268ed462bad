// Test-only, loaded with LD_PRELOAD: stands in front of the platform
// layer's constructors and destructors of the objects the deliverables keep
// as globals, forwards each call to the real one, and logs it to the file
// named by TYPECLIP_LIFECYCLE_LOG as "ctor|dtor CLASS OFFSET IMAGE", where
// OFFSET is the object's address less the base of the image it lies in.
// Objects on the stack or the heap lie in no image and are not logged.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace
{

void note(const char* what, void* self)
{
	const char* log = getenv("TYPECLIP_LIFECYCLE_LOG");
	Dl_info info;
	if (log == nullptr || dladdr(self, &info) == 0 || info.dli_fname == nullptr)
		return;
	char line[4200];
	int size =
	    snprintf(line, sizeof line, "%s %lx %s\n", what,
	             static_cast<unsigned long>(static_cast<char*>(self) -
	                                        static_cast<char*>(info.dli_fbase)),
	             info.dli_fname);
	int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	if (write(fd, line, size) != size) {
		// A short line shows up as a failed comparison in the test.
	}
	close(fd);
}

using member = void (*)(void*);

member real(const char* symbol)
{
	return reinterpret_cast<member>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

#define OBSERVE(symbol, what)                                                  \
	extern "C" void symbol(void* self)                                         \
	{                                                                          \
		static member forward = real(#symbol);                                 \
		note(what, self);                                                      \
		forward(self);                                                         \
	}

OBSERVE(_ZN8app_infoC1Ev, "ctor app_info")
OBSERVE(_ZN8app_infoD1Ev, "dtor app_info")
OBSERVE(_ZN5BNodeC1Ev, "ctor BNode")
OBSERVE(_ZN5BNodeD1Ev, "dtor BNode")
OBSERVE(_ZN6BEntryC1Ev, "ctor BEntry")
OBSERVE(_ZN6BEntryD1Ev, "dtor BEntry")
OBSERVE(_ZN9entry_refC1Ev, "ctor entry_ref")
OBSERVE(_ZN9entry_refD1Ev, "dtor entry_ref")
OBSERVE(_ZN7BStringC1Ev, "ctor BString")
OBSERVE(_ZN7BStringD1Ev, "dtor BString")
