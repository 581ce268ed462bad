// BPath: the absolute path text of an entry.
#ifndef _PATH_H
#define _PATH_H

#include <SupportDefs.h>

class BEntry;
struct entry_ref;

// Paths inside the boot volume read "/boot/..."; any other entry reads as
// its absolute host path. A "/boot/..." text handed in maps back.
class BPath
{
public:
	BPath();
	BPath(const BPath& path);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	~BPath();

	// B_OK when the path holds a text, B_NO_INIT when unset, or the status
	// of the last SetTo.
	status_t InitCheck() const;

	// Set the path to the entry's absolute path, where its folder is now.
	// B_OK; B_BAD_VALUE for NULL; B_NO_INIT for an entry that is not set;
	// B_ENTRY_NOT_FOUND when no path leads to its folder any more (removed,
	// or for a ref, replaced since it was seen); or the failing call's
	// status.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	// Set the path to dir joined with leaf. A relative dir is taken from the
	// current folder. With normalize "." and ".." and links are resolved,
	// which needs the entry to exist. B_OK; B_BAD_VALUE for NULL or an
	// absolute leaf; B_ENTRY_NOT_FOUND when normalizing a missing entry.
	status_t SetTo(const char* dir, const char* leaf = NULL,
	               bool normalize = false);
	void Unset();

	// Add a component (or several) at the end. B_OK; B_BAD_VALUE; B_NO_INIT.
	status_t Append(const char* path, bool normalize = false);

	// The path text, or NULL when unset.
	const char* Path() const;
	// The last component, or NULL when unset; "/" gives "".
	const char* Leaf() const;
	// The path without its last component. B_OK; B_ENTRY_NOT_FOUND for "/";
	// B_NO_INIT.
	status_t GetParent(BPath* path) const;

	BPath& operator=(const BPath& item);

private:
	status_t _SetText(const char* text);

	char* fName; // the path text, or NULL
	status_t fCStatus;
};

#endif // _PATH_H
