/*
 * Reads a file's type from its extended attributes and turns it into one line of text that can be
 * shown. The blocking read tries the main attribute, then the mirror, and passes the raw bytes
 * with their length through the escaping step. The asynchronous pair wraps that same read in a
 * GTask: start copies the path and hands it to a worker thread, and finish passes the string to
 * the caller. A missing or unreadable type becomes an empty string, so NULL from finish is left to
 * mean cancellation.
 */
#include "type_reader.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

static const char kTypeName[] = "user.BEOS:TYPE";
static const char kMirrorName[] = "user.mime_type";

/* A type fits here almost always: one call a file. */
enum { kFirstRead = 256 };

/* The value of attribute name up to its first NUL, or NULL when the file
 * has none or it cannot be read. */
static char* read_attribute(const char* path, const char* name, gsize* size)
{
	char first[kFirstRead];
	ssize_t got = getxattr(path, name, first, sizeof first);
	char* value = NULL;
	if (got >= 0) {
		value = g_memdup2(first, got);
	} else if (errno == ERANGE) {
		/* Larger than a type usually is: ask the size, then read it. The
		 * value may change between the two calls; a failed read shows
		 * nothing. */
		ssize_t wanted = getxattr(path, name, NULL, 0);
		if (wanted < 0)
			return NULL;
		value = g_malloc(wanted > 0 ? wanted : 1);
		got = getxattr(path, name, value, wanted);
		if (got < 0) {
			g_free(value);
			return NULL;
		}
	} else {
		return NULL;
	}
	/* The value carries no terminator of its own, so the length must travel with it. Eleven stored
	   bytes "text/plain" plus NUL give size 10; without a NUL the full count is used. */
	const char* end = memchr(value, '\0', got);
	*size = end != NULL ? (gsize)(end - value) : (gsize)got;
	return value;
}

char* typeclip_read_type(const char* path)
{
	gsize size = 0;
	char* value = read_attribute(path, kTypeName, &size);
	/* Only a NULL result leads to the mirror. A value that begins with NUL is not NULL but has
	   size 0, so it is shown as empty text. */
	if (value == NULL)
		value = read_attribute(path, kMirrorName, &size);
	if (value == NULL)
		return g_strdup("");
	char* shown = typeclip_visible_type(value, size);
	g_free(value);
	return shown;
}

static gboolean is_plain_text(const char* bytes, gsize size)
{
	const char* end = NULL;
	/* Validation must come first, since the loop's g_utf8 calls are defined only for valid text.
	   With a length given, it also rejects embedded NULs. */
	if (!g_utf8_validate_len(bytes, size, &end))
		return FALSE;
	for (const char* p = bytes; p < bytes + size; p = g_utf8_next_char(p)) {
		gunichar c = g_utf8_get_char(p);
		if (c == '\\' || g_unichar_type(c) == G_UNICODE_CONTROL)
			return FALSE;
	}
	return TRUE;
}

static void append_escaped_byte(GString* shown, guchar c)
{
	if (c == '\\')
		g_string_append(shown, "\\\\");
	else if (c == '\n')
		g_string_append(shown, "\\n");
	else if (c == '\t')
		g_string_append(shown, "\\t");
	else
		g_string_append_printf(shown, "\\x%02x", c);
}

char* typeclip_visible_type(const char* bytes, gsize size)
{
	if (is_plain_text(bytes, size))
		return g_strndup(bytes, size);
	GString* shown = g_string_sized_new(size * 2);
	const char* p = bytes;
	const char* end = bytes + size;
	while (p < end) {
		gunichar c = g_utf8_get_char_validated(p, end - p);
		/* Invalid or cut-off sequence: escape one byte and try again at the next, so valid text
		   after it survives. Bytes 61 FF 62 become a\xffb. */
		if (c == (gunichar)-1 || c == (gunichar)-2) {
			append_escaped_byte(shown, (guchar)*p);
			p++;
			continue;
		}
		const char* next = g_utf8_next_char(p);
		if (c == '\\' || g_unichar_type(c) == G_UNICODE_CONTROL) {
			/* A control character may take several bytes, and each is escaped: U+0085 is stored as
			   C2 85 and gives \xc2\x85. */
			for (const char* q = p; q < next; q++)
				append_escaped_byte(shown, (guchar)*q);
		} else {
			g_string_append_len(shown, p, next - p);
		}
		p = next;
	}
	return g_string_free(shown, FALSE);
}

static void read_in_thread(GTask* task, gpointer source, gpointer data,
                           GCancellable* cancellable)
{
	(void)source;
	(void)cancellable;
	const char* path = data;
	g_task_return_pointer(
	    task, path != NULL ? typeclip_read_type(path) : g_strdup(""), g_free);
}

void typeclip_read_type_async(GFile* file, GCancellable* cancellable,
                              GAsyncReadyCallback callback, gpointer data)
{
	GTask* task = g_task_new(NULL, cancellable, callback, data);
	g_task_set_source_tag(task, typeclip_read_type_async);
	/* Taken on the calling thread, so the worker never touches file. It is NULL for a file with no
	   local path. */
	g_task_set_task_data(task, g_file_get_path(file), g_free);
	g_task_run_in_thread(task, read_in_thread);
	g_object_unref(task);
}

char* typeclip_read_type_finish(GAsyncResult* result, GError** error)
{
	return g_task_propagate_pointer(G_TASK(result), error);
}
