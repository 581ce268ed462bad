// A move between two file systems, the way mv makes it.
#ifndef LIBBE_MOVE_ACROSS_H
#define LIBBE_MOVE_ACROSS_H

namespace BPrivate
{

// Move the plain file or symbolic link fromName of the folder descriptor
// fromFolder to toName in toFolder, on another file system: copy it into
// toFolder under a temporary name, with its mode, owner (when allowed) and
// attributes, make it reach the disk, rename it into place (over an entry
// of that name only with clobber), then remove the original. No final link
// is followed. Whatever happens, one whole copy stays: a failure before
// the rename leaves the original alone; once the copy has taken its name
// it stays there, as with mv, since it may have replaced the only other
// copy. 0; kOriginalLeft and errno when the original could not be removed
// then; or -1 and errno (EEXIST without clobber, EXDEV for a folder, which
// is never copied).
const int kOriginalLeft = 1;
int move_across_file_systems(int fromFolder, const char* fromName, int toFolder,
                             const char* toName, bool clobber);

} // namespace BPrivate

#endif
