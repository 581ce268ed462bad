// Folders of the platform named in messages as the person finds them: the
// platform path with the host folder beside it.
#ifndef TRACKER_FOLDER_NAMES_H
#define TRACKER_FOLDER_NAMES_H

#include <string>

// "PATH (HOST)" for a platform path such as "/boot/home/config/...": the
// host folder it stands for beside it; PATH alone when both are the same.
std::string folder_text(const std::string& platformPath);

// folder_text of the folder that holds the clipboard stores.
std::string clipboard_folder_text();

#endif
