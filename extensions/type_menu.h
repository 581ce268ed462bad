/* The typeclip entries of a file manager's menu (Copy type, Cut type,
 * Paste type), shared by the menu providers of Caja, Nemo, GNOME Files and
 * Thunar, and read by Dolphin's plugin, which starts them its own way.
 * `tracker integrate` writes one entry file an add-on into
 * $XDG_DATA_HOME/typeclip/menu, naming the tracker that made it, the boot
 * volume it ran with and the file managers whose extension shows it; a
 * chosen entry runs that tracker with the selection written to its
 * standard input, so that no selection is too large for an argument list. */
#ifndef TYPECLIP_EXTENSIONS_TYPE_MENU_H
#define TYPECLIP_EXTENSIONS_TYPE_MENU_H

#include <gio/gio.h>

G_BEGIN_DECLS

typedef struct {
	char* addon;   /* the add-on's name, such as Lodestrel */
	char* label;   /* Copy type (Lodestrel) */
	char* tooltip; /* what it does */
	char* icon;    /* a freedesktop icon name */
	char* tracker; /* the host to run, an absolute path */
	char* boot;    /* BE_BOOT_VOLUME to run it with, or NULL */
	char* file;    /* the entry file, for a message when tracker is gone */
	gboolean undo; /* it runs "tracker undo --notify", without a selection */
} typeclip_menu_entry;

/* The entries made for manager ("caja", "nemo", "nautilus", "thunar",
 * "dolphin"), in their menu order (by label: Copy, Cut, Paste), or NULL
 * when there is none. An entry file that is not the user's own, or that others
 * may write, is ignored. Free with typeclip_menu_entries_free. */
GList* typeclip_menu_entries(const char* manager);
void typeclip_menu_entries_free(GList* entries);

/* A copy of entry, and its freeing. */
typeclip_menu_entry* typeclip_menu_entry_copy(const typeclip_menu_entry* entry);
void typeclip_menu_entry_free(typeclip_menu_entry* entry);

/* Tell on the desktop (and on standard error) that entry's tracker cannot
 * be started, and how to mend or delete the entry. */
void typeclip_menu_tell_cannot_run(const typeclip_menu_entry* entry);

/* A file manager's own calls: a new menu item (name, label, tooltip,
 * icon), and the location of one of its files (a new reference). */
typedef GObject* (*typeclip_new_menu_item)(const char* name, const char* label,
                                           const char* tooltip,
                                           const char* icon);
typedef GFile* (*typeclip_file_location)(gpointer file);

/* The menu items of manager's entries for the files the file manager
 * selected, each made with new_item and connected to run its entry on
 * them; NULL when there is no entry or no file. */
GList* typeclip_menu_items(const char* manager, GList* files,
                           typeclip_file_location location,
                           typeclip_new_menu_item new_item);

G_END_DECLS

#endif
