// What a program on this layer may ask of the Linux host it runs on,
// beyond the platform's API: whether a folder is safe to put code into,
// which host path a platform path stands for, and what a move across file
// systems left behind. A tool that installs itself needs these to tell the
// user what happened; the platform itself has no such questions.
#ifndef _HOST_SUPPORT_H
#define _HOST_SUPPORT_H

#include <String.h>
#include <SupportDefs.h>

// Whether code may be put into or loaded from the folder path (a platform
// path): the folder and every one above it may be changed by nobody but
// the caller or root, and none of them is reached through a link. B_OK;
// B_NOT_ALLOWED with refusedPath and reason set (the folder refused, and
// why in words); or the failing call's status, with them set too.
status_t check_code_folder(const char* path, BString* refusedPath,
                           BString* reason);

// The host path that the platform path stands for ("/boot/..." lies in the
// boot volume; any other path is the host's own). B_OK; B_BAD_VALUE for
// NULL; B_NO_MEMORY.
status_t get_host_path(const char* path, BString* hostPath);

// After this thread's last BEntry::MoveTo: 0; or, when it moved the entry
// to another file system and the copy took its new name but the original
// could not be removed (MoveTo then failed, as mv leaves both), the errno
// of that removal.
int move_left_original();

#endif // _HOST_SUPPORT_H
