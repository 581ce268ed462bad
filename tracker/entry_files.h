// The entry files of tracker integrate read and written whole: never a
// file half read taken for the whole, never half a file left for a reader.
#ifndef TRACKER_ENTRY_FILES_H
#define TRACKER_ENTRY_FILES_H

#include <sys/types.h>

#include <string>

// What read_plain_file found.
enum read_result { kRead, kMissing, kUnread };

// The whole of the plain file at path, and its mode. kMissing when nothing
// is there; kUnread with *why for anything else that is not a plain file
// read to its end: a file that may not be read, a FIFO (opened without
// waiting for a writer, then refused), a folder, a read that fails
// halfway, no descriptor left.
read_result read_plain_file(const std::string& path, std::string* text,
                            mode_t* mode, std::string* why);

// Write text to path through a new file renamed over it, so that a reader
// never sees half of it. The new file is made afresh (a stale one, or
// anything planted at its name, is unlinked first, never written through)
// with mode. False, with errno set, on failure.
bool write_whole(const std::string& path, const std::string& text, mode_t mode);

// Whether the file at path is one tracker integrate made: its mark stands
// in its first lines.
bool is_marked(const std::string& path);

#endif
