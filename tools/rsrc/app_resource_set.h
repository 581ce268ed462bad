// The five application resources of a deliverable, made from the texts its
// source keeps in the ELF section ".typeclip.rsrc".
#ifndef TYPECLIP_APP_RESOURCE_SET_H
#define TYPECLIP_APP_RESOURCE_SET_H

#include <string>
#include <vector>

#include "resource_file.h"

struct app_resource_texts;

// Size of one version_info record.
const size_t kVersionInfoSize = 340;

// The flattened empty message (what 0, no fields) in the R5 layout.
std::string empty_flat_message(bool little);

// BEOS:FILE_TYPES, BEOS:APP_SIG, BEOS:TYPE, BEOS:APP_VERSION and
// BEOS:APP_FLAGS, in that order, for the texts.
std::vector<resource> app_resources(const app_resource_texts& texts,
                                    bool little);

// Attach the application resources to the ELF file at path, made from its
// own ".typeclip.rsrc" section, replacing any resources it had. False with
// a reason.
bool attach_app_resources(const std::string& path, std::string* error);

#endif
