#include "thunar_actions.h"

#include <string.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>

namespace
{

// What the parse keeps while it runs.
struct parse_state {
	const std::string* text;
	const char* idPrefix;
	thunar_layout* layout;
	int depth = 0;
	bool rootIsActions = false;
	bool inId = false; // inside <unique-id> of an action of the list
	std::string id;
	size_t actionStart = 0;
};

parse_state* state_of(void* context)
{
	return (parse_state*)((xmlParserCtxtPtr)context)->_private;
}

size_t position(void* context)
{
	long consumed = xmlByteConsumed((xmlParserCtxtPtr)context);
	return consumed < 0 ? 0 : (size_t)consumed;
}

// The '<' of the tag that ends at or before at (a '<' stands in no
// attribute value).
size_t tag_start(const std::string& text, size_t at)
{
	size_t start = text.rfind('<', at == 0 ? 0 : at - 1);
	return start == std::string::npos ? 0 : start;
}

void start_element(void* context, const xmlChar* name, const xmlChar*,
                   const xmlChar*, int, const xmlChar**, int, int,
                   const xmlChar**)
{
	parse_state* state = state_of(context);
	// Called with the tag's '>' (or "/>") still ahead.
	size_t at = position(context);
	state->depth++;
	const char* local = (const char*)name;
	if (state->depth == 1) {
		state->rootIsActions = strcmp(local, "actions") == 0;
		state->layout->rootStart = tag_start(*state->text, at + 1);
	} else if (state->depth == 2 && strcmp(local, "action") == 0) {
		state->actionStart = tag_start(*state->text, at + 1);
		state->id.clear();
	} else if (state->depth == 3 && strcmp(local, "unique-id") == 0) {
		state->inId = true;
	}
}

void end_element(void* context, const xmlChar* name, const xmlChar*,
                 const xmlChar*)
{
	parse_state* state = state_of(context);
	// Called with the end tag (or "/>") behind.
	size_t at = position(context);
	const std::string& text = *state->text;
	const char* local = (const char*)name;
	if (state->depth == 1) {
		size_t start = tag_start(text, at);
		state->layout->emptyRoot = text.compare(start, 2, "</") != 0;
		state->layout->insertAt = start;
		state->layout->rootEnd = at;
	} else if (state->depth == 2 && strcmp(local, "action") == 0) {
		size_t prefix = strlen(state->idPrefix);
		if (state->id.compare(0, prefix, state->idPrefix) == 0 &&
		    state->id.size() > prefix) {
			size_t end = at < text.size() && text[at] == '\n' ? at + 1 : at;
			state->layout->ours.push_back(
			    {state->id.substr(prefix), state->actionStart, end});
		} else {
			state->layout->othersThere = true;
		}
	} else if (state->depth == 3) {
		state->inId = false;
	}
	state->depth--;
}

void characters(void* context, const xmlChar* text, int length)
{
	parse_state* state = state_of(context);
	if (state->inId)
		state->id.append((const char*)text, (size_t)length);
}

// Errors are read from the context at the end, not printed.
void quiet(void*, xmlError*) {}

} // namespace

bool is_utf8_text(const std::string& text)
{
	return text.find('\0') == std::string::npos &&
	       xmlCheckUTF8((const xmlChar*)text.c_str()) != 0;
}

bool read_thunar_layout(const std::string& text, const char* idPrefix,
                        thunar_layout* layout, std::string* why)
{
	*layout = thunar_layout();
	if (!is_utf8_text(text)) {
		*why = "not UTF-8 text, which Thunar needs; left as it is";
		return false;
	}
	xmlParserCtxtPtr context =
	    xmlCreateMemoryParserCtxt(text.data(), (int)text.size());
	if (context == NULL) {
		*why = "cannot be read as XML (out of memory)";
		return false;
	}
	// The default handlers, but the elements and their text are ours: no
	// tree is built, no network or external file is read.
	xmlSAXHandler handler;
	memset(&handler, 0, sizeof handler);
	xmlSAXVersion(&handler, 2);
	handler.startElementNs = start_element;
	handler.endElementNs = end_element;
	handler.characters = characters;
	handler.cdataBlock = characters;
	handler.startElement = NULL;
	handler.endElement = NULL;
	handler.serror = quiet;
	handler.error = NULL;
	handler.warning = NULL;
	*context->sax = handler;
	xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOCDATA);
	parse_state state;
	state.text = &text;
	state.idPrefix = idPrefix;
	state.layout = layout;
	context->_private = &state;

	xmlParseDocument(context);
	bool ok = context->wellFormed != 0;
	if (!ok) {
		const xmlError* error = xmlCtxtGetLastError(context);
		std::string message =
		    error != NULL && error->message != NULL ? error->message : "";
		while (!message.empty() && message.back() == '\n')
			message.pop_back();
		*why = "not well-formed XML: " + message +
		       (error != NULL ? " (line " + std::to_string(error->line) + ")"
		                      : "") +
		       "; left as it is";
	} else if (!state.rootIsActions) {
		ok = false;
		*why = "holds no <actions> list; left as it is";
	}
	if (context->myDoc != NULL)
		xmlFreeDoc(context->myDoc);
	xmlFreeParserCtxt(context);
	return ok;
}
