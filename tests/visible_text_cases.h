// How untrusted text is shown: the one table that the host (its clipboard
// dump, its attribute names, its lines on standard error) and the file
// managers' extensions (the Type column and page) are both held to.
#ifndef TYPECLIP_TESTS_VISIBLE_TEXT_CASES_H
#define TYPECLIP_TESTS_VISIBLE_TEXT_CASES_H

#include <string>
#include <vector>

struct visible_text_case {
	std::string text;
	std::string shown;
};

// Every character a terminal would obey, that turns the line around or
// breaks it, and every byte that is not UTF-8, written out; other text
// stays as it is. No case holds a NUL, so that each fits a name too.
inline const std::vector<visible_text_case>& visible_text_cases()
{
	static const std::vector<visible_text_case> cases{
	    {"a\x1b[31mb\x07", "a\\x1b[31mb\\x07"},     // C0
	    {"\x1b]2;owned\x07", "\\x1b]2;owned\\x07"}, // OSC
	    {"x\x7f", "x\\x7f"},                        // DEL
	    {"\\ \n \t \r", "\\\\ \\n \\t \\x0d"},      // backslash, breaks
	    {"\xc2\x9b[2J", "\\u009b[2J"},              // C1 in UTF-8: CSI
	    {"\xc2\x80 \xc2\x9f", "\\u0080 \\u009f"},   // the C1 bounds
	    {"\x9b[2J \x80", "\\x9b[2J \\x80"},         // C1 as single bytes
	    {"txt\xe2\x80\xae.exe", "txt\\u202e.exe"},  // right-to-left override
	    {"\xe2\x80\xaa \xe2\x80\xac \xe2\x80\xad",  // embeddings, pop
	     "\\u202a \\u202c \\u202d"},
	    {"\xe2\x81\xa6 \xe2\x81\xa9", "\\u2066 \\u2069"}, // isolates
	    {"\xd8\x9c \xe2\x80\x8e \xe2\x80\x8f",            // ALM, LRM, RLM
	     "\\u061c \\u200e \\u200f"},
	    {"a\xe2\x80\xa8"
	     "b\xe2\x80\xa9",
	     "a\\u2028b\\u2029"},                               // separators
	    {"\xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa5 \xd8\x9b", // neighbours
	     "\xe2\x80\x8d \xe2\x80\xaf \xe2\x81\xa5 \xd8\x9b"},
	    {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa7", // é, €, a penguin
	     "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa7"},
	    {"caf\xe9", "caf\\xe9"},                         // Latin-1
	    {"\xff\xfe text/\xc2", "\\xff\\xfe text/\\xc2"}, // not UTF-8, cut short
	    {"\xe0\x82\x9b", "\\xe0\\x82\\x9b"},             // an overlong CSI
	    {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate
	    {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},    // beyond U+10FFFF
	};
	return cases;
}

#endif
