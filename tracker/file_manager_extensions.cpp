#include "file_manager_extensions.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool_support.h"

namespace
{

// One extension: what it adds to which file manager, the module's name,
// the folder the file manager loads from, the same folder below an
// install's prefix, and the variable that names more folders (NULL when
// it reads none).
struct extension {
	const char* id;
	const char* what;
	const char* manager;
	const char* module;
	const char* folder;
	const char* installed;
	const char* variable;
	const char* reload;
};

const extension kExtensions[] = {
    {"caja", "Type column and page for Caja", "Caja", "libtypeclip-caja.so",
     TYPECLIP_CAJA_FOLDER, TYPECLIP_CAJA_INSTALLED, "CAJA_EXTENSION_DIRS",
     "caja -q"},
    {"nemo", "Type column and page for Nemo", "Nemo", "libtypeclip-nemo.so",
     TYPECLIP_NEMO_FOLDER, TYPECLIP_NEMO_INSTALLED, NULL, "nemo -q"},
    {"nautilus", "Type column for GNOME Files", "GNOME Files",
     "libtypeclip-nautilus.so", TYPECLIP_NAUTILUS_FOLDER,
     TYPECLIP_NAUTILUS_INSTALLED, NULL, "nautilus -q"},
    {"thunar", "Type page for Thunar", "Thunar", "libtypeclip-thunar.so",
     TYPECLIP_THUNAR_FOLDER, TYPECLIP_THUNAR_INSTALLED, NULL, "thunar -q"},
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

// Where the file manager of e loads it from, or empty. A file manager
// that reads the variable reads its folders beside the system one.
std::string loaded_from(const extension& e)
{
	std::string folders = e.folder;
	const char* more =
	    e.variable != NULL ? BPrivate::setting(e.variable) : NULL;
	if (more != NULL)
		folders = std::string(more) + ":" + folders;
	return holder(folders, e.module);
}

// The prefix this tracker was installed into: the folder above its bin.
std::string own_prefix()
{
	char buffer[4096];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
	if (length <= 0)
		return "";
	std::string path(buffer, (size_t)length);
	for (int i = 0; i < 2 && path.rfind('/') != std::string::npos; i++)
		path.erase(path.rfind('/'));
	return path;
}

} // namespace

bool file_manager_extension_installed(const char* manager)
{
	for (const extension& e : kExtensions) {
		if (strcmp(e.id, manager) == 0)
			return !loaded_from(e).empty();
	}
	return false;
}

void report_file_manager_extensions()
{
	int installed = 0;
	std::string prefix = own_prefix();
	for (const extension& e : kExtensions) {
		std::string found = loaded_from(e);
		if (!found.empty()) {
			installed++;
			printf("%s: installed in %s, with the menu entries (quit a "
			       "running %s to load it: %s)\n",
			       e.what, found.c_str(), e.manager, e.reload);
			continue;
		}
		// An install into a prefix of its own (cmake --install) brought the
		// extension where the file manager may not look.
		std::string here = prefix + "/" + e.installed;
		if (prefix.empty() || here == e.folder ||
		    access((here + "/" + e.module).c_str(), R_OK) != 0)
			continue;
		if (e.variable != NULL)
			printf("%s: in %s, which %s loads when %s names it: start %s "
			       "with %s=%s set (in your session's environment), then "
			       "run tracker integrate again\n",
			       e.what, here.c_str(), e.manager, e.variable, e.manager,
			       e.variable, here.c_str());
		else
			printf("%s: in %s, which %s does not load (it loads only from "
			       "%s): install the package typeclip-%s for it\n",
			       e.what, here.c_str(), e.manager, e.folder, e.id);
	}
	if (installed == 0)
		printf("No MIME type (typeclip) column or page is installed for a "
		       "file manager: the packages typeclip-caja, typeclip-nemo, "
		       "typeclip-nautilus and typeclip-thunar add the column to Caja, "
		       "Nemo and GNOME Files, the page to Caja, Nemo and Thunar, and "
		       "the menu entries, which take a selection of any size, to "
		       "each.\n");
}
