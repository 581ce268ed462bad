#include "file_manager_extensions.h"

#include <stdio.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool_support.h"

namespace
{

// One extension: what it adds to which file manager, the module's name,
// the folder the file manager loads from, and the variable that names
// more folders (NULL when it reads none).
struct extension {
	const char* what;
	const char* manager;
	const char* module;
	const char* folder;
	const char* variable;
	const char* reload;
};

const extension kExtensions[] = {
    {"Type column and page for Caja", "Caja", "libtypeclip-caja.so",
     TYPECLIP_CAJA_FOLDER, "CAJA_EXTENSION_DIRS", "caja -q"},
    {"Type column and page for Nemo", "Nemo", "libtypeclip-nemo.so",
     TYPECLIP_NEMO_FOLDER, NULL, "nemo -q"},
    {"Type column for GNOME Files", "GNOME Files", "libtypeclip-nautilus.so",
     TYPECLIP_NAUTILUS_FOLDER, NULL, "nautilus -q"},
    {"Type page for Thunar", "Thunar", "libtypeclip-thunar.so",
     TYPECLIP_THUNAR_FOLDER, NULL, "thunar -q"},
};

// The folder of the first of folders (separated by ':') that holds
// module, or empty.
std::string holder(const std::string& folders, const char* module)
{
	std::istringstream list(folders);
	std::string folder;
	while (std::getline(list, folder, ':')) {
		if (!folder.empty() &&
		    access((folder + "/" + module).c_str(), R_OK) == 0)
			return folder;
	}
	return "";
}

} // namespace

void report_file_manager_extensions()
{
	int installed = 0;
	for (const extension& e : kExtensions) {
		// A file manager that reads the variable reads its folders instead
		// of or beside the system one; the system folder is searched too.
		std::string folders = e.folder;
		const char* more =
		    e.variable != NULL ? BPrivate::setting(e.variable) : NULL;
		if (more != NULL)
			folders = std::string(more) + ":" + folders;
		std::string found = holder(folders, e.module);
		if (found.empty())
			continue;
		installed++;
		printf("%s: installed in %s (quit a running %s to load it: %s)\n",
		       e.what, found.c_str(), e.manager, e.reload);
	}
	if (installed == 0)
		printf("No Type column or page is installed for a file manager "
		       "(package typeclip-file-managers).\n");
}
