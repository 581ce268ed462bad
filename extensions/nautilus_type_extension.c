/* GNOME Files (Nautilus 43): a Type column in the list view showing the
 * file's type as the typeclip tools keep it, and the typeclip entries of
 * the context menu. */
#include <nautilus-extension.h>

#include "type_menu.h"
#include "type_update.h"

/* Registers one GObject type with the host's type module and attaches the column, info and menu
   provider interfaces to it. The column from get_columns and the text stored by show_type meet
   through the same TYPECLIP_TYPE_ATTRIBUTE; update_file_info starts the work that ends in
   show_type, and cancel_update passes the handle back. Menu requests go to typeclip_menu_items
   with two small adapters. Instances hold no state of their own, and nautilus_module_initialize
   has to run before the type id is of use. */
typedef struct {
	GObject parent;
} TypeclipNautilus;
typedef struct {
	GObjectClass parent;
} TypeclipNautilusClass;

static GType typeclip_nautilus_type = 0;

static GList* get_columns(NautilusColumnProvider* provider)
{
	(void)provider;
	return g_list_append(NULL, nautilus_column_new("typeclip_type",
	                                               TYPECLIP_TYPE_ATTRIBUTE,
	                                               TYPECLIP_TYPE_LABEL,
	                                               TYPECLIP_TYPE_DESCRIPTION));
}

static void show_type(GObject* provider, GObject* file, typeclip_update* update,
                      GClosure* complete, const char* type)
{
	nautilus_file_info_add_string_attribute(NAUTILUS_FILE_INFO(file),
	                                        TYPECLIP_TYPE_ATTRIBUTE, type);
	/* With no update there is no operation to finish, so setting the attribute is enough.
	   Otherwise the update pointer is itself the handle that update_file_info gave out, and
	   completion is reported only after the attribute is set. */
	if (update == NULL)
		return;
	nautilus_info_provider_update_complete_invoke(
	    complete, NAUTILUS_INFO_PROVIDER(provider),
	    (NautilusOperationHandle*)update, NAUTILUS_OPERATION_COMPLETE);
}

static NautilusOperationResult
update_file_info(NautilusInfoProvider* provider, NautilusFileInfo* file,
                 GClosure* complete, NautilusOperationHandle** handle)
{
	GFile* location = nautilus_file_info_get_location(file);
	*handle = (NautilusOperationHandle*)typeclip_update_start(
	    G_OBJECT(provider), G_OBJECT(file), location, complete, show_type);
	g_object_unref(location);
	/* A NULL handle means nothing is left pending; any other promises a later completion through
	   the closure. */
	return *handle != NULL ? NAUTILUS_OPERATION_IN_PROGRESS
	                       : NAUTILUS_OPERATION_COMPLETE;
}

static void cancel_update(NautilusInfoProvider* provider,
                          NautilusOperationHandle* handle)
{
	(void)provider;
	typeclip_update_cancel((typeclip_update*)handle);
}

static GObject* new_menu_item(const char* name, const char* label,
                              const char* tooltip, const char* icon)
{
	return G_OBJECT(nautilus_menu_item_new(name, label, tooltip, icon));
}

static GFile* location_of(gpointer file)
{
	/* A new reference, which the array in typeclip_menu_items releases. */
	return nautilus_file_info_get_location(file);
}

static GList* get_file_items(NautilusMenuProvider* provider, GList* files)
{
	(void)provider;
	/* One item comes back per entry, not per file: two entries and three selected files give two
	   items sharing one array of three locations. */
	return typeclip_menu_items("nautilus", files, location_of, new_menu_item);
}

static void menu_provider_init(NautilusMenuProviderInterface* iface)
{
	iface->get_file_items = get_file_items;
}

static void column_provider_init(NautilusColumnProviderInterface* iface)
{
	iface->get_columns = get_columns;
}

static void info_provider_init(NautilusInfoProviderInterface* iface)
{
	iface->update_file_info = update_file_info;
	iface->cancel_update = cancel_update;
}

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module)
{
	static const GTypeInfo info = {
	    sizeof(TypeclipNautilusClass), NULL, NULL, NULL, NULL, NULL,
	    sizeof(TypeclipNautilus),      0,    NULL, NULL};
	typeclip_nautilus_type = g_type_module_register_type(
	    module, G_TYPE_OBJECT, "TypeclipNautilus", &info, 0);
	/* The init function takes one parameter and GInterfaceInitFunc two; going through void
	   (*)(void) keeps the compiler from warning about the mismatched cast. */
	const GInterfaceInfo columns = {
	    (GInterfaceInitFunc)(void (*)(void))column_provider_init, NULL, NULL};
	const GInterfaceInfo infos = {
	    (GInterfaceInitFunc)(void (*)(void))info_provider_init, NULL, NULL};
	g_type_module_add_interface(module, typeclip_nautilus_type,
	                            NAUTILUS_TYPE_COLUMN_PROVIDER, &columns);
	g_type_module_add_interface(module, typeclip_nautilus_type,
	                            NAUTILUS_TYPE_INFO_PROVIDER, &infos);
	const GInterfaceInfo menus = {
	    (GInterfaceInitFunc)(void (*)(void))menu_provider_init, NULL, NULL};
	g_type_module_add_interface(module, typeclip_nautilus_type,
	                            NAUTILUS_TYPE_MENU_PROVIDER, &menus);
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* count)
{
	*types = &typeclip_nautilus_type;
	*count = 1;
}
