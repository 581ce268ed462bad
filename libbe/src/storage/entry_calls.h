// The stat and extended-attribute calls on an entry named by a pinned
// folder's descriptor and a name in it. This module owns the two spellings
// of each call: the *xattrat calls where the kernel has them (asked once),
// otherwise the same call on "/proc/self/fd/N/NAME". A final link is never
// followed. Each returns what its system call does: 0 or a size, or -1 and
// errno.
#ifndef LIBBE_ENTRY_CALLS_H
#define LIBBE_ENTRY_CALLS_H

#include <sys/stat.h>
#include <sys/types.h>

namespace BPrivate
{

int entry_stat(int folder, const char* name, struct stat* st);
ssize_t entry_get_xattr(int folder, const char* name, const char* xattr,
                        void* value, size_t size);
int entry_set_xattr(int folder, const char* name, const char* xattr,
                    const void* value, size_t size, int flags);
int entry_remove_xattr(int folder, const char* name, const char* xattr);
ssize_t entry_list_xattrs(int folder, const char* name, char* list,
                          size_t size);

// Whether the calls use the *xattrat spelling (false before the first call
// and on a kernel without them).
bool entry_calls_use_xattrat();

} // namespace BPrivate

#endif
