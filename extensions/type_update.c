#include "type_update.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include "type_reader.h"

struct typeclip_update {
	GObject* provider;
	GObject* file;
	GClosure* complete;
	GCancellable* cancellable;
	typeclip_show_type show;
};

/* The characters a cell shows of a type: the file managers' columns take
 * the width of their longest cell, and a type of hundreds of bytes would
 * leave the names no room. */
enum { kCellLength = 48 };

/* type cut to kCellLength characters, the last an ellipsis. */
static char* cell_text(char* type)
{
	if (g_utf8_strlen(type, -1) <= kCellLength)
		return type;
	char* end = g_utf8_offset_to_pointer(type, kCellLength - 1);
	/* U+2026, the ellipsis, in UTF-8. */
	char* cut = g_strdup_printf("%.*s\xe2\x80\xa6", (int)(end - type), type);
	g_free(type);
	return cut;
}

static void type_read(GObject* source, GAsyncResult* result, gpointer data)
{
	(void)source;
	typeclip_update* update = data;
	char* type = typeclip_read_type_finish(result, NULL);
	if (type != NULL)
		type = cell_text(type);
	if (type != NULL && !g_cancellable_is_cancelled(update->cancellable))
		update->show(update->provider, update->file, update, update->complete,
		             type);
	g_free(type);
	g_object_unref(update->provider);
	g_object_unref(update->file);
	g_closure_unref(update->complete);
	g_object_unref(update->cancellable);
	g_free(update);
}

/* What is known of a folder's file system: the window's thread reads a
 * type at once only on a local disk, where an attribute read never waits
 * for a network or a FUSE server; that is learnt on GIO's thread pool. */
enum { kUnknown = 0, kLearning, kLocal, kElsewhere };
static GHashTable* folders = NULL; /* folder path -> the enum; main thread */

static gboolean is_local_disk(const char* folder)
{
	struct statfs fs;
	if (statfs(folder, &fs) != 0)
		return FALSE;
	switch ((unsigned long)fs.f_type) {
	case EXT4_SUPER_MAGIC:
	case XFS_SUPER_MAGIC:
	case BTRFS_SUPER_MAGIC:
	case F2FS_SUPER_MAGIC:
	case TMPFS_MAGIC:
		return TRUE;
	default:
		return FALSE;
	}
}

static void learn_in_thread(GTask* task, gpointer source, gpointer data,
                            GCancellable* cancellable)
{
	(void)source;
	(void)cancellable;
	g_task_return_int(task, is_local_disk(data) ? kLocal : kElsewhere);
}

static void learnt(GObject* source, GAsyncResult* result, gpointer data)
{
	(void)source;
	(void)data;
	GTask* task = G_TASK(result);
	g_hash_table_replace(folders, g_strdup(g_task_get_task_data(task)),
	                     GINT_TO_POINTER(g_task_propagate_int(task, NULL)));
}

/* Whether folder is known to be on a local disk; when it is not known
 * yet, it is found out for the next files. */
static gboolean on_local_disk(const char* folder)
{
	if (folders == NULL)
		folders = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL);
	int known = GPOINTER_TO_INT(g_hash_table_lookup(folders, folder));
	if (known == kUnknown) {
		g_hash_table_insert(folders, g_strdup(folder),
		                    GINT_TO_POINTER(kLearning));
		GTask* task = g_task_new(NULL, NULL, learnt, NULL);
		g_task_set_task_data(task, g_strdup(folder), g_free);
		g_task_run_in_thread(task, learn_in_thread);
		g_object_unref(task);
	}
	return known == kLocal;
}

typeclip_update* typeclip_update_start(GObject* provider, GObject* file,
                                       GFile* location, GClosure* complete,
                                       typeclip_show_type show)
{
	/* On a local disk the read takes microseconds: answered at once, the
	 * file manager redraws the row once rather than twice. */
	char* path = g_file_get_path(location);
	char* folder = path != NULL ? g_path_get_dirname(path) : NULL;
	gboolean local = folder != NULL && on_local_disk(folder);
	g_free(folder);
	if (local) {
		char* type = cell_text(typeclip_read_type(path));
		show(provider, file, NULL, complete, type);
		g_free(type);
		g_free(path);
		return NULL;
	}
	g_free(path);

	typeclip_update* update = g_new0(typeclip_update, 1);
	update->provider = g_object_ref(provider);
	update->file = g_object_ref(file);
	update->complete = g_closure_ref(complete);
	update->cancellable = g_cancellable_new();
	update->show = show;
	typeclip_read_type_async(location, update->cancellable, type_read, update);
	return update;
}

/* Frees nothing; type_read still runs and does that. The handle is therefore valid only until
   type_read has finished. */
void typeclip_update_cancel(typeclip_update* update)
{
	g_cancellable_cancel(update->cancellable);
}
