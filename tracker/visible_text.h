// Text from outside (a type, a file name) made safe for one line of a
// terminal.
#ifndef TRACKER_VISIBLE_TEXT_H
#define TRACKER_VISIBLE_TEXT_H

#include <string>

// text with each control character (a line feed, a tab, an escape that
// would start a terminal sequence, DEL) written as \n, \t or \xHH, and
// each backslash doubled, so that the result reads back unambiguously.
std::string visible_text(const std::string& text);

#endif
