// The copy and the cut: the type of the first selected entry onto the
// clipboard as the clipboard type record.
#ifndef TYPECLIP_CAPTURE_TYPE_H
#define TYPECLIP_CAPTURE_TYPE_H

#include <Entry.h>
#include <Message.h>
#include <SupportDefs.h>

// Where the copy and the cut differ.
struct capture_variant {
	const char* banner;    // first line of the trace
	const char* read_done; // the line after a successful read
	// Run with the selection once the record is committed; NULL for none.
	status_t (*after_commit)(BMessage* msg);
};

// Read the type of the first entry of msg's "refs" (of directory when there
// is none) and replace the clipboard's content by the record that carries
// it, tracing each step. after_commit runs only when the commit succeeded,
// so that nothing is taken away unless the type is on the clipboard.
void capture_type(entry_ref directory, BMessage* msg,
                  const capture_variant& variant);

#endif
