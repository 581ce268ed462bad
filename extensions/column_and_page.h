/* The Type column and the Type properties page for Caja and Nemo, written
 * once: both keep the extension API of the Nautilus they came from, each
 * under its own prefix. A module includes its file manager's headers,
 * defines FM(name) (caja_name), FM_TYPE(Name) (CajaName), FM_CONST(NAME)
 * (CAJA_NAME), FM_TYPE_NAME (the GType's name) and FM_NAME (the name
 * tracker integrate knows it by: "caja"), then includes this. */
#ifndef TYPECLIP_EXTENSIONS_COLUMN_AND_PAGE_H
#define TYPECLIP_EXTENSIONS_COLUMN_AND_PAGE_H

#include "type_menu.h"
#include "type_page.h"
#include "type_update.h"

/* Formatted by hand: clang-format takes FM(name)(...) for a cast. */
// clang-format off
typedef struct {
	// The parent instance must stay the first member, because GObject casts between the two
	// pointer types. Nothing is added to it, so a provider object carries no state of its own.
	GObject parent;
} TypeclipExtension;
typedef struct {
	GObjectClass parent;
} TypeclipExtensionClass;

// Zero until module_initialize registers the type. It has static storage because module_list_types
// hands out its address, not a copy.
static GType typeclip_extension_type = 0;

static GList* get_columns(FM_TYPE(ColumnProvider)* provider)
{
	(void)provider;
	// The second argument is the key that ties the column to its cells: show_type must store its
	// text under the same TYPECLIP_TYPE_ATTRIBUTE, or the column stays blank.
	return g_list_append(NULL, FM(column_new)("typeclip_type",
	                                          TYPECLIP_TYPE_ATTRIBUTE,
	                                          TYPECLIP_TYPE_LABEL,
	                                          TYPECLIP_TYPE_DESCRIPTION));
}

// The callback handed to typeclip_update_start. It serves both ways an answer can arrive: with a
// NULL update it only stores the text, otherwise it also tells the file manager that the pending
// operation is over.
static void show_type(GObject* provider, GObject* file, typeclip_update* update,
                      GClosure* complete, const char* type)
{
	FM(file_info_add_string_attribute)(FM_CONST(FILE_INFO)(file),
	                                   TYPECLIP_TYPE_ATTRIBUTE, type);
	if (update == NULL)
		return;
	// Comes after the attribute is stored, so the text is already there when the file manager
	// reacts to the completion. The update pointer doubles as the operation handle, the same value
	// update_file_info gave out.
	FM(info_provider_update_complete_invoke)(
	    complete, FM_CONST(INFO_PROVIDER)(provider),
	    (FM_TYPE(OperationHandle)*)update, FM_CONST(OPERATION_COMPLETE));
}

static FM_TYPE(OperationResult)
update_file_info(FM_TYPE(InfoProvider)* provider, FM_TYPE(FileInfo)* file,
                 GClosure* complete, FM_TYPE(OperationHandle)** handle)
{
	GFile* location = FM(file_info_get_location)(file);
	*handle = (FM_TYPE(OperationHandle)*)typeclip_update_start(
	    G_OBJECT(provider), G_OBJECT(file), location, complete, show_type);
	// Drops the reference that file_info_get_location returned; an update still running after this
	// point cannot rely on it.
	g_object_unref(location);
	// The handle decides the answer: NULL means nothing is pending and the completion closure will
	// not be invoked, while a non-NULL handle promises a later completion through show_type,
	// unless cancel_update comes first.
	return *handle != NULL ? FM_CONST(OPERATION_IN_PROGRESS)
	                       : FM_CONST(OPERATION_COMPLETE);
}

static void cancel_update(FM_TYPE(InfoProvider)* provider,
                          FM_TYPE(OperationHandle)* handle)
{
	(void)provider;
	typeclip_update_cancel((typeclip_update*)handle);
}

static GList* get_pages(FM_TYPE(PropertyPageProvider)* provider, GList* files)
{
	(void)provider;
	// The page describes exactly one file, so an empty selection or one of two or more files gets
	// no page.
	if (files == NULL || files->next != NULL)
		return NULL;
	GFile* location = FM(file_info_get_location)(files->data);
	GtkWidget* page = typeclip_type_page_new(location);
	g_object_unref(location);
	return g_list_append(
	    NULL, FM(property_page_new)("typeclip::type",
	                                gtk_label_new(TYPECLIP_PAGE_LABEL), page));
}

// Returns the item as a plain GObject, so that the shared menu code can build items without naming
// the file manager's own types.
static GObject* new_menu_item(const char* name, const char* label,
                              const char* tooltip, const char* icon)
{
	return G_OBJECT(FM(menu_item_new)(name, label, tooltip, icon));
}

static GFile* location_of(gpointer file)
{
	return FM(file_info_get_location)(file);
}

static GList* get_file_items(FM_TYPE(MenuProvider)* provider,
                             GtkWidget* window, GList* files)
{
	(void)provider;
	(void)window;
	return typeclip_menu_items(FM_NAME, files, location_of, new_menu_item);
}

static GList* get_background_items(FM_TYPE(MenuProvider)* provider,
                                   GtkWidget* window,
                                   FM_TYPE(FileInfo)* folder)
{
	(void)provider;
	(void)window;
	(void)folder;
	// NULL is the empty GList: a click on the folder background adds no items.
	return NULL;
}

static void column_provider_init(FM_TYPE(ColumnProviderIface)* iface)
{
	iface->get_columns = get_columns;
}

static void info_provider_init(FM_TYPE(InfoProviderIface)* iface)
{
	iface->update_file_info = update_file_info;
	iface->cancel_update = cancel_update;
}

static void page_provider_init(FM_TYPE(PropertyPageProviderIface)* iface)
{
	iface->get_pages = get_pages;
}

static void menu_provider_init(FM_TYPE(MenuProviderIface)* iface)
{
	iface->get_file_items = get_file_items;
	iface->get_background_items = get_background_items;
}

G_MODULE_EXPORT void FM(module_initialize)(GTypeModule* module)
{
	static const GTypeInfo info = {
	    sizeof(TypeclipExtensionClass), NULL, NULL, NULL, NULL, NULL,
	    sizeof(TypeclipExtension),      0,    NULL, NULL};
	typeclip_extension_type = g_type_module_register_type(
	    module, G_TYPE_OBJECT, FM_TYPE_NAME, &info, 0);
	const GInterfaceInfo columns = {
	    (GInterfaceInitFunc)(void (*)(void))column_provider_init, NULL, NULL};
	const GInterfaceInfo infos = {
	    (GInterfaceInitFunc)(void (*)(void))info_provider_init, NULL, NULL};
	const GInterfaceInfo pages = {
	    (GInterfaceInitFunc)(void (*)(void))page_provider_init, NULL, NULL};
	// The interfaces can be added only once the type is registered above. The info structs may be
	// locals because GTypeModule copies them.
	g_type_module_add_interface(module, typeclip_extension_type,
	                            FM_CONST(TYPE_COLUMN_PROVIDER), &columns);
	g_type_module_add_interface(module, typeclip_extension_type,
	                            FM_CONST(TYPE_INFO_PROVIDER), &infos);
	g_type_module_add_interface(module, typeclip_extension_type,
	                            FM_CONST(TYPE_PROPERTY_PAGE_PROVIDER), &pages);
	const GInterfaceInfo menus = {
	    (GInterfaceInitFunc)(void (*)(void))menu_provider_init, NULL, NULL};
	g_type_module_add_interface(module, typeclip_extension_type,
	                            FM_CONST(TYPE_MENU_PROVIDER), &menus);
}

G_MODULE_EXPORT void FM(module_shutdown)(void)
{
}

// Depends on module_initialize having run, since the type is still 0 before that.
G_MODULE_EXPORT void FM(module_list_types)(const GType** types, int* count)
{
	*types = &typeclip_extension_type;
	*count = 1;
}
// clang-format on

#endif
