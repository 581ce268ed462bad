// Text from outside (a type, a file name, a reason that holds one) made
// safe for one line of a terminal. Everything the host prints that it did
// not write itself goes through here.
#ifndef TRACKER_VISIBLE_TEXT_H
#define TRACKER_VISIBLE_TEXT_H

#include <string>

// text with each character a terminal would obey or that would turn the
// line around written out, and each backslash doubled, so that the result
// reads back unambiguously: a line feed and a tab as \n and \t; the other
// C0 controls, DEL and a byte 0x80-0x9f that is no part of a UTF-8
// character as \xHH (a terminal may take 0x9b alone as CSI); the C1
// controls and the bidirectional overrides and isolates (U+202A-U+202E,
// U+2066-U+2069) in their UTF-8 form as \uHHHH. Any other byte, UTF-8 or
// not, stays as it is.
std::string visible_text(const std::string& text);

#endif
