/* Caja: a "Type" column in the list view and a "Type" properties page,
 * both showing the file's type as the typeclip tools keep it. */
#include <libcaja-extension/caja-column-provider.h>
#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-info-provider.h>
#include <libcaja-extension/caja-property-page-provider.h>

#include "type_page.h"
#include "type_update.h"

typedef struct {
	GObject parent;
} TypeclipCaja;
typedef struct {
	GObjectClass parent;
} TypeclipCajaClass;

static GType typeclip_caja_type = 0;

static GList* get_columns(CajaColumnProvider* provider)
{
	(void)provider;
	return g_list_append(
	    NULL, caja_column_new("typeclip_type", TYPECLIP_TYPE_ATTRIBUTE,
	                          TYPECLIP_TYPE_LABEL, TYPECLIP_TYPE_DESCRIPTION));
}

static void show_type(GObject* provider, GObject* file, typeclip_update* update,
                      GClosure* complete, const char* type)
{
	caja_file_info_add_string_attribute(CAJA_FILE_INFO(file),
	                                    TYPECLIP_TYPE_ATTRIBUTE, type);
	caja_info_provider_update_complete_invoke(
	    complete, CAJA_INFO_PROVIDER(provider), (CajaOperationHandle*)update,
	    CAJA_OPERATION_COMPLETE);
}

static CajaOperationResult update_file_info(CajaInfoProvider* provider,
                                            CajaFileInfo* file,
                                            GClosure* complete,
                                            CajaOperationHandle** handle)
{
	GFile* location = caja_file_info_get_location(file);
	*handle = (CajaOperationHandle*)typeclip_update_start(
	    G_OBJECT(provider), G_OBJECT(file), location, complete, show_type);
	g_object_unref(location);
	return CAJA_OPERATION_IN_PROGRESS;
}

static void cancel_update(CajaInfoProvider* provider,
                          CajaOperationHandle* handle)
{
	(void)provider;
	typeclip_update_cancel((typeclip_update*)handle);
}

static GList* get_pages(CajaPropertyPageProvider* provider, GList* files)
{
	(void)provider;
	if (files == NULL || files->next != NULL)
		return NULL;
	GFile* location = caja_file_info_get_location(files->data);
	GtkWidget* page = typeclip_type_page_new(location);
	g_object_unref(location);
	return g_list_append(
	    NULL, caja_property_page_new("typeclip::type",
	                                 gtk_label_new(TYPECLIP_PAGE_LABEL), page));
}

static void column_provider_init(CajaColumnProviderIface* iface)
{
	iface->get_columns = get_columns;
}

static void info_provider_init(CajaInfoProviderIface* iface)
{
	iface->update_file_info = update_file_info;
	iface->cancel_update = cancel_update;
}

static void page_provider_init(CajaPropertyPageProviderIface* iface)
{
	iface->get_pages = get_pages;
}

G_MODULE_EXPORT void caja_module_initialize(GTypeModule* module)
{
	static const GTypeInfo info = {
	    sizeof(TypeclipCajaClass), NULL, NULL, NULL, NULL, NULL,
	    sizeof(TypeclipCaja),      0,    NULL, NULL};
	typeclip_caja_type = g_type_module_register_type(module, G_TYPE_OBJECT,
	                                                 "TypeclipCaja", &info, 0);
	const GInterfaceInfo columns = {
	    (GInterfaceInitFunc)(void (*)(void))column_provider_init, NULL, NULL};
	const GInterfaceInfo infos = {
	    (GInterfaceInitFunc)(void (*)(void))info_provider_init, NULL, NULL};
	const GInterfaceInfo pages = {
	    (GInterfaceInitFunc)(void (*)(void))page_provider_init, NULL, NULL};
	g_type_module_add_interface(module, typeclip_caja_type,
	                            CAJA_TYPE_COLUMN_PROVIDER, &columns);
	g_type_module_add_interface(module, typeclip_caja_type,
	                            CAJA_TYPE_INFO_PROVIDER, &infos);
	g_type_module_add_interface(module, typeclip_caja_type,
	                            CAJA_TYPE_PROPERTY_PAGE_PROVIDER, &pages);
}

G_MODULE_EXPORT void caja_module_shutdown(void) {}

G_MODULE_EXPORT void caja_module_list_types(const GType** types, int* count)
{
	*types = &typeclip_caja_type;
	*count = 1;
}
