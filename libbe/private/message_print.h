// Tool-private API of the layer (not installed): a message printed the way
// BMessage::PrintToStream prints it, for a tool that must show outside text
// safely. The app kit's message module owns the printed form.
#ifndef LIBBE_TOOL_MESSAGE_PRINT_H
#define LIBBE_TOOL_MESSAGE_PRINT_H

#include <string>

#include <Message.h>

namespace BPrivate
{

// How a text from the message (a field's name, a text value, a path) is
// shown; NULL shows it byte for byte.
typedef std::string (*shown_text)(const std::string& text);

// Print message on standard output, in the form PrintToStream documents,
// each text passed through shown.
void print_message(const BMessage& message, shown_text shown);

} // namespace BPrivate

#endif
