#include "visible_text.h"

#include <stdio.h>

namespace
{

// The length of the UTF-8 character at text[at] and its code point in
// *code; 0 when the bytes there are not one (a stray continuation byte,
// a sequence cut short, an overlong or surrogate form).
size_t utf8_character(const std::string& text, size_t at, unsigned* code)
{
	unsigned char lead = text[at];
	size_t length;
	unsigned min;
	if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2, min = 0x80, *code = lead & 0x1f;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3, min = 0x800, *code = lead & 0x0f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4, min = 0x10000, *code = lead & 0x07;
	} else {
		return 0;
	}
	if (text.size() - at < length)
		return 0;
	for (size_t i = 1; i < length; i++) {
		unsigned char next = text[at + i];
		if ((next & 0xc0) != 0x80)
			return 0;
		*code = (*code << 6) | (next & 0x3f);
	}
	if (*code < min || *code > 0x10ffff || (*code >= 0xd800 && *code <= 0xdfff))
		return 0;
	return length;
}

// Whether a terminal obeys the character or it reorders the line.
bool is_hidden_control(unsigned code)
{
	return (code >= 0x80 && code <= 0x9f) ||
	       (code >= 0x202a && code <= 0x202e) ||
	       (code >= 0x2066 && code <= 0x2069);
}

} // namespace

std::string visible_text(const std::string& text)
{
	std::string shown;
	char code[16];
	for (size_t at = 0; at < text.size();) {
		unsigned char c = text[at];
		if (c >= 0x80) {
			unsigned point;
			size_t length = utf8_character(text, at, &point);
			if (length > 0 && is_hidden_control(point)) {
				snprintf(code, sizeof code, "\\u%04x", point);
				shown += code;
			} else if (length > 0) {
				shown.append(text, at, length);
			} else if (c <= 0x9f) {
				snprintf(code, sizeof code, "\\x%02x", c);
				shown += code;
			} else {
				shown += (char)c;
			}
			at += length > 0 ? length : 1;
			continue;
		}
		if (c == '\\') {
			shown += "\\\\";
		} else if (c == '\n') {
			shown += "\\n";
		} else if (c == '\t') {
			shown += "\\t";
		} else if (c < 0x20 || c == 0x7f) {
			snprintf(code, sizeof code, "\\x%02x", c);
			shown += code;
		} else {
			shown += (char)c;
		}
		at++;
	}
	return shown;
}
