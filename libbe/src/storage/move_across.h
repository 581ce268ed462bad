// A move between two file systems, the way mv makes it.
#ifndef LIBBE_MOVE_ACROSS_H
#define LIBBE_MOVE_ACROSS_H

#include <string>

namespace BPrivate
{

// Move the plain file or symbolic link at from to the path to on another
// file system: copy it into to's folder under a temporary name, with its
// mode, owner (when allowed) and attributes, make it reach the disk,
// rename it into place (over an entry of that name only with clobber),
// then remove from. Whatever happens, one whole copy stays: a failure
// before the rename leaves from alone; once the copy has taken its name it
// stays there, as with mv, since it may have replaced the only other copy.
// 0; kOriginalLeft and errno when from could not be removed after that;
// or -1 and errno (EEXIST without clobber, EXDEV for a folder, which is
// never copied).
const int kOriginalLeft = 1;
int move_across_file_systems(const char* from, const std::string& to,
                             bool clobber);

} // namespace BPrivate

#endif
