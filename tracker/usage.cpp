/*
 * Holds the command line's help as fixed texts and prints them. Each command has a synopsis and a
 * longer help; texts_of picks the pair, and both printing paths go through it: print_help writes
 * the two to standard output, usage_error writes only the synopsis to standard error, after the
 * problem. The functions return an exit status and do not end the program, so the caller has to
 * pass that status on. The texts describe behaviour that lives in the commands, so a change there
 * needs a matching change here.
 */
#include "usage.h"

#include <stdio.h>

#include "commands.h"
#include "visible_text.h"

namespace
{

// A synopsis starts with "usage: " and ends with a line feed, because usage_error prints it as it
// is, with nothing after it. The blank line before the help is added by print_help and does not
// belong in the text.
const char kRunSynopsis[] = "usage: tracker run ADDON [--folder DIR] "
                            "[--refs-from FILE] [--notify] [PATH ...]\n";
const char kListSynopsis[] = "usage: tracker list\n";
// Further forms are indented by seven blanks, the width of "usage: ", so that the word tracker
// stands in one column.
const char kAttrSynopsis[] = "usage: tracker attr list [--long] FILE\n"
                             "       tracker attr get FILE NAME\n"
                             "       tracker attr set FILE NAME [--type CODE]"
                             " (--string TEXT | --value TEXT | --from FILE)\n"
                             "       tracker attr rm FILE NAME\n";
const char kClipboardSynopsis[] = "usage: tracker clipboard\n"
                                  "       tracker clipboard clear\n"
                                  "       tracker clipboard text TEXT\n";
const char kIntegrateSynopsis[] = "usage: tracker integrate [--remove]\n";
const char kUndoSynopsis[] =
    "usage: tracker undo [--notify] [--folder DIR] [-- PATH ...]\n";
const char kHistorySynopsis[] = "usage: tracker history\n";
// The synopsis for when no command is known. It repeats the commands' own in short form: attr is
// folded into one line, and undo is shown without the --folder and PATH that it takes but does not
// use. A new or renamed option may thus need an edit in two places.
const char kTrackerSynopsis[] =
    "usage: tracker run ADDON [--folder DIR] [--refs-from FILE] [--notify] "
    "[PATH ...]\n"
    "       tracker list\n"
    "       tracker attr (list | get | set | rm) FILE ...\n"
    "       tracker clipboard [clear | text TEXT]\n"
    "       tracker integrate [--remove]\n"
    "       tracker undo [--notify]\n"
    "       tracker history\n"
    "       tracker COMMAND --help\n"
    "       tracker --version\n";

// The compiler joins neighbouring literals with nothing between them, so a printed line ends only
// at a \n. Where a source line ends without one, as after "add-on menu ", the blank before the
// quote keeps the words apart. The text goes out through fputs, so a percent sign would print as
// it stands.
const char kRunHelp[] =
    "Load an add-on and call it with a selection, as Tracker's add-on menu "
    "does.\n"
    "\n"
    "ADDON is a path when it contains a '/', else the name of an add-on in\n"
    "/boot/home/config/add-ons/Tracker or else in the system add-on folder\n"
    "(LIBDIR/typeclip/add-ons/Tracker). The selection message gets one\n"
    "reference in its \"refs\" field per PATH, in command-line order; with\n"
    "no PATH it has no \"refs\" field. A PATH need not exist, its folder "
    "must.\n"
    "\n"
    "  -f, --folder DIR      the folder the add-on is called with\n"
    "                        (default: the current folder)\n"
    "  -r, --refs-from FILE  add the NUL-separated paths in FILE (- for\n"
    "                        standard input) at this place of the selection\n"
    "                        (find ... -print0 makes such a list)\n"
    "  -n, --notify          also show the outcome as a desktop notification\n"
    "                        (on standard error when none can be shown)\n"
    "  -h, --help            show this help\n"
    "\n"
    "The add-on's trace goes to standard output as it is. The outcome is\n"
    "told on standard error in one line when the run failed, such as\n"
    "'tracker: Quennick: b.dat: not allowed to change its type; 2 of 5 files\n"
    "typed'.\n"
    "\n"
    "Exit status: 0 when the add-on did its job, or had nothing to do (a\n"
    "paste onto a selection without a plain file, told in a note); 1 when\n"
    "it failed (an entry without a type to copy, a clipboard without a type\n"
    "or out of reach, a type that could not be written or removed) or its\n"
    "trace could not be written; 2 when the add-on cannot be found or\n"
    "loaded or exports no process_refs, a folder does not exist, or the\n"
    "selection cannot be made whole.\n";
const char kListHelp[] =
    "List the add-ons in /boot/home/config/add-ons/Tracker and in the system\n"
    "add-on folder, sorted, one a line as NAME<tab>FOLDER: the executable\n"
    "plain files there and links that lead to one. A name in the first\n"
    "hides the same name in the second.\n"
    "\n"
    "  -h, --help  show this help\n"
    "\n"
    "Exit status: 0 on success (also when nothing is installed), 1 when the\n"
    "folder cannot be read or the list cannot be written, 2 for a bad\n"
    "command line.\n";
const char kAttrHelp[] =
    "Work with the attributes of FILE (links are followed).\n"
    "\n"
    "  list FILE       the attribute names, one a line; with -l, --long each\n"
    "                  line reads TYPE<tab>SIZE<tab>NAME\n"
    "  get FILE NAME   the attribute's bytes on standard output, as stored\n"
    "  set FILE NAME   write the attribute, replacing any earlier value:\n"
    "    -s, --string TEXT  TEXT and its terminating NUL (type CSTR)\n"
    "    -v, --value TEXT   the bytes of TEXT, no NUL added (type RAWT)\n"
    "    -F, --from FILE    the bytes of FILE, - for standard input (type "
    "RAWT)\n"
    "    -t, --type CODE    the four-character type code, such as MIMS\n"
    "  rm FILE NAME    remove the attribute\n"
    "  -h, --help      show this help\n"
    "\n"
    "A value read with --from holds at most 64 KiB, what one attribute takes.\n"
    "\n"
    "Exit status: 0 on success, 1 when the attribute work fails or the\n"
    "output cannot be written, 2 for a bad command line.\n";
// The doubled backslashes below print as single ones: the reader sees the characters \n and \x1b,
// not a line break or an escape byte.
const char kClipboardHelp[] =
    "Work with the system clipboard.\n"
    "\n"
    "  (nothing)   print the clipboard's data message\n"
    "  clear       empty the clipboard\n"
    "  text TEXT   put TEXT on the clipboard as copied text (a \"text/plain\"\n"
    "              field of type MIME)\n"
    "  -h, --help  show this help\n"
    "\n"
    "Control characters in the printed texts are shown escaped (\\n, \\x1b).\n"
    "\n"
    "Exit status: 0 on success, 1 when the clipboard cannot be locked or\n"
    "stored or the output cannot be written, 2 for a bad command line.\n";
// The words made, changed, unchanged and removed are the ones update_thunar hands to its report;
// reword them in both places or the help no longer matches what is told.
const char kIntegrateHelp[] =
    "Put the installed add-ons into the file managers' menus for the current\n"
    "user: each entry runs 'tracker run ADDON' on the selected files, with\n"
    "the window's folder as the folder. Entries go to GNOME Files and Caja\n"
    "(scripts), Nemo (actions), Dolphin (service menus), PCManFM and\n"
    "PCManFM-Qt (file-manager actions) and Thunar (custom actions, beside\n"
    "the user's own), under XDG_DATA_HOME and XDG_CONFIG_HOME, for those of\n"
    "them that are installed (on PATH). Running it again brings them in line\n"
    "with the add-ons and file managers installed then. Each entry is\n"
    "printed as made, changed, unchanged or removed, one a line; Thunar\n"
    "shows a change only once restarted (thunar -q).\n"
    "\n"
    "  -r, --remove  delete the entries this command made, and nothing else\n"
    "                but the links a \"Move\" of a system tool left in your\n"
    "                add-on folder, and the folders made for them, if empty\n"
    "  -h, --help    show this help\n"
    "\n"
    "Exit status: 0 on success, 1 when an entry could not be made or\n"
    "deleted (a file of the user's own in its place is left alone), 2 for a\n"
    "bad command line.\n";
// The quoted outcome is what summary_text in undo_command.cpp builds from restored = 1998 and
// changed = 2, so the two wordings belong together. The exit statuses follow undo_command as well:
// files that changed or are gone still give success, as does an empty history, while a single file
// that could not be restored gives failure.
const char kUndoHelp[] =
    "Take back the newest change of types that is not undone yet (a paste or\n"
    "a cut run by 'tracker run'); again, the one before it. Each file gets\n"
    "back the type it had before that run, or none, only where it is still\n"
    "the file the run changed and still holds what the run wrote: a file\n"
    "changed since, by anyone, or replaced by another of its name, is named\n"
    "on standard error and left as it is. The outcome is one line on\n"
    "standard output, such as 'Restored the types of 1,998 files; 2 changed\n"
    "since, left as they are'. The history is kept in\n"
    "/boot/home/config/settings/typeclip/history ('tracker history' lists\n"
    "it).\n"
    "\n"
    "  -n, --notify      also show the outcome as a desktop notification\n"
    "  -f, --folder DIR  taken and not used, nor are the PATHs after --: a\n"
    "                    menu entry hands them to every command\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 when the change was undone (also with files changed\n"
    "since) or there was nothing to undo; 1 when a type could not be put\n"
    "back (a run of 'tracker undo' again tries those files) or the history\n"
    "cannot be read (a damaged entry, or one of a newer version, is left as\n"
    "it is and nothing is restored); 2 for a bad command line.\n";
// <tab> is spelled out for the reader and is no tab character. The break before FOLDER only wraps
// the help: an entry is one line, as the example after it is, though that is wrapped too.
const char kHistoryHelp[] =
    "List the changes of types that 'tracker undo' can take back, newest\n"
    "first, one a line as NUMBER<tab>WHEN<tab>TOOL<tab>WHAT<tab>FILES<tab>\n"
    "FOLDER, such as '12  2027-01-01 20:15:03  Quennick  paste image/jpeg\n"
    "2,000 files  /home/me/Photos'. WHAT ends in ' (stopped)' for a run that\n"
    "was killed or stopped before its end; its files can be undone all the\n"
    "same.\n"
    "\n"
    "  -h, --help  show this help\n"
    "\n"
    "Exit status: 0 on success (also for an empty history), 1 when the\n"
    "history or an entry of it cannot be read, 2 for a bad command line.\n";
// The settings and their defaults, such as 5 seconds, 64M and 30 days, are prose only: nothing
// here reads the environment. A default changed where it is applied has to be changed here by
// hand. A new command needs a row in this list, a line in kTrackerSynopsis and a case in texts_of.
const char kTrackerHelp[] =
    "tracker: the Tracker host. It loads Tracker add-ons and handles file\n"
    "attributes and the clipboard.\n"
    "\n"
    "  run        load an add-on and call it with a selection\n"
    "  list       list the installed Tracker add-ons\n"
    "  attr       list, get, set or remove file attributes\n"
    "  clipboard  print, clear or fill the system clipboard\n"
    "  integrate  put the add-ons into the file managers' menus\n"
    "  undo       take back the newest change of types\n"
    "  history    list the changes of types that can be undone\n"
    "\n"
    "  -h, --help     show this help\n"
    "  -V, --version  print the version\n"
    "\n"
    "Settings, from the environment:\n"
    "  BE_BOOT_VOLUME       the host folder that stands for /boot, where the\n"
    "                       clipboard and the add-ons live (default:\n"
    "                       $XDG_DATA_HOME/typeclip/boot)\n"
    "  BE_ALERT_CHOICE      answer every alert with this button, from 0,\n"
    "                       without showing it\n"
    "  BE_MIME_TYPE_XATTR   0: keep every type in user.BEOS:TYPE, and leave\n"
    "                       user.mime_type to other programs (the older\n"
    "                       name BE_MIME_TYPE_MIRROR works too)\n"
    "  BE_CLIPBOARD_WAIT    seconds a run waits for one other process that\n"
    "                       holds the clipboard (default 5)\n"
    "  BE_TYPE_HISTORY      0: keep no history of the changes of types\n"
    "                       (tracker undo then has nothing to undo)\n"
    "  BE_TYPE_HISTORY_SIZE the history's bytes at most, oldest changes\n"
    "                       going first (K, M, G allowed; default 64M)\n"
    "  BE_TYPE_HISTORY_DAYS the days a change stays undoable (default 30)\n"
    "\n"
    "Run 'tracker COMMAND --help' for the options of a command, and\n"
    "'man tracker' for the manual page: every setting, the file managers'\n"
    "menus, the exit statuses and examples.\n";

// Both pointers lead to the constant arrays above, which last as long as the program, so a copy of
// the pair stays valid and nothing is freed.
struct command_texts {
	const char* synopsis;
	const char* help;
};

command_texts texts_of(tracker_command command)
{
	// There is no default label, so a compiler that checks switches over an enum can warn when a
	// new command has no case. Without one, that command would quietly get the general texts.
	switch (command) {
	case kCommandRun:
		return {kRunSynopsis, kRunHelp};
	case kCommandList:
		return {kListSynopsis, kListHelp};
	case kCommandAttr:
		return {kAttrSynopsis, kAttrHelp};
	case kCommandClipboard:
		return {kClipboardSynopsis, kClipboardHelp};
	case kCommandIntegrate:
		return {kIntegrateSynopsis, kIntegrateHelp};
	case kCommandUndo:
		return {kUndoSynopsis, kUndoHelp};
	case kCommandHistory:
		return {kHistorySynopsis, kHistoryHelp};
	// Leaves the switch for the general pair below, which also catches a value outside the enum;
	// so neither pointer is ever null and callers need no check.
	case kCommandNone:
		break;
	}
	return {kTrackerSynopsis, kTrackerHelp};
}

} // namespace

// Help that was asked for is the command's output, hence standard output. The results of fputs are
// not looked at, so kExitOK does not prove that the text was written; finish_output is the
// function that turns a failed write into status 1.
int print_help(tracker_command command)
{
	command_texts texts = texts_of(command);
	fputs(texts.synopsis, stdout);
	fputs("\n", stdout);
	fputs(texts.help, stdout);
	return kExitOK;
}

int print_version()
{
	// TYPECLIP_VERSION must be a macro that expands to a string literal, as it is joined to its
	// neighbours when compiled; a number or a variable would not build.
	fputs("tracker (typeclip) " TYPECLIP_VERSION "\n", stdout);
	return kExitOK;
}

// Writes to standard error, so that a pipe reading the command's output gets none of it. For
// kCommandList and the problem "bad option" it prints "tracker: bad option", then "usage: tracker
// list".
int usage_error(tracker_command command, const char* problem)
{
	// With NULL only the synopsis is printed. The string visible_text returns lives until the
	// fprintf call is done, so its c_str() is valid there but must not be kept.
	if (problem != NULL)
		fprintf(stderr, "tracker: %s\n", visible_text(problem).c_str());
	fputs(texts_of(command).synopsis, stderr);
	return kExitUsage;
}
