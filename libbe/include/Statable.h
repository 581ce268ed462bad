// BStatable: the stat-based queries that entries and nodes share.
#ifndef _STATABLE_H
#define _STATABLE_H

#include <sys/stat.h>

#include <SupportDefs.h>

class BStatable
{
public:
	virtual ~BStatable();

	// Fill st with the stat of the entry or node. B_OK, B_NO_INIT when the
	// object is not set, or the status of the failing stat.
	virtual status_t GetStat(struct stat* st) const = 0;

	// True only for a plain (regular) file.
	bool IsFile() const;
	// True only for a folder.
	bool IsDirectory() const;
	// True only for a symbolic link itself (a traversed entry never is one).
	bool IsSymLink() const;

private:
	// The file type bits (st_mode) of the entry or node. By default from
	// GetStat; an entry answers from what its SetTo saw.
	virtual status_t _GetMode(mode_t* mode) const;
};

#endif // _STATABLE_H
