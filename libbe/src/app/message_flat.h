// The R5 flattened message layout ('FOB1'): writing it and reading it back.
// Owned by the app kit's message module; the clipboard store and the
// resource tool reach it only through BMessage::Flatten and Unflatten.
#ifndef LIBBE_MESSAGE_FLAT_H
#define LIBBE_MESSAGE_FLAT_H

#include <string>

#include <SupportDefs.h>

namespace BPrivate
{

class MessageBody;

// Write what and body little-endian in the compact R5 layout into out.
// B_REF_TYPE values are written as the entry's absolute host path text
// with its NUL (an empty ref as the empty text): refs only ever leave a
// process as text in this layer. B_OK; B_NO_MEMORY; B_BAD_VALUE when the
// message is too large for the layout; or the status of finding a ref's
// path.
status_t flatten_message(uint32 what, const MessageBody& body,
                         std::string* out);

// Read a little-endian message, with or without compact fields, from the
// size bytes at buffer. Every length and count is checked against
// the bytes that remain. B_OK and the results; B_BAD_DATA, with what and
// body untouched, for anything that does not parse; B_NO_MEMORY.
status_t unflatten_message(const char* buffer, size_t size, uint32* what,
                           MessageBody* body);

} // namespace BPrivate

#endif
