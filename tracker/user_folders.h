// The folders of the caller's own where tracker integrate writes its
// entries, reached the way the clipboard store is: one component at a
// time, no link followed, each one the caller's (or root's) and writable
// by nobody else, then held open while it is used.
#ifndef TRACKER_USER_FOLDERS_H
#define TRACKER_USER_FOLDERS_H

#include <string>

// The caller's home folder (HOME), when it is theirs. False with *why
// when it is missing or belongs to another user (as with sudo -E).
bool own_home(std::string* home, std::string* why);

// A folder reached and held open. Its files are named through reach (a
// path of the open folder itself, /proc/self/fd/N), so that nothing can
// swap a folder on the way between the check and the use; shown is its
// path for messages.
class reached_folder
{
public:
	reached_folder() = default;
	reached_folder(const reached_folder&) = delete;
	reached_folder& operator=(const reached_folder&) = delete;
	~reached_folder();

	// Reach base + "/" + relative (relative may be empty). Below home the
	// walk starts at home; elsewhere (a setting of the caller's, a link's
	// target) at base itself. With make, missing folders are made 0755
	// (base itself too, outside home). True when reached; false with
	// *missing when it is not there and not to be made, else with *why
	// naming the folder refused and the reason.
	bool Reach(const std::string& home, const std::string& base,
	           const std::string& relative, bool make, bool* missing,
	           std::string* why);

	const std::string& shown() const
	{
		return fShown;
	}
	// The path through which the file name of this folder is reached.
	std::string file(const std::string& name) const
	{
		return fReach + "/" + name;
	}
	const std::string& reach() const
	{
		return fReach;
	}

private:
	int fFolder = -1;
	std::string fShown;
	std::string fReach;
};

#endif
