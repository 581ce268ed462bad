#include "type_reader.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>

#include "visible_text.h"

static const char kTypeName[] = "user.BEOS:TYPE";
static const char kMirrorName[] = "user.mime_type";

/* A type fits here almost always: one call a file. */
enum { kFirstRead = 256 };

/* The whole value of attribute name of the file at path: TRUE with *value
 * (free with g_free) and *size; FALSE with errno when it has none or it
 * cannot be read. The value may change between two calls: a read that
 * finds it larger than the buffer asks its size and reads again into a
 * buffer at least twice as large, so that the loop ends once the buffer
 * holds the largest value a file may carry. A read never asks for 0
 * bytes, which would ask the size instead. */
static gboolean read_attribute(const char* path, const char* name, char** value,
                               gsize* size)
{
	gsize capacity = kFirstRead;
	char* buffer = g_malloc(capacity);
	for (;;) {
		ssize_t got = getxattr(path, name, buffer, capacity);
		if (got >= 0) {
			*value = buffer;
			*size = (gsize)got;
			return TRUE;
		}
		int error = errno;
		ssize_t wanted = error == ERANGE ? getxattr(path, name, NULL, 0) : -1;
		if (wanted < 0) {
			error = error == ERANGE ? errno : error;
			g_free(buffer);
			errno = error;
			return FALSE;
		}
		capacity = MAX(capacity * 2, (gsize)wanted);
		buffer = g_realloc(buffer, capacity);
	}
}

/* The value of the setting name, or NULL when it is unset or empty, as the
 * layer reads its settings. */
static const char* setting(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0' ? value : NULL;
}

/* Whether a type that is a text lives in user.mime_type, as the tools keep
 * it: unless BE_MIME_TYPE_XATTR (or, when it is unset, its older name
 * BE_MIME_TYPE_MIRROR) is "0" in the file manager's environment. */
static gboolean mime_type_xattr_enabled(void)
{
	const char* value = setting("BE_MIME_TYPE_XATTR");
	if (value == NULL)
		value = setting("BE_MIME_TYPE_MIRROR");
	return value == NULL || strcmp(value, "0") != 0;
}

char* typeclip_read_type(const char* path)
{
	/* The layer's order: user.mime_type, whose text is the type, then the
	 * platform's attribute; the first one there is the type. */
	const char* names[] = {kMirrorName, kTypeName};
	char* value = NULL;
	gsize size = 0;
	for (size_t i = mime_type_xattr_enabled() ? 0 : 1; i < G_N_ELEMENTS(names);
	     i++) {
		if (read_attribute(path, names[i], &value, &size))
			break;
		if (errno != ENODATA)
			return g_strdup(""); /* the file cannot be read */
	}
	if (value == NULL)
		return g_strdup("");
	const char* end = memchr(value, '\0', size);
	gsize length = end != NULL ? (gsize)(end - value) : size;
	if (length == 0) {
		g_free(value);
		return g_strdup(TYPECLIP_EMPTY_TYPE);
	}
	char* shown = typeclip_visible_type(value, length);
	g_free(value);
	return shown;
}

char* typeclip_visible_type(const char* bytes, gsize size)
{
	char* shown = g_malloc(TYPECLIP_VISIBLE_TEXT_SIZE(size));
	typeclip_visible_text(bytes, size, shown);
	return shown;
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
