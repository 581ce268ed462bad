// BDirectory: an open folder.
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Node.h>

class BEntry;
class BPath;
struct entry_ref;

namespace BPrivate
{
class EntryFolder;
}

class BDirectory : public BNode
{
public:
	BDirectory();
	BDirectory(const entry_ref* ref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	BDirectory(const BDirectory& dir);
	virtual ~BDirectory();

	// Set the object to the folder named, following links. B_OK;
	// B_BAD_VALUE for NULL; B_ENTRY_NOT_FOUND; B_NOT_A_DIRECTORY when the
	// entry is no folder; B_PERMISSION_DENIED; or the failing call's status.
	// A "/boot/..." path names a folder of the boot volume.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	// The entry path relative to dir (or absolute).
	status_t SetTo(const BDirectory* dir, const char* path);

	// Set entry to the folder itself. B_OK or B_NO_INIT.
	status_t GetEntry(BEntry* entry) const;

	// Create the folder path (relative to this folder) and, when dir is not
	// NULL, set dir to it. B_OK; B_FILE_EXISTS when the name is taken (dir is
	// left unchanged); B_NO_INIT; B_BAD_VALUE; or the failing call's status.
	status_t CreateDirectory(const char* path, BDirectory* dir);

	// True when path (relative to this folder, or absolute) exists.
	bool Contains(const char* path) const;

	// The entries of the folder one by one, without "." and "..". B_OK, or
	// B_ENTRY_NOT_FOUND after the last one.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	int32 CountEntries();

	BDirectory& operator=(const BDirectory& dir);

private:
	friend class BEntry;
	friend class BPrivate::EntryRefAccess;

	status_t _OpenFolder(int folder, const char* name);
	void _ForgetFolder();
	status_t _ReadName(const char** name);

	void* fDirStream; // DIR* for the entry listing, or NULL
	// The folder as refs into it see it, made on first use, or NULL.
	mutable BPrivate::EntryFolder* fFolder;
};

// Create the folder path and every missing parent, with mode.
status_t create_directory(const char* path, mode_t mode);

#endif // _DIRECTORY_H
