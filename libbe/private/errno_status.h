// The one mapping from Linux errno values to the platform's status codes.
#ifndef LIBBE_ERRNO_STATUS_H
#define LIBBE_ERRNO_STATUS_H

#include <SupportDefs.h>

namespace BPrivate
{

// The platform status for a (positive) errno value; 0 gives B_OK, a value
// the platform has no name for gives B_ERROR.
status_t status_from_errno(int error);

} // namespace BPrivate

#endif
