// Extended attributes of an entry named by a folder descriptor and a name,
// without opening the entry: Linux's *xattrat calls (since 6.13). Where the
// kernel lacks them, xattr_at_supported() says so and callers open the
// entry instead.
#ifndef LIBBE_XATTR_AT_H
#define LIBBE_XATTR_AT_H

#include <sys/types.h>

namespace BPrivate
{

// Whether the kernel has the *xattrat calls; asked once per process.
bool xattr_at_supported();

// As getxattr, setxattr, removexattr and listxattr on the entry name in
// folder (a descriptor or AT_FDCWD), never following a final link; -1 and
// errno on failure.
ssize_t get_xattr_at(int folder, const char* name, const char* attribute,
                     void* value, size_t size);
int set_xattr_at(int folder, const char* name, const char* attribute,
                 const void* value, size_t size, int flags);
int remove_xattr_at(int folder, const char* name, const char* attribute);
ssize_t list_xattr_at(int folder, const char* name, char* list, size_t size);

} // namespace BPrivate

#endif
