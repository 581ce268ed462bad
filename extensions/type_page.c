#include "type_page.h"

#include "type_reader.h"

static void type_read(GObject* source, GAsyncResult* result, gpointer data)
{
	(void)source;
	GtkLabel* value = data;
	char* type = typeclip_read_type_finish(result, NULL);
	/* NULL: the page was closed first and its label is gone. */
	if (type != NULL)
		gtk_label_set_text(value, type);
	g_free(type);
	g_object_unref(value);
}

static void page_destroyed(GtkWidget* page, gpointer data)
{
	(void)page;
	g_cancellable_cancel(data);
}

GtkWidget* typeclip_type_page_new(GFile* file)
{
	GtkWidget* grid = gtk_grid_new();
	gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
	gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
	GtkWidget* name = gtk_label_new("MIME type:");
	gtk_widget_set_halign(name, GTK_ALIGN_END);
	gtk_widget_set_valign(name, GTK_ALIGN_START);
	/* Plain text, not selectable: a selectable label takes the focus and
	 * comes up selected when the dialog opens. A long type wraps anywhere,
	 * so that all of it shows. */
	GtkWidget* value = gtk_label_new("");
	gtk_widget_set_halign(value, GTK_ALIGN_START);
	gtk_label_set_xalign(GTK_LABEL(value), 0);
	gtk_label_set_line_wrap(GTK_LABEL(value), TRUE);
	gtk_label_set_line_wrap_mode(GTK_LABEL(value), PANGO_WRAP_WORD_CHAR);
	gtk_label_set_max_width_chars(GTK_LABEL(value), 48);
	gtk_widget_set_hexpand(value, TRUE);
	atk_object_add_relationship(gtk_widget_get_accessible(value),
	                            ATK_RELATION_LABELLED_BY,
	                            gtk_widget_get_accessible(name));
	gtk_grid_attach(GTK_GRID(grid), name, 0, 0, 1, 1);
	gtk_grid_attach(GTK_GRID(grid), value, 1, 0, 1, 1);
	gtk_widget_show_all(grid);

	/* The read holds the label until it ends; closing the page cancels it
	 * so that the text is not set on a page nobody sees. */
	GCancellable* cancellable = g_cancellable_new();
	g_object_set_data_full(G_OBJECT(grid), "typeclip-read", cancellable,
	                       g_object_unref);
	g_signal_connect(grid, "destroy", G_CALLBACK(page_destroyed), cancellable);
	typeclip_read_type_async(file, cancellable, type_read, g_object_ref(value));
	return grid;
}
