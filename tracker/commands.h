// The work of each tracker command. main() parses the command line and
// calls one of these; each prints its own errors on standard error, as
// "tracker: PATH: what went wrong", and returns the exit status.
#ifndef TRACKER_COMMANDS_H
#define TRACKER_COMMANDS_H

#include <vector>

#include <SupportDefs.h>

// Exit statuses.
enum {
	kExitOK = 0,
	kExitFailed = 1, // a command went wrong
	kExitUsage = 2,  // a bad command line, or an add-on that cannot run
};

// One place of the selection, in command-line order: a path, or a file of
// NUL-separated paths ("-" for standard input).
struct selection_source {
	bool listFile;
	const char* text;
};

// Build the selection message from sources, load addon (a path when it
// holds a '/', else a name in the user's or else the system's Tracker
// add-on folder), call its
// process_refs with the folder (the current one when NULL) and the message,
// and unload it. Every reference is checked before anything is loaded.
// The outcome is read from the layer's record of the run: 0 when the
// add-on did its job (or had nothing to do), 1 when it failed or its trace
// could not be written, each told in one line on standard error; 2 when
// the folder, a reference or the add-on is not usable. With notify the
// outcome is also shown as a desktop notification.
int run_command(const char* addon, const char* folder,
                const std::vector<selection_source>& sources, bool notify);

// Print the add-ons of the user's and the system's Tracker add-on folders,
// sorted, each with its folder after a tab; the user's hides the same name
// in the system's. 0, or 1 when a folder cannot be read.
int list_command();

// Attributes of file, whose links are followed. 0, or 1 on failure.
int attr_list_command(const char* file, bool longForm);
int attr_get_command(const char* file, const char* name);
int attr_set_command(const char* file, const char* name, type_code type,
                     const void* data, size_t size);
// The same with the whole content of source ("-" for standard input).
int attr_set_from_command(const char* file, const char* name, type_code type,
                          const char* source);
int attr_rm_command(const char* file, const char* name);

// The system clipboard. 0, or 1 on failure.
int clipboard_print_command();
int clipboard_clear_command();
int clipboard_text_command(const char* text);

// Take back the newest change of type in the history, file by file where
// a file still holds what it wrote; with notify also on the desktop. 0 when
// done (files changed since are named and left), or nothing to undo; 1
// when a file could not be restored or the history cannot be read.
int undo_command(bool notify);

// The changes of type that can be undone, newest first, one a line as
// NUMBER<tab>WHEN<tab>TOOL<tab>WHAT<tab>FILES<tab>FOLDER. 0, or 1 when the
// history or a run of it cannot be read.
int history_command();

// Make (or with remove, delete) the current user's file-manager menu
// entries that run each installed add-on on the selected files. 0, or 1
// when an entry could not be made or deleted.
int integrate_command(bool remove);

#endif
