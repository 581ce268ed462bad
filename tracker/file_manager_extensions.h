// What `tracker integrate` tells of the file managers' Type column and
// Type page extensions: which are installed, and what loads them.
#ifndef TRACKER_FILE_MANAGER_EXTENSIONS_H
#define TRACKER_FILE_MANAGER_EXTENSIONS_H

#include <string>

// One line for each extension installed where its file manager loads it
// from, with the command that makes a running file manager load it; one
// line when none is.
void report_file_manager_extensions();

// The file managers ("caja", "nemo", "nautilus", "thunar", "dolphin")
// whose extension is installed where they load it from, each followed by
// ';': they then show the typeclip menu entries themselves.
std::string installed_extension_managers();

#endif
