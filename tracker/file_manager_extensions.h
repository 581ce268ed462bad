// What `tracker integrate` tells of the file managers' Type column and
// Type page extensions: which are installed, and what loads them.
#ifndef TRACKER_FILE_MANAGER_EXTENSIONS_H
#define TRACKER_FILE_MANAGER_EXTENSIONS_H

// One line for each extension installed where its file manager loads it
// from, with the command that makes a running file manager load it; one
// line when none is.
void report_file_manager_extensions();

#endif
