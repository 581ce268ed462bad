// BDirectory: a folder.
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Node.h>

class BEntry;
class BSymLink;
struct entry_ref;

class BDirectory : public BNode
{
public:
	BDirectory();
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	BDirectory(const BDirectory& dir);
	virtual ~BDirectory();

	// Set the object to the folder named, following links. The object
	// holds that folder open: every later call (a listing, a folder made
	// or set in it, a move into it) reaches it wherever it then moves,
	// never another one put at its path. B_OK; B_BAD_VALUE for NULL;
	// B_ENTRY_NOT_FOUND; B_NOT_A_DIRECTORY when the entry is no folder;
	// B_PERMISSION_DENIED; or the failing call's status. A "/boot/..."
	// path names a folder of the boot volume.
	status_t SetTo(const char* path);
	// The entry path relative to dir (or absolute).
	status_t SetTo(const BDirectory* dir, const char* path);

	// Create the folder path (relative to this folder), with mode 0755
	// whatever the umask, and, when dir is not NULL, set dir to it. B_OK;
	// B_FILE_EXISTS when the name is taken (dir is left unchanged);
	// B_NO_INIT; B_BAD_VALUE; or the failing call's status.
	status_t CreateDirectory(const char* path, BDirectory* dir);

	// Create the symbolic link path (relative to this folder) that leads
	// to linkToPath, kept as given; link is not used and may be NULL.
	// B_OK; B_FILE_EXISTS when the name is taken; B_NO_INIT; B_BAD_VALUE;
	// or the failing call's status.
	status_t CreateSymLink(const char* path, const char* linkToPath,
	                       BSymLink* link);

	// The entries of the folder one by one, without "." and "..". B_OK,
	// B_ENTRY_NOT_FOUND after the last one, or the failing call's status.
	status_t GetNextRef(entry_ref* ref);

	BDirectory& operator=(const BDirectory& dir);

private:
	status_t _SetFolder(int at, const char* path);
	status_t _OpenListing();
	void _CloseListing();

	// The listing of GetNextRef, the entry of the folder it lists (a node
	// reset through BNode::SetTo starts a listing of its new folder), and
	// that folder's numbers for the refs it gives.
	void* fListing; // DIR*, or NULL
	BPrivate::pinned_entry* fListed;
	dev_t fDevice;
	ino_t fInode;
};

#endif // _DIRECTORY_H
