// What the storage kit's type module tells the history (type_history.h)
// right before each call that changes a file's type.
#ifndef LIBBE_TYPE_HISTORY_RECORD_H
#define LIBBE_TYPE_HISTORY_RECORD_H

#include <stddef.h>

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

class entry_xattrs;

// Whether a run's history is being kept, so that the changes are recorded.
bool type_history_armed();

// Record that the entry's type is about to change: old, what it reads as
// (NULL for none), and value, what it will read as (NULL for none). B_OK,
// or the status that refuses the change (type_history_problem says why).
status_t record_type_change(entry_xattrs& entry, const std::string* old,
                            const void* value, size_t size);

// The entry recorded last turned out to read as old: its record says so,
// before the change is made. B_OK or the status that refuses the change.
status_t amend_type_change(const std::string& old);

} // namespace BPrivate

#endif
