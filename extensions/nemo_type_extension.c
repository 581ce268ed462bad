/* Nemo: a "Type" column in the list view and a "Type" properties page,
 * both showing the file's type as the typeclip tools keep it. */
#include <libnemo-extension/nemo-column-provider.h>
#include <libnemo-extension/nemo-extension-types.h>
#include <libnemo-extension/nemo-info-provider.h>
#include <libnemo-extension/nemo-menu-provider.h>
#include <libnemo-extension/nemo-property-page-provider.h>

#define FM(name) nemo_##name
#define FM_TYPE(name) Nemo##name
#define FM_CONST(name) NEMO_##name
#define FM_TYPE_NAME "TypeclipNemo"
#define FM_NAME "nemo"
#include "column_and_page.h"
