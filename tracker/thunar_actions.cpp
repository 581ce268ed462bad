#include "thunar_actions.h"

#include <string.h>

#include <algorithm>

#include <pugixml.hpp>

namespace
{

// Where a node's markup starts: pugixml gives the place of a text's first
// byte, and of the name or value just after the '<...' that opens the rest.
size_t node_start(const std::string& text, const pugi::xml_node& node)
{
	ptrdiff_t offset = node.offset_debug();
	if (offset < 0)
		return text.size();
	if (node.type() == pugi::node_pcdata)
		return (size_t)offset;
	size_t start = text.rfind('<', (size_t)offset);
	return start == std::string::npos ? 0 : start;
}

// The place just after node: where what follows it starts, or, for the
// last child, the end tag of its parent (which ends at parentEnd).
size_t node_end(const std::string& text, const pugi::xml_node& node,
                size_t parentEndTag)
{
	pugi::xml_node next = node.next_sibling();
	return next ? node_start(text, next) : parentEndTag;
}

} // namespace

bool is_utf8_text(const std::string& text)
{
	const unsigned char* s = (const unsigned char*)text.data();
	size_t size = text.size();
	for (size_t i = 0; i < size;) {
		unsigned char c = s[i];
		if (c == 0)
			return false;
		if (c < 0x80) {
			i++;
			continue;
		}
		int length = c >= 0xc2 && c <= 0xdf   ? 2
		             : c >= 0xe0 && c <= 0xef ? 3
		             : c >= 0xf0 && c <= 0xf4 ? 4
		                                      : 0;
		if (length == 0 || i + length > size)
			return false;
		for (int k = 1; k < length; k++) {
			if ((s[i + k] & 0xc0) != 0x80)
				return false;
		}
		// No overlong form, no surrogate, nothing above U+10FFFF.
		if ((c == 0xe0 && s[i + 1] < 0xa0) || (c == 0xed && s[i + 1] > 0x9f) ||
		    (c == 0xf0 && s[i + 1] < 0x90) || (c == 0xf4 && s[i + 1] > 0x8f))
			return false;
		i += length;
	}
	return true;
}

namespace
{

// Whether action carries mark in a comment of its own, or (as made before
// the mark, or after Thunar rewrote the file without its comments) a
// command that holds commandMark.
bool is_marked_action(const pugi::xml_node& action, const char* mark,
                      const std::string& commandMark)
{
	for (pugi::xml_node child : action.children()) {
		if (child.type() == pugi::node_comment &&
		    strstr(child.value(), mark) != NULL)
			return true;
	}
	return !commandMark.empty() &&
	       std::string(action.child("command").text().get())
	               .find(commandMark) != std::string::npos;
}

} // namespace

bool read_thunar_layout(const std::string& text, const char* mark,
                        const std::string& commandMark, const char* idPrefix,
                        thunar_layout* layout, std::string* why)
{
	*layout = thunar_layout();
	if (!is_utf8_text(text)) {
		*why = "not UTF-8 text, which Thunar needs; left as it is";
		return false;
	}
	// Every node kept, blanks between elements too, so that each one's
	// bytes can be told from its neighbours'.
	pugi::xml_document document;
	pugi::xml_parse_result parsed = document.load_buffer(
	    text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata,
	    pugi::encoding_utf8);
	if (!parsed) {
		size_t at = std::min((size_t)std::max<ptrdiff_t>(parsed.offset, 0),
		                     text.size());
		long line = 1 + std::count(text.begin(), text.begin() + at, '\n');
		*why = std::string("not well-formed XML: ") + parsed.description() +
		       " (line " + std::to_string(line) + "); left as it is";
		return false;
	}
	pugi::xml_node root = document.document_element();
	if (!root || strcmp(root.name(), "actions") != 0) {
		*why = "holds no <actions> list; left as it is";
		return false;
	}

	// What follows the list (comments, processing instructions) starts at
	// its next node; before that stands the list's end tag, if any.
	pugi::xml_node after = root.next_sibling();
	size_t boundary = after ? node_start(text, after) : text.size();
	layout->rootStart = node_start(text, root);
	size_t endTag = text.rfind("</", boundary);
	if (!root.first_child() &&
	    (endTag == std::string::npos || endTag < layout->rootStart)) {
		// <actions/>
		layout->emptyRoot = true;
		layout->rootEnd = text.rfind('>', boundary) + 1;
		layout->insertAt = layout->rootStart;
		return true;
	}
	layout->insertAt = endTag;

	size_t prefix = strlen(idPrefix);
	for (pugi::xml_node child : root.children("action")) {
		std::string id = child.child("unique-id").text().get();
		if (!is_marked_action(child, mark, commandMark)) {
			layout->otherIds.push_back(id);
			continue;
		}
		size_t start = node_start(text, child);
		size_t end = node_end(text, child, endTag);
		// Its line feed goes with it.
		if (end < text.size() && text[end] == '\n' &&
		    child.next_sibling().type() == pugi::node_pcdata)
			end++;
		bool prefixed = id.compare(0, prefix, idPrefix) == 0;
		layout->ours.push_back({prefixed ? id.substr(prefix) : id, start, end});
	}
	return true;
}
