/* The body of a properties page that shows one file's type, for the GTK 3
 * file managers (Caja, Nemo, Thunar). */
#ifndef TYPECLIP_EXTENSIONS_TYPE_PAGE_H
#define TYPECLIP_EXTENSIONS_TYPE_PAGE_H

#include <gtk/gtk.h>

G_BEGIN_DECLS

/* The page's tab label, apart from the dialog's own "Type:". */
#define TYPECLIP_PAGE_LABEL "MIME type (typeclip)"

/* A "MIME type:" row whose value, the whole type as plain text (wrapped,
 * never selected), is read off the window's thread and filled in when it
 * comes; empty when the file has no type or it cannot be read. */
GtkWidget* typeclip_type_page_new(GFile* file);

G_END_DECLS

#endif
