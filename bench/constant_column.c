/* The floor of an extension column, for bench/type_column: the typeclip
 * column with one fixed text in every cell, answered at once from the info
 * provider, reading nothing. What a file manager spends on it is what any
 * extension column costs it, whatever the extension does for a cell. Built
 * for one file manager at a time: BENCH_CAJA, BENCH_NEMO or
 * BENCH_NAUTILUS. */
#if defined(BENCH_NAUTILUS)
#include <nautilus-extension.h>
#define FM(name) nautilus_##name
#define FM_TYPE(name) Nautilus##name
#define FM_CONST(name) NAUTILUS_##name
#define FM_IFACE(name) Nautilus##name##Interface
#elif defined(BENCH_NEMO)
#include <libnemo-extension/nemo-column-provider.h>
#include <libnemo-extension/nemo-extension-types.h>
#include <libnemo-extension/nemo-info-provider.h>
#define FM(name) nemo_##name
#define FM_TYPE(name) Nemo##name
#define FM_CONST(name) NEMO_##name
#define FM_IFACE(name) Nemo##name##Iface
#else
#include <libcaja-extension/caja-column-provider.h>
#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-info-provider.h>
#define FM(name) caja_##name
#define FM_TYPE(name) Caja##name
#define FM_CONST(name) CAJA_##name
#define FM_IFACE(name) Caja##name##Iface
#endif

/* The column's name, the extension's own, so that the same settings show
 * it; a text as long as a usual type. */
#define ATTRIBUTE "typeclip_type"
#define CELL "image/png"

/* Formatted by hand: clang-format takes FM(name)(...) for a cast. */
// clang-format off
typedef struct {
	GObject parent;
} BenchColumn;
typedef struct {
	GObjectClass parent;
} BenchColumnClass;

static GType bench_column_type = 0;

static GList* get_columns(FM_TYPE(ColumnProvider)* provider)
{
	(void)provider;
	return g_list_append(NULL, FM(column_new)(ATTRIBUTE, ATTRIBUTE,
	                                          "MIME type (typeclip)",
	                                          "A fixed text"));
}

static FM_TYPE(OperationResult)
update_file_info(FM_TYPE(InfoProvider)* provider, FM_TYPE(FileInfo)* file,
                 GClosure* complete, FM_TYPE(OperationHandle)** handle)
{
	(void)provider;
	(void)complete;
	*handle = NULL;
	FM(file_info_add_string_attribute)(file, ATTRIBUTE, CELL);
	return FM_CONST(OPERATION_COMPLETE);
}

static void cancel_update(FM_TYPE(InfoProvider)* provider,
                          FM_TYPE(OperationHandle)* handle)
{
	(void)provider;
	(void)handle;
}

static void column_provider_init(FM_IFACE(ColumnProvider)* iface)
{
	iface->get_columns = get_columns;
}

static void info_provider_init(FM_IFACE(InfoProvider)* iface)
{
	iface->update_file_info = update_file_info;
	iface->cancel_update = cancel_update;
}

G_MODULE_EXPORT void FM(module_initialize)(GTypeModule* module)
{
	static const GTypeInfo info = {
	    sizeof(BenchColumnClass), NULL, NULL, NULL, NULL, NULL,
	    sizeof(BenchColumn),      0,    NULL, NULL};
	bench_column_type = g_type_module_register_type(
	    module, G_TYPE_OBJECT, "TypeclipBenchColumn", &info, 0);
	const GInterfaceInfo columns = {
	    (GInterfaceInitFunc)(void (*)(void))column_provider_init, NULL, NULL};
	const GInterfaceInfo infos = {
	    (GInterfaceInitFunc)(void (*)(void))info_provider_init, NULL, NULL};
	g_type_module_add_interface(module, bench_column_type,
	                            FM_CONST(TYPE_COLUMN_PROVIDER), &columns);
	g_type_module_add_interface(module, bench_column_type,
	                            FM_CONST(TYPE_INFO_PROVIDER), &infos);
}

G_MODULE_EXPORT void FM(module_shutdown)(void)
{
}

G_MODULE_EXPORT void FM(module_list_types)(const GType** types, int* count)
{
	*types = &bench_column_type;
	*count = 1;
}
// clang-format on
