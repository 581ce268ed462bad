// Thunar's custom actions file, uca.xml, read with pugixml: where each
// action of ours stands, byte for byte, so that the rest of the user's
// file is kept exactly as it is.
#ifndef TRACKER_THUNAR_ACTIONS_H
#define TRACKER_THUNAR_ACTIONS_H

#include <stddef.h>

#include <string>
#include <vector>

struct thunar_layout {
	// Where new actions go: just before the end tag of <actions>.
	size_t insertAt = 0;
	// <actions/>, which has no end tag: the tag's bytes, to be replaced.
	bool emptyRoot = false;
	size_t rootStart = 0, rootEnd = 0;
	// The <action> elements that carry the mark: their <unique-id> (after
	// idPrefix, when it starts with it) and their bytes (with the line
	// feed after them).
	struct block {
		std::string id;
		size_t start, end;
	};
	std::vector<block> ours;
	// The <unique-id> of every other <action>: the user's own.
	std::vector<std::string> otherIds;
};

// Read text as Thunar's actions file. An action is ours when a comment in
// it holds mark, or its command holds commandMark (when not empty): never
// by its id alone. True and *layout; false with *why ("not UTF-8 text,
// ...", "not well-formed XML: ... (line N)...", "holds no <actions> list")
// for a file that is left as it is.
bool read_thunar_layout(const std::string& text, const char* mark,
                        const std::string& commandMark, const char* idPrefix,
                        thunar_layout* layout, std::string* why);

// Whether text is UTF-8 throughout, without NUL bytes: what GLib's parser
// and the desktop entry files take.
bool is_utf8_text(const std::string& text);

#endif
