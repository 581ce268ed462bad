#include "type_menu.h"

#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kGroup[] = "typeclip entry";

void typeclip_menu_entry_free(typeclip_menu_entry* entry)
{
	g_free(entry->addon);
	g_free(entry->label);
	g_free(entry->tooltip);
	g_free(entry->icon);
	g_free(entry->tracker);
	g_free(entry->boot);
	g_free(entry->file);
	g_free(entry);
}

static void entry_free(gpointer data)
{
	typeclip_menu_entry_free(data);
}

void typeclip_menu_entries_free(GList* entries)
{
	g_list_free_full(entries, entry_free);
}

typeclip_menu_entry* typeclip_menu_entry_copy(const typeclip_menu_entry* entry)
{
	typeclip_menu_entry* copy = g_new0(typeclip_menu_entry, 1);
	copy->addon = g_strdup(entry->addon);
	copy->label = g_strdup(entry->label);
	copy->tooltip = g_strdup(entry->tooltip);
	copy->icon = g_strdup(entry->icon);
	copy->tracker = g_strdup(entry->tracker);
	copy->boot = g_strdup(entry->boot);
	copy->file = g_strdup(entry->file);
	copy->undo = entry->undo;
	return copy;
}

/* Whether path is a plain file of the user's own that nobody else may
 * write: what the entry runs is taken from it. */
static gboolean is_own_file(const char* path)
{
	struct stat st;
	return lstat(path, &st) == 0 && S_ISREG(st.st_mode) &&
	       st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/* The entry in file, when it is for manager; else NULL. */
static typeclip_menu_entry* read_entry(const char* file, const char* manager)
{
	GKeyFile* keys = g_key_file_new();
	typeclip_menu_entry* entry = NULL;
	char** managers = NULL;
	if (!is_own_file(file) ||
	    !g_key_file_load_from_file(keys, file, G_KEY_FILE_NONE, NULL))
		goto done;
	managers =
	    g_key_file_get_string_list(keys, kGroup, "FileManagers", NULL, NULL);
	if (managers == NULL ||
	    !g_strv_contains((const char* const*)managers, manager))
		goto done;
	entry = g_new0(typeclip_menu_entry, 1);
	entry->addon = g_key_file_get_string(keys, kGroup, "AddOn", NULL);
	entry->label = g_key_file_get_string(keys, kGroup, "Name", NULL);
	entry->tooltip = g_key_file_get_string(keys, kGroup, "Tooltip", NULL);
	entry->icon = g_key_file_get_string(keys, kGroup, "Icon", NULL);
	entry->tracker = g_key_file_get_string(keys, kGroup, "Tracker", NULL);
	entry->boot = g_key_file_get_string(keys, kGroup, "BootVolume", NULL);
	entry->file = g_strdup(file);
	char* command = g_key_file_get_string(keys, kGroup, "Command", NULL);
	entry->undo = g_strcmp0(command, "undo") == 0;
	g_free(command);
	if (entry->addon == NULL || entry->label == NULL ||
	    entry->tracker == NULL || !g_path_is_absolute(entry->tracker)) {
		entry_free(entry);
		entry = NULL;
	}
done:
	g_strfreev(managers);
	g_key_file_free(keys);
	return entry;
}

static gint by_label(gconstpointer a, gconstpointer b)
{
	const typeclip_menu_entry* left = a;
	const typeclip_menu_entry* right = b;
	return g_strcmp0(left->label, right->label);
}

GList* typeclip_menu_entries(const char* manager)
{
	char* folder =
	    g_build_filename(g_get_user_data_dir(), "typeclip", "menu", NULL);
	GDir* dir = g_dir_open(folder, 0, NULL);
	GList* entries = NULL;
	const char* name;
	while (dir != NULL && (name = g_dir_read_name(dir)) != NULL) {
		if (!g_str_has_suffix(name, ".entry"))
			continue;
		char* file = g_build_filename(folder, name, NULL);
		typeclip_menu_entry* entry = read_entry(file, manager);
		if (entry != NULL)
			entries = g_list_prepend(entries, entry);
		g_free(file);
	}
	if (dir != NULL)
		g_dir_close(dir);
	g_free(folder);
	return g_list_sort(entries, by_label);
}

/* The paths of files, each ending in a NUL, as tracker's --refs-from reads
 * them. */
static GBytes* selection_bytes(GPtrArray* files, char** folder)
{
	GByteArray* bytes = g_byte_array_new();
	*folder = NULL;
	for (guint i = 0; i < files->len; i++) {
		char* path = g_file_get_path(g_ptr_array_index(files, i));
		if (path == NULL)
			continue;
		if (*folder == NULL)
			*folder = g_path_get_dirname(path);
		g_byte_array_append(bytes, (const guint8*)path, strlen(path) + 1);
		g_free(path);
	}
	return g_byte_array_free_to_bytes(bytes);
}

/* Told on the desktop, as the scripts' entries tell it, when the host
 * cannot be started. */
void typeclip_menu_tell_cannot_run(const typeclip_menu_entry* entry)
{
	char* body = g_markup_printf_escaped(
	    "%s is gone: install typeclip again and run tracker integrate, or "
	    "delete %s",
	    entry->tracker, entry->file);
	const char* argv[] = {
	    "notify-send", "--app-name=typeclip", "--icon=dialog-warning",
	    "--",          "typeclip cannot run", body,
	    NULL};
	g_spawn_async(NULL, (char**)argv, NULL,
	              G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
	                  G_SPAWN_STDERR_TO_DEV_NULL,
	              NULL, NULL, NULL, NULL);
	g_printerr("tracker: %s: gone; install typeclip again and run tracker "
	           "integrate, or delete %s\n",
	           entry->tracker, entry->file);
	g_free(body);
}

static void run_ended(GObject* source, GAsyncResult* result, gpointer data)
{
	(void)data;
	g_subprocess_wait_finish(G_SUBPROCESS(source), result, NULL);
	g_object_unref(source);
}

/* A selection on its way to the host: the paths and what carries them. */
typedef struct {
	GBytes* bytes;
	GSocketConnection* connection;
} selection_write;

static void selection_written(GObject* source, GAsyncResult* result,
                              gpointer data)
{
	selection_write* write = data;
	GError* error = NULL;
	/* A host that stopped reading (it refused the selection) has told
	 * why itself; the rest of the paths is dropped. */
	if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, NULL,
	                                      &error))
		g_error_free(error);
	g_io_stream_close(G_IO_STREAM(write->connection), NULL, NULL);
	g_object_unref(write->connection);
	g_bytes_unref(write->bytes);
	g_free(write);
}

/* tracker undo --notify: nothing to hand on. */
static void run_undo(const typeclip_menu_entry* entry)
{
	GSubprocessLauncher* launcher =
	    g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
	if (entry->boot != NULL)
		g_subprocess_launcher_setenv(launcher, "BE_BOOT_VOLUME", entry->boot,
		                             TRUE);
	const char* argv[] = {entry->tracker, "undo", "--notify", NULL};
	GSubprocess* run =
	    g_subprocess_launcher_spawnv(launcher, (const char* const*)argv, NULL);
	g_object_unref(launcher);
	if (run == NULL)
		typeclip_menu_tell_cannot_run(entry);
	else
		g_subprocess_wait_async(run, NULL, run_ended, NULL);
}

/* Run entry on the files (GFile*, in the order the file manager gave
 * them), without blocking the window: tracker is started with
 * "run --notify ADDON --folder FOLDER --refs-from -", FOLDER being the
 * first file's folder, and the paths are written to it, each ending in a
 * NUL, while the window goes on. Files with no local path are left out.
 * The undo entry runs "undo --notify" and hands on no selection.
 * When tracker cannot be started a notification says so. */
static void run_entry(const typeclip_menu_entry* entry, GPtrArray* files)
{
	if (entry->undo) {
		run_undo(entry);
		return;
	}
	char* folder = NULL;
	GBytes* bytes = selection_bytes(files, &folder);
	/* A socket rather than a pipe: writing to a host that is gone gives an
	 * error, never SIGPIPE in the file manager's process. */
	int ends[2];
	if (folder == NULL ||
	    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
		g_free(folder);
		g_bytes_unref(bytes);
		return;
	}
	shutdown(ends[0], SHUT_RD);
	shutdown(ends[1], SHUT_WR);

	GSubprocessLauncher* launcher =
	    g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
	g_subprocess_launcher_take_stdin_fd(launcher, ends[1]);
	if (entry->boot != NULL)
		g_subprocess_launcher_setenv(launcher, "BE_BOOT_VOLUME", entry->boot,
		                             TRUE);
	const char* argv[] = {entry->tracker, "run",      "--notify",
	                      entry->addon,   "--folder", folder,
	                      "--refs-from",  "-",        NULL};
	GSubprocess* run =
	    g_subprocess_launcher_spawnv(launcher, (const char* const*)argv, NULL);
	g_object_unref(launcher);
	g_free(folder);
	if (run == NULL) {
		close(ends[0]);
		g_bytes_unref(bytes);
		typeclip_menu_tell_cannot_run(entry);
		return;
	}
	g_subprocess_wait_async(run, NULL, run_ended, NULL);

	GSocket* socket = g_socket_new_from_fd(ends[0], NULL);
	if (socket == NULL) {
		close(ends[0]);
		g_bytes_unref(bytes);
		return;
	}
	GSocketConnection* connection =
	    g_socket_connection_factory_create_connection(socket);
	g_object_unref(socket);
	selection_write* write = g_new0(selection_write, 1);
	write->bytes = bytes;
	write->connection = connection;
	gsize size;
	const void* data = g_bytes_get_data(bytes, &size);
	g_output_stream_write_all_async(
	    g_io_stream_get_output_stream(G_IO_STREAM(connection)), data, size,
	    G_PRIORITY_DEFAULT, NULL, selection_written, write);
}

/* What a menu item runs when it is chosen. */
typedef struct {
	typeclip_menu_entry* entry;
	GPtrArray* files;
} item_run;

static void item_run_free(gpointer data, GClosure* closure)
{
	(void)closure;
	item_run* run = data;
	typeclip_menu_entry_free(run->entry);
	g_ptr_array_unref(run->files);
	g_free(run);
}

static void item_activated(GObject* item, gpointer data)
{
	(void)item;
	item_run* run = data;
	run_entry(run->entry, run->files);
}

/* Make the menu item run entry on files (held until the item goes) when
 * its "activate" signal comes. */
static void connect_entry(GObject* item, const typeclip_menu_entry* entry,
                          GPtrArray* files)
{
	item_run* run = g_new0(item_run, 1);
	run->entry = typeclip_menu_entry_copy(entry);
	run->files = g_ptr_array_ref(files);
	g_signal_connect_data(item, "activate", G_CALLBACK(item_activated), run,
	                      item_run_free, 0);
}

GList* typeclip_menu_items(const char* manager, GList* files,
                           typeclip_file_location location,
                           typeclip_new_menu_item new_item)
{
	GList* entries = typeclip_menu_entries(manager);
	if (entries == NULL || files == NULL) {
		typeclip_menu_entries_free(entries);
		return NULL;
	}
	GPtrArray* locations = g_ptr_array_new_with_free_func(g_object_unref);
	for (GList* file = files; file != NULL; file = file->next)
		g_ptr_array_add(locations, location(file->data));
	GList* items = NULL;
	for (GList* e = entries; e != NULL; e = e->next) {
		const typeclip_menu_entry* entry = e->data;
		char* name = g_strconcat("typeclip::", entry->addon, NULL);
		GObject* item =
		    new_item(name, entry->label, entry->tooltip, entry->icon);
		g_free(name);
		connect_entry(item, entry, locations);
		items = g_list_append(items, item);
	}
	g_ptr_array_unref(locations);
	typeclip_menu_entries_free(entries);
	return items;
}
