/* The file's type as the typeclip tools keep it, read for a file manager's
 * view: user.BEOS:TYPE up to its NUL, else user.mime_type, else nothing.
 * Written once for every file manager's extension; it reads two extended
 * attributes and nothing else, so it carries none of libbe's state. */
#ifndef TYPECLIP_EXTENSIONS_TYPE_READER_H
#define TYPECLIP_EXTENSIONS_TYPE_READER_H

#include <gio/gio.h>

G_BEGIN_DECLS

/* The type of the file at path, made safe to show (see
 * typeclip_visible_type), or "" when it has none or it cannot be read.
 * Links are followed, as the paste follows them. Free with g_free. Blocks
 * on the file system: call it off the window's thread. */
char* typeclip_read_type(const char* path);

/* bytes as one line of text: valid UTF-8 without control characters as it
 * is; else each control character written \n, \t or \xHH, each byte that
 * is not part of valid UTF-8 \xHH, and each backslash doubled, so that the
 * text reads back unambiguously. Free with g_free. */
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
