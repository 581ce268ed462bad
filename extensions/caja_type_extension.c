/* Caja: a "Type" column in the list view and a "Type" properties page,
 * both showing the file's type as the typeclip tools keep it. */
#include <libcaja-extension/caja-column-provider.h>
#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-info-provider.h>
#include <libcaja-extension/caja-menu-provider.h>
#include <libcaja-extension/caja-property-page-provider.h>

#define FM(name) caja_##name
#define FM_TYPE(name) Caja##name
#define FM_CONST(name) CAJA_##name
#define FM_TYPE_NAME "TypeclipCaja"
#define FM_NAME "caja"
#include "column_and_page.h"
