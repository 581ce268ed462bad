#include "visible_text.h"

#include <stdio.h>

/* The length of the UTF-8 character at s (of size bytes left) and its code
 * point in *code; 0 when the bytes there are not one (a stray continuation
 * byte, a sequence cut short, an overlong or surrogate form, a code point
 * beyond U+10FFFF). */
static size_t utf8_character(const unsigned char* s, size_t size,
                             unsigned* code)
{
	unsigned char lead = s[0];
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
	if (size < length)
		return 0;
	for (size_t i = 1; i < length; i++) {
		if ((s[i] & 0xc0) != 0x80)
			return 0;
		*code = (*code << 6) | (s[i] & 0x3f);
	}
	if (*code < min || *code > 0x10ffff || (*code >= 0xd800 && *code <= 0xdfff))
		return 0;
	return length;
}

/* Whether a terminal obeys the character, or it turns the text around or
 * breaks the line where it is shown. */
static int is_hidden_control(unsigned code)
{
	return (code >= 0x80 && code <= 0x9f) || code == 0x61c || code == 0x200e ||
	       code == 0x200f || (code >= 0x2028 && code <= 0x202e) ||
	       (code >= 0x2066 && code <= 0x2069);
}

size_t typeclip_visible_text(const char* bytes, size_t size, char* shown)
{
	const unsigned char* s = (const unsigned char*)bytes;
	char* out = shown;
	for (size_t at = 0; at < size;) {
		unsigned char c = s[at];
		unsigned code;
		size_t length =
		    c >= 0x80 ? utf8_character(s + at, size - at, &code) : 1;
		if (c >= 0x80 && length > 0 && is_hidden_control(code)) {
			/* Six bytes for the two or three of the character. */
			out += sprintf(out, "\\u%04x", code);
		} else if (c >= 0x80 && length > 0) {
			for (size_t i = 0; i < length; i++)
				*out++ = (char)s[at + i];
		} else if (c == '\\') {
			*out++ = '\\', *out++ = '\\';
		} else if (c == '\n') {
			*out++ = '\\', *out++ = 'n';
		} else if (c == '\t') {
			*out++ = '\\', *out++ = 't';
		} else if (c < 0x20 || c >= 0x7f) {
			out += sprintf(out, "\\x%02x", c);
		} else {
			*out++ = (char)c;
		}
		at += length > 0 ? length : 1;
	}
	*out = '\0';
	return (size_t)(out - shown);
}
