#include "type_update.h"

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

typeclip_update* typeclip_update_start(GObject* provider, GObject* file,
                                       GFile* location, GClosure* complete,
                                       typeclip_show_type show)
{
	typeclip_update* update = g_new0(typeclip_update, 1);
	update->provider = g_object_ref(provider);
	update->file = g_object_ref(file);
	update->complete = g_closure_ref(complete);
	update->cancellable = g_cancellable_new();
	update->show = show;
	typeclip_read_type_async(location, update->cancellable, type_read, update);
	return update;
}

void typeclip_update_cancel(typeclip_update* update)
{
	g_cancellable_cancel(update->cancellable);
}
