// The help and synopsis texts of the tracker commands.
#ifndef TRACKER_USAGE_H
#define TRACKER_USAGE_H

enum tracker_command {
	kCommandNone, // tracker itself
	kCommandRun,
	kCommandList,
	kCommandAttr,
	kCommandClipboard,
	kCommandIntegrate,
	kCommandUndo,
	kCommandHistory,
};

// The full help of command, on standard output; returns 0.
int print_help(tracker_command command);

// "tracker (typeclip) VERSION" on standard output; returns 0.
int print_version();

// A usage error: "tracker: problem" (when problem is not NULL) and the
// command's synopsis on standard error; returns 2.
int usage_error(tracker_command command, const char* problem);

#endif
