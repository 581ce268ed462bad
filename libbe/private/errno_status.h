// The one mapping from Linux errno values to the platform's status codes.
#ifndef LIBBE_ERRNO_STATUS_H
#define LIBBE_ERRNO_STATUS_H

#include <SupportDefs.h>

namespace BPrivate
{

// The platform status for a (positive) errno value; 0 gives B_OK, a value
// the platform has no name for gives B_ERROR.
status_t status_from_errno(int error);

// The errno the layer gives a call that has no way but through /proc when
// no /proc is mounted (a chroot, a container, a mount namespace without
// it), for which Linux has no value of its own; its status is kNeedsProc,
// which the host names as such rather than as a missing file.
const int kNoProcErrno = 4095;
const status_t kNeedsProc = B_GENERAL_ERROR_BASE + 0xfff;

// error, the errno of a call made through /proc, or kNoProcErrno when it
// failed because no /proc is there.
int proc_call_errno(int error);

} // namespace BPrivate

#endif
