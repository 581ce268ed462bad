/* One file's Type cell brought up to date without blocking the window:
 * the shared half of the info providers of Caja, Nemo and GNOME Files,
 * whose update_file_info / cancel_update / update_complete protocol is the
 * same under three prefixes. */
#ifndef TYPECLIP_EXTENSIONS_TYPE_UPDATE_H
#define TYPECLIP_EXTENSIONS_TYPE_UPDATE_H

#include <gio/gio.h>

G_BEGIN_DECLS

/* The column's attribute name, its label (apart from the file manager's
 * own "Type") and its description. */
#define TYPECLIP_TYPE_ATTRIBUTE "typeclip_type"
#define TYPECLIP_TYPE_LABEL "MIME type (typeclip)"
#define TYPECLIP_TYPE_DESCRIPTION                                              \
	"The file's type, as the typeclip tools copy and paste it"

typedef struct typeclip_update typeclip_update;

/* Called on the window's thread once the type is read (never after a
 * cancel): set the file's attribute to type, then, unless update is NULL
 * (the type was read at once), invoke complete with update as the handle. A
 * type longer than the column shows is cut short with an ellipsis (the
 * properties page shows it whole). */
typedef void (*typeclip_show_type)(GObject* provider, GObject* file,
                                   typeclip_update* update, GClosure* complete,
                                   const char* type);

/* Start reading the type of location for file; the returned update is the
 * operation's handle. provider, file and complete are held until the read
 * ends. NULL when show was called already: a file on a local disk (ext4,
 * XFS, Btrfs, F2FS, tmpfs) is read at once, on the window's thread, once
 * its folder's file system is known; the others on GIO's thread pool. */
typeclip_update* typeclip_update_start(GObject* provider, GObject* file,
                                       GFile* location, GClosure* complete,
                                       typeclip_show_type show);

/* The file manager no longer wants the result: show is not called. */
void typeclip_update_cancel(typeclip_update* update);

G_END_DECLS

#endif
