/* The file's type as the typeclip tools keep it, read for a file manager's
 * view: user.mime_type, whose text is the type, else user.BEOS:TYPE, each
 * up to its first NUL, else nothing; with BE_MIME_TYPE_XATTR=0 (or its
 * older name BE_MIME_TYPE_MIRROR=0) in the file manager's environment
 * user.BEOS:TYPE alone. Written once for every
 * file manager's extension; it reads two extended attributes and nothing
 * else, so it carries none of libbe's state. */
#ifndef TYPECLIP_EXTENSIONS_TYPE_READER_H
#define TYPECLIP_EXTENSIONS_TYPE_READER_H

#include <gio/gio.h>

G_BEGIN_DECLS

/* What an empty type (a value that is its NUL alone) shows as, apart from
 * no type at all. */
#define TYPECLIP_EMPTY_TYPE "(empty type)"

/* The type of the file at path, made safe to show (see
 * typeclip_visible_type), TYPECLIP_EMPTY_TYPE when it is empty, or "" when
 * it has none or it cannot be read.
 * Links are followed, as the paste follows them. Free with g_free. Blocks
 * on the file system: call it off the window's thread. */
char* typeclip_read_type(const char* path);

/* bytes as one line of text, by the rule of visible_text.h that the host
 * follows too (\n, \t, \xHH, \uHHHH, a backslash doubled). Free with
 * g_free. */
char* typeclip_visible_type(const char* bytes, gsize size);

/* typeclip_read_type of file on a thread of GIO's pool; callback runs on
 * the calling thread's main context. A file with no local path has no
 * type. */
void typeclip_read_type_async(GFile* file, GCancellable* cancellable,
                              GAsyncReadyCallback callback, gpointer data);
/* The type, or NULL with error set when the read was cancelled. */
char* typeclip_read_type_finish(GAsyncResult* result, GError** error);

G_END_DECLS

#endif
