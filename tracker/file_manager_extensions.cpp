#include "file_manager_extensions.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "menu_entry.h"
#include "tool_support.h"

namespace
{

// One extension: what it adds to which file manager, the module's name,
// the folder the file manager loads from, the same folder below an
// install's prefix, the variable that names more folders (NULL when it
// reads none) and where the module lies below each of them.
struct extension {
	const char* id;
	const char* what;
	const char* manager;
	const char* module;
	const char* folder;
	const char* installed;
	const char* variable;
	const char* reload;
	const char* below = "";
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
    // Dolphin looks for plugins anew for each context menu.
    {"dolphin", "Menu plugin for Dolphin", "Dolphin", "typeclip-dolphin.so",
     TYPECLIP_DOLPHIN_FOLDER, TYPECLIP_DOLPHIN_INSTALLED, "QT_PLUGIN_PATH",
     NULL, TYPECLIP_DOLPHIN_BELOW},
};

// folder + "/" + below, or folder when below is empty.
std::string joined(const std::string& folder, const char* below)
{
	return *below == '\0' ? folder : folder + "/" + below;
}

// The first of folders (separated by ':'), each with below appended, that
// holds module, or empty.
std::string holder(const std::string& folders, const char* below,
                   const char* module)
{
	std::istringstream list(folders);
	std::string folder;
	while (std::getline(list, folder, ':')) {
		if (!folder.empty() &&
		    access((joined(folder, below) + "/" + module).c_str(), R_OK) == 0)
			return joined(folder, below);
	}
	return "";
}

// Where the file manager of e loads it from, or empty. A file manager
// that reads the variable reads its folders beside the system one.
std::string loaded_from(const extension& e)
{
	const char* more =
	    e.variable != NULL ? BPrivate::setting(e.variable) : NULL;
	std::string found =
	    more != NULL ? holder(more, e.below, e.module) : std::string();
	return found.empty() ? holder(e.folder, "", e.module) : found;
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

std::string installed_extension_managers()
{
	std::string managers;
	for (const extension& e : kExtensions) {
		if (!loaded_from(e).empty())
			managers += std::string(e.id) + ";";
	}
	return managers;
}

void report_file_manager_extensions()
{
	int installed = 0;
	std::string prefix = own_prefix();
	bool dolphin = false;
	for (const extension& e : kExtensions) {
		std::string found = loaded_from(e);
		if (!found.empty()) {
			// Dolphin's plugin adds no column or page.
			bool plugin = strcmp(e.id, "dolphin") == 0;
			dolphin |= plugin;
			installed += !plugin;
			if (e.reload != NULL)
				printf("%s: installed in %s, with the menu entries (quit a "
				       "running %s to load it: %s)\n",
				       e.what, found.c_str(), e.manager, e.reload);
			else
				printf("%s: installed in %s, with the menu entries\n", e.what,
				       found.c_str());
			continue;
		}
		// An install into a prefix of its own (cmake --install) brought the
		// extension where the file manager may not look.
		std::string here = prefix + "/" + e.installed;
		if (prefix.empty() || here == e.folder ||
		    access((here + "/" + e.module).c_str(), R_OK) != 0)
			continue;
		// The variable names the folder above the module's (Qt's plugin
		// path names the one above kf5/kfileitemaction).
		std::string named = here;
		if (*e.below != '\0' && named.ends_with(std::string("/") + e.below))
			named.erase(named.size() - strlen(e.below) - 1);
		if (e.variable != NULL)
			// The setting as a shell takes it, whatever the prefix holds.
			printf("%s: in %s, which %s loads when %s names %s: start %s "
			       "with %s=%s set (in your session's environment), then "
			       "run tracker integrate again\n",
			       e.what, here.c_str(), e.manager, e.variable,
			       named == here ? "it" : named.c_str(), e.manager, e.variable,
			       shell_quoted(named).c_str());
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
	if (!dolphin)
		printf("No menu plugin is installed for Dolphin: the package "
		       "typeclip-dolphin adds the menu entries, which take a "
		       "selection of any size.\n");
}
