// Whether a process keeps a folder's type lock after writing a type there
// (see the storage kit's file_type), and letting go of it. Off unless the
// host turns it on for a run whose output cannot make it wait on another
// process; the host lets go when the run ends, and a clipboard lock lets
// go before it may wait, so that no process waits while it keeps one.
#ifndef LIBBE_TYPE_LOCK_H
#define LIBBE_TYPE_LOCK_H

namespace BPrivate
{

// Keep the type lock between writes in one folder (keep true), or take it
// for each write alone (false, as at the start).
void keep_type_locks(bool keep);

// Let go of the type lock the process keeps, if any; waits for a write
// under way in another thread.
void release_type_lock();

} // namespace BPrivate

#endif
