/* Nemo: a "Type" column in the list view and a "Type" properties page,
 * both showing the file's type as the typeclip tools keep it. */
#include <libnemo-extension/nemo-column-provider.h>
#include <libnemo-extension/nemo-extension-types.h>
#include <libnemo-extension/nemo-info-provider.h>
#include <libnemo-extension/nemo-property-page-provider.h>

#include "type_page.h"
#include "type_update.h"

typedef struct {
	GObject parent;
} TypeclipNemo;
typedef struct {
	GObjectClass parent;
} TypeclipNemoClass;

static GType typeclip_nemo_type = 0;

static GList* get_columns(NemoColumnProvider* provider)
{
	(void)provider;
	return g_list_append(
	    NULL, nemo_column_new("typeclip_type", TYPECLIP_TYPE_ATTRIBUTE,
	                          TYPECLIP_TYPE_LABEL, TYPECLIP_TYPE_DESCRIPTION));
}

static void show_type(GObject* provider, GObject* file, typeclip_update* update,
                      GClosure* complete, const char* type)
{
	nemo_file_info_add_string_attribute(NEMO_FILE_INFO(file),
	                                    TYPECLIP_TYPE_ATTRIBUTE, type);
	nemo_info_provider_update_complete_invoke(
	    complete, NEMO_INFO_PROVIDER(provider), (NemoOperationHandle*)update,
	    NEMO_OPERATION_COMPLETE);
}

static NemoOperationResult update_file_info(NemoInfoProvider* provider,
                                            NemoFileInfo* file,
                                            GClosure* complete,
                                            NemoOperationHandle** handle)
{
	GFile* location = nemo_file_info_get_location(file);
	*handle = (NemoOperationHandle*)typeclip_update_start(
	    G_OBJECT(provider), G_OBJECT(file), location, complete, show_type);
	g_object_unref(location);
	return NEMO_OPERATION_IN_PROGRESS;
}

static void cancel_update(NemoInfoProvider* provider,
                          NemoOperationHandle* handle)
{
	(void)provider;
	typeclip_update_cancel((typeclip_update*)handle);
}

static GList* get_pages(NemoPropertyPageProvider* provider, GList* files)
{
	(void)provider;
	if (files == NULL || files->next != NULL)
		return NULL;
	GFile* location = nemo_file_info_get_location(files->data);
	GtkWidget* page = typeclip_type_page_new(location);
	g_object_unref(location);
	return g_list_append(
	    NULL, nemo_property_page_new("typeclip::type",
	                                 gtk_label_new(TYPECLIP_PAGE_LABEL), page));
}

static void column_provider_init(NemoColumnProviderIface* iface)
{
	iface->get_columns = get_columns;
}

static void info_provider_init(NemoInfoProviderIface* iface)
{
	iface->update_file_info = update_file_info;
	iface->cancel_update = cancel_update;
}

static void page_provider_init(NemoPropertyPageProviderIface* iface)
{
	iface->get_pages = get_pages;
}

G_MODULE_EXPORT void nemo_module_initialize(GTypeModule* module)
{
	static const GTypeInfo info = {
	    sizeof(TypeclipNemoClass), NULL, NULL, NULL, NULL, NULL,
	    sizeof(TypeclipNemo),      0,    NULL, NULL};
	typeclip_nemo_type = g_type_module_register_type(module, G_TYPE_OBJECT,
	                                                 "TypeclipNemo", &info, 0);
	const GInterfaceInfo columns = {
	    (GInterfaceInitFunc)(void (*)(void))column_provider_init, NULL, NULL};
	const GInterfaceInfo infos = {
	    (GInterfaceInitFunc)(void (*)(void))info_provider_init, NULL, NULL};
	const GInterfaceInfo pages = {
	    (GInterfaceInitFunc)(void (*)(void))page_provider_init, NULL, NULL};
	g_type_module_add_interface(module, typeclip_nemo_type,
	                            NEMO_TYPE_COLUMN_PROVIDER, &columns);
	g_type_module_add_interface(module, typeclip_nemo_type,
	                            NEMO_TYPE_INFO_PROVIDER, &infos);
	g_type_module_add_interface(module, typeclip_nemo_type,
	                            NEMO_TYPE_PROPERTY_PAGE_PROVIDER, &pages);
}

G_MODULE_EXPORT void nemo_module_shutdown(void) {}

G_MODULE_EXPORT void nemo_module_list_types(const GType** types, int* count)
{
	*types = &typeclip_nemo_type;
	*count = 1;
}
