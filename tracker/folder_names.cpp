#include "folder_names.h"

#include "tool_support.h"
#include "visible_text.h"

std::string folder_text(const std::string& platformPath)
{
	std::string host = BPrivate::host_path_for(platformPath.c_str());
	if (host == platformPath)
		return visible_text(platformPath);
	return visible_text(platformPath) + " (" + visible_text(host) + ")";
}

std::string clipboard_folder_text()
{
	// Where the layer keeps its clipboards, on the boot volume.
	return folder_text("/boot/home/config/settings/typeclip/clipboard");
}
