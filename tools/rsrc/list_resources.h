// The listing of a file's resources, one line per resource.
#ifndef TYPECLIP_LIST_RESOURCES_H
#define TYPECLIP_LIST_RESOURCES_H

#include <string>

#include "resource_file.h"

// The type code as its four characters, or 0x%08x when they are not all
// printable.
std::string type_code_text(uint32_t type);

// The value of one resource as text: strings quoted with C escapes,
// APPV as its two version records, APPF as a hexadecimal word, MSGG as the
// size and fields of the flattened message, anything else as hex bytes.
std::string resource_value_text(const resource& res, bool little);

// Append one line per resource of the file bytes to out: index, type code,
// id, name, size and value, separated by tabs. False with a reason when the
// file has no readable resource section.
bool list_resources(const std::string& file, std::string* out,
                    std::string* error);

#endif
