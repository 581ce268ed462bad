// The folder's type lock that a process keeps after writing a type there
// (see the storage kit's file_type): the host lets go of it when an
// add-on's run ends, so that a process that lives on holds no folder.
#ifndef LIBBE_TYPE_LOCK_H
#define LIBBE_TYPE_LOCK_H

namespace BPrivate
{

struct pinned_folder;

// Let go of the type lock kept on folder; NULL lets go of whichever
// folder's the process keeps.
void release_type_lock(pinned_folder* folder);

} // namespace BPrivate

#endif
