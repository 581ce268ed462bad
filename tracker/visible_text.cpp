#include "visible_text.h"

#include <stdio.h>

std::string visible_text(const std::string& text)
{
	std::string shown;
	for (unsigned char c : text) {
		if (c == '\\') {
			shown += "\\\\";
		} else if (c == '\n') {
			shown += "\\n";
		} else if (c == '\t') {
			shown += "\\t";
		} else if (c < 0x20 || c == 0x7f) {
			char code[5];
			snprintf(code, sizeof code, "\\x%02x", c);
			shown += code;
		} else {
			shown += (char)c;
		}
	}
	return shown;
}
