// The settings of the layer, all read here and by one rule: each is read
// from the environment when it is used (the layer keeps no copy, so a
// process that changes one sees the change), and an empty value counts as
// unset.
#ifndef LIBBE_SETTINGS_H
#define LIBBE_SETTINGS_H

#include <string>

#include <SupportDefs.h>

#include "tool_support.h"

namespace BPrivate
{

// setting (the one way to read one), home_folder, xdg_data_home and
// xdg_config_home are declared in tool_support.h.

// The host folder that stands for "/boot", as configured (not yet made or
// resolved): BE_BOOT_VOLUME, else XDG_DATA_HOME/typeclip/boot. B_OK; or
// B_BAD_VALUE when BE_BOOT_VOLUME is not an absolute path, which would name
// a new volume in each current folder.
status_t boot_volume_setting(std::string* folder);

// Whether a type that is a text lives in "user.mime_type" (see the storage
// kit's file_type): unless BE_MIME_TYPE_XATTR is "0", or, when it is unset,
// its older name BE_MIME_TYPE_MIRROR.
bool mime_type_xattr_enabled();

// Whether the history of the changes of type is kept: unless
// BE_TYPE_HISTORY is "0".
bool type_history_setting();
// The history's bounds: BE_TYPE_HISTORY_SIZE bytes (a number, with K, M or
// G for KiB, MiB, GiB; 64 MiB when unset or no such number) and
// BE_TYPE_HISTORY_DAYS days (30 likewise).
uint64 type_history_size_limit();
long type_history_days();

// How long a clipboard lock waits for another process that holds it, in
// milliseconds: BE_CLIPBOARD_WAIT seconds (a decimal number, at most an
// hour), 5 when it is unset or no such number.
long clipboard_wait_ms();

// The answer BE_ALERT_CHOICE gives every alert: false when it is unset;
// else true and its number, or -1 (no button) when it is no number. Unlike
// the others this setting counts when empty: any value means "never ask".
bool alert_choice(int32* choice);

} // namespace BPrivate

#endif
