// BStatable: the stat-based queries that entries and nodes share.
#include <Statable.h>

// Each type query tests the mode that _GetMode takes from GetStat, and answers false when that
// fails.
BStatable::~BStatable() {}

bool BStatable::IsFile() const
{
	mode_t mode;
	return _GetMode(&mode) == B_OK && S_ISREG(mode);
}

bool BStatable::IsDirectory() const
{
	mode_t mode;
	return _GetMode(&mode) == B_OK && S_ISDIR(mode);
}

bool BStatable::IsSymLink() const
{
	mode_t mode;
	return _GetMode(&mode) == B_OK && S_ISLNK(mode);
}

status_t BStatable::_GetMode(mode_t* mode) const
{
	struct stat st;
	status_t status = GetStat(&st);
	// On failure *mode stays unwritten, so callers must check the status first.
	if (status == B_OK)
		*mode = st.st_mode;
	return status;
}
