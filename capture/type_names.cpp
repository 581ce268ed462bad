/*
 * Defines both names once, so that all users share one spelling.
 */
#include "type_names.h"

const char type_attribute_name[] = "BEOS:TYPE";
const char type_record_field[] = "Tolvarin-Brasswold";
