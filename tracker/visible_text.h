// Text from outside (a type, a file name, a reason that holds one) made
// safe for one line of a terminal or a notification. Everything the host
// prints or shows that it did not write itself goes through here; only
// the tools' own trace on standard output stays byte for byte.
#ifndef TRACKER_VISIBLE_TEXT_H
#define TRACKER_VISIBLE_TEXT_H

#include <string>

// text by the one rule of extensions/visible_text.h, which the file
// managers' extensions follow too: valid UTF-8 with every control, every
// byte that is not UTF-8, the bidirectional controls and the line
// separators written out (\n, \t, \xHH, \uHHHH), each backslash doubled.
std::string visible_text(const std::string& text);

// A host path as the person gave it: relative to the current folder when
// it lies below it; visible_text of that.
std::string shown_path(const std::string& path);

#endif
