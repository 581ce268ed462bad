/* Untrusted text (a file's type, a name, a reason that holds one) made safe
 * to show on one line of a terminal, a notification or a file manager's
 * column. The one rule, in plain C, for the host and the extensions alike:
 * both build this file, and neither links the other. */
#ifndef TYPECLIP_VISIBLE_TEXT_H
#define TYPECLIP_VISIBLE_TEXT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most bytes typeclip_visible_text writes for size bytes, its NUL
 * included: each byte may become \xHH. */
#define TYPECLIP_VISIBLE_TEXT_SIZE(size) ((size)*4 + 1)

/* Write bytes into shown, which holds TYPECLIP_VISIBLE_TEXT_SIZE(size)
 * bytes, and return the length written (a NUL follows). Written out, so
 * that the result is valid UTF-8 that reads back unambiguously:
 * - a backslash doubled, a line feed and a tab as \n and \t;
 * - the other C0 controls, DEL and every byte that is no part of a valid
 *   UTF-8 character (a stray 0x9b, which a terminal may take as CSI,
 *   Latin-1 text, an overlong or cut sequence) as \xHH;
 * - the C1 controls (U+0080-U+009F), the bidirectional marks, embeddings,
 *   overrides and isolates (U+061C, U+200E-U+200F, U+202A-U+202E,
 *   U+2066-U+2069) and the line and paragraph separators (U+2028-U+2029)
 *   as \uHHHH.
 * Everything else stays as it is. */
size_t typeclip_visible_text(const char* bytes, size_t size, char* shown);

#ifdef __cplusplus
}
#endif

#endif
