#include "folder_names.h"

#include <FindDirectory.h>
#include <Path.h>

#include "addon_folder.h"
#include "visible_text.h"

std::string folder_text(const std::string& platformPath)
{
	std::string host = host_path(platformPath.c_str());
	if (host == platformPath)
		return visible_text(platformPath);
	return visible_text(platformPath) + " (" + visible_text(host) + ")";
}

std::string clipboard_folder_text()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false) != B_OK ||
	    path.Append("typeclip/clipboard") != B_OK)
		return "the clipboard folder";
	return folder_text(path.Path());
}
