// What `tracker integrate` tells of the file managers' Type column and
// Type page extensions: which are installed, and what loads them.
#ifndef TRACKER_FILE_MANAGER_EXTENSIONS_H
#define TRACKER_FILE_MANAGER_EXTENSIONS_H

// One line for each extension installed where its file manager loads it
// from, with the command that makes a running file manager load it; one
// line when none is.
void report_file_manager_extensions();

// Whether the extension of manager ("caja", "nemo", "nautilus", "thunar",
// "dolphin")
// is installed where that file manager loads it from: it then shows the
// typeclip menu entries itself.
bool file_manager_extension_installed(const char* manager);

#endif
