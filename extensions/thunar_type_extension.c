/* Thunar: a Type page in the file properties dialog showing the file's
 * type as the typeclip tools keep it, and the typeclip entries of the
 * context and File menus. Thunar has no extension columns. */
#include <thunarx/thunarx.h>

#include "type_menu.h"
#include "type_page.h"

/* Registers one GObject type with Thunar's plugin and gives it two interfaces, one for property
   pages and one for menus. get_pages wraps the widget from typeclip_type_page_new, which fills
   itself in later, while get_file_menu_items passes the selection and two adapters to
   typeclip_menu_items. The type id is the only shared state: thunar_extension_initialize sets it
   and thunar_extension_list_types reports it. */
typedef struct {
	GObject parent;
} TypeclipThunar;
typedef struct {
	GObjectClass parent;
} TypeclipThunarClass;

static GType typeclip_thunar_type = 0;

static GList* get_pages(ThunarxPropertyPageProvider* provider, GList* files)
{
	(void)provider;
	/* The page shows a single file's type, so an empty selection or one of two or more files gets
	   no page. */
	if (files == NULL || files->next != NULL)
		return NULL;
	GFile* location = thunarx_file_info_get_location(files->data);
	GtkWidget* page = thunarx_property_page_new(TYPECLIP_PAGE_LABEL);
	gtk_container_add(GTK_CONTAINER(page), typeclip_type_page_new(location));
	/* Only the outer page needs showing here, as typeclip_type_page_new has already shown its grid
	   and labels. */
	gtk_widget_show(page);
	/* The pending read keeps its own copy of the path, so the location can go now. */
	g_object_unref(location);
	return g_list_append(NULL, page);
}

static GObject* new_menu_item(const char* name, const char* label,
                              const char* tooltip, const char* icon)
{
	return G_OBJECT(thunarx_menu_item_new(name, label, tooltip, icon));
}

static GFile* location_of(gpointer file)
{
	return thunarx_file_info_get_location(file);
}

static GList* get_file_menu_items(ThunarxMenuProvider* provider,
                                  GtkWidget* window, GList* files)
{
	(void)provider;
	(void)window;
	return typeclip_menu_items("thunar", files, location_of, new_menu_item);
}

static void menu_provider_init(ThunarxMenuProviderIface* iface)
{
	iface->get_file_menu_items = get_file_menu_items;
}

static void page_provider_init(ThunarxPropertyPageProviderIface* iface)
{
	iface->get_pages = get_pages;
}

G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin* plugin)
{
	/* A non-NULL result is a message that the running thunarx does not suit the headers built
	   against. Returning here leaves the type id 0, and thunar_extension_list_types then reports a
	   count of 0. */
	if (thunarx_check_version(THUNARX_MAJOR_VERSION, THUNARX_MINOR_VERSION,
	                          THUNARX_MICRO_VERSION) != NULL)
		return;
	static const GTypeInfo info = {
	    sizeof(TypeclipThunarClass), NULL, NULL, NULL, NULL, NULL,
	    sizeof(TypeclipThunar),      0,    NULL, NULL};
	typeclip_thunar_type = thunarx_provider_plugin_register_type(
	    plugin, G_TYPE_OBJECT, "TypeclipThunar", &info, 0);
	const GInterfaceInfo pages = {
	    (GInterfaceInitFunc)(void (*)(void))page_provider_init, NULL, NULL};
	thunarx_provider_plugin_add_interface(plugin, typeclip_thunar_type,
	                                      THUNARX_TYPE_PROPERTY_PAGE_PROVIDER,
	                                      &pages);
	const GInterfaceInfo menus = {
	    (GInterfaceInitFunc)(void (*)(void))menu_provider_init, NULL, NULL};
	thunarx_provider_plugin_add_interface(plugin, typeclip_thunar_type,
	                                      THUNARX_TYPE_MENU_PROVIDER, &menus);
}

G_MODULE_EXPORT void thunar_extension_shutdown(void) {}

G_MODULE_EXPORT void thunar_extension_list_types(const GType** types,
                                                 gint* count)
{
	*types = &typeclip_thunar_type;
	*count = typeclip_thunar_type != 0 ? 1 : 0;
}
