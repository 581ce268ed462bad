// tracker run: load an add-on image and hand it a selection, as Tracker's
// add-on menu does.
#include <dlfcn.h>
#include <errno.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include "addon_folder.h"
#include "addon_trust.h"
#include "commands.h"
#include "errno_status.h"
#include "folder_names.h"
#include "folder_walk.h"
#include "notification.h"
#include "run_outcome.h"
#include "run_progress.h"
#include "standard_output.h"
#include "status_text.h"
#include "tool_support.h"
#include "type_history.h"
#include "visible_text.h"

namespace
{

// The command of the message that carries a selection.
const uint32 kRefsReceived = 'RRCV';

typedef void (*process_refs_hook)(entry_ref, BMessage*, void*);

// The name by which typeclip's own add-ons leave the report of a run in
// their image.
const char kRunReportSymbol[] = "typeclip_run_report";

// The signals of an add-on that crashed, caught while it runs so that the
// host can still tell the person.
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

sigjmp_buf sCrashJump;
volatile sig_atomic_t sCrashSignal = 0;

void on_crash(int signal)
{
	sCrashSignal = signal;
	siglongjmp(sCrashJump, 1);
}

// Call the add-on; false, with the signal in *signal, when it crashed. A
// stack of its own lets the handler run when the add-on's stack is what
// overflowed.
bool call_addon(process_refs_hook hook, const entry_ref& folder,
                BMessage* message, int* signal)
{
	static char crashStack[64 * 1024];
	stack_t stack = {};
	stack.ss_sp = crashStack;
	stack.ss_size = sizeof crashStack;
	sigaltstack(&stack, NULL);
	struct sigaction crash = {};
	crash.sa_handler = on_crash;
	crash.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
	sigemptyset(&crash.sa_mask);
	struct sigaction before[sizeof kCrashSignals / sizeof kCrashSignals[0]];
	for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; i++)
		sigaction(kCrashSignals[i], &crash, &before[i]);
	bool returned = sigsetjmp(sCrashJump, 1) == 0;
	if (returned)
		hook(folder, message, NULL);
	for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; i++)
		sigaction(kCrashSignals[i], &before[i], NULL);
	*signal = returned ? 0 : (int)sCrashSignal;
	return returned;
}

// The reference of the folder the add-on is called with; links to a folder
// stand for it.
bool get_folder_ref(const char* folder, entry_ref* ref, std::string* shown,
                    std::string* problem)
{
	std::string current;
	*shown = folder != NULL ? folder : ".";
	if (folder == NULL) {
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL) {
			*problem = errno_text(errno);
			return false;
		}
		current = cwd;
		free(cwd);
		folder = current.c_str();
	}
	entry_ref given;
	status_t status = BPrivate::get_ref_for_host_path(folder, &given);
	BEntry entry;
	if (status == B_OK)
		status = entry.SetTo(&given, true);
	if (status == B_OK && !entry.Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status == B_OK && !entry.IsDirectory())
		status = B_NOT_A_DIRECTORY;
	if (status == B_OK)
		status = entry.GetRef(ref);
	if (status != B_OK) {
		*shown = folder;
		*problem = status_text(status);
		return false;
	}
	return true;
}

// Refs for the paths of a selection. A path in the same folder as the one
// before it (the same folder text and a plain last component) takes that
// folder's numbers directly, so that a large selection costs one lookup per
// folder rather than one per path. The paths are host paths: "/boot/x"
// is the host's, as a file manager hands it over.
class ref_maker
{
public:
	// The refs made so far.
	int64 Count() const
	{
		return fMade;
	}

	// The ref the last Make made; its name's buffer serves the next path.
	const entry_ref& Made() const
	{
		return fMadeRef;
	}

	status_t Make(const char* path)
	{
		fMade++;
		const char* slash = strrchr(path, '/');
		const char* name = slash != NULL ? slash + 1 : path;
		size_t folderLength = name - path;
		bool plain = name[0] != '\0' && strcmp(name, ".") != 0 &&
		             strcmp(name, "..") != 0;
		if (plain && fKnown && fFolder.size() == folderLength &&
		    fFolder.compare(0, folderLength, path, folderLength) == 0)
			return fMadeRef.set(fMadeRef.device, fMadeRef.directory, name);
		status_t status = BPrivate::get_ref_for_host_path(path, &fMadeRef);
		fKnown = status == B_OK && plain;
		if (fKnown)
			fFolder.assign(path, folderLength);
		return status;
	}

private:
	// While fKnown, the folder text of fMadeRef, with its final '/'.
	std::string fFolder;
	entry_ref fMadeRef;
	bool fKnown = false;
	int64 fMade = 0;
};

// What stops a run before the add-on is called: one line on standard
// error, and with --notify the same on the desktop, so that a broken menu
// entry (an add-on gone, a folder gone) is seen.
class run_refusal
{
public:
	run_refusal(const char* addon, bool notify) : fAddon(addon), fNotify(notify)
	{
	}

	int Refuse(const std::string& subject, const std::string& problem)
	{
		std::string line = visible_text(subject) + ": " + problem;
		fprintf(stderr, "tracker: %s\n", line.c_str());
		if (fNotify)
			send_notification(visible_text(fAddon) + " cannot run", line, true);
		return kExitUsage;
	}

private:
	std::string fAddon;
	bool fNotify;
};

// Add one path; false (with the reason in *problem) when its ref cannot be
// made or kept in the message.
bool add_path(BMessage* message, const char* path, ref_maker* refs,
              std::string* problem)
{
	status_t status = refs->Make(path);
	if (status == B_OK)
		status = message->AddRef("refs", &refs->Made());
	if (status == B_ENTRY_NOT_FOUND)
		*problem = "its folder does not exist";
	else if (status != B_OK)
		*problem = status_text(status);
	return status == B_OK;
}

// Add the NUL-separated paths of a file, one at a time, so that a huge list
// costs no more than its refs. Empty records (a final NUL) are skipped. A
// list without any NUL but with line feeds is one made for lines, and is
// refused rather than taken as one strange name.
int add_paths_from(BMessage* message, const char* name, ref_maker* refs,
                   run_refusal* refusal)
{
	bool isStdin = strcmp(name, "-") == 0;
	FILE* file = isStdin ? stdin : fopen(name, "rb");
	if (file == NULL)
		return refusal->Refuse(name, errno_text(errno));
	char* record = NULL;
	size_t capacity = 0;
	int result = kExitOK;
	bool first = true;
	ssize_t length;
	errno = 0;
	while ((length = getdelim(&record, &capacity, '\0', file)) >= 0) {
		bool terminated = length > 0 && record[length - 1] == '\0';
		if (terminated)
			length--;
		if (first && !terminated && memchr(record, '\n', length) != NULL) {
			result = refusal->Refuse(
			    name, "the paths are separated by line feeds, not NUL "
			          "bytes; make the list with find ... -print0");
			break;
		}
		first = false;
		if (length == 0)
			continue;
		std::string problem;
		if (!add_path(message, record, refs, &problem)) {
			result = refusal->Refuse(record, problem);
			break;
		}
		errno = 0;
	}
	if (result == kExitOK && ferror(file))
		result = refusal->Refuse(name, errno_text(errno != 0 ? errno : EIO));
	free(record);
	if (!isStdin)
		fclose(file);
	return result;
}

// Whether every path added reached the message whole: as many refs as
// paths, each with its name. Read in place, so that checking needs no
// memory of its own.
bool selection_is_whole(const BMessage& message, int64 added)
{
	type_code type;
	int32 count = 0;
	if (message.GetInfo("refs", &type, &count) != B_OK)
		return added == 0;
	if (count != added)
		return false;
	for (int32 i = 0; i < count; i++) {
		const void* data;
		ssize_t size;
		if (message.FindData("refs", B_REF_TYPE, i, &data, &size) != B_OK ||
		    size != (ssize_t)sizeof(entry_ref) ||
		    ((const entry_ref*)data)->name == NULL)
			return false;
	}
	return true;
}

// The host path of the image to load: a path as given (a host path, like
// every path of the command line), or the name looked up in the user's and
// then the system's Tracker add-on folder (*systemFolder set to the latter
// when found there).
int find_addon(const char* addon, std::string* image, std::string* systemFolder,
               run_refusal* refusal)
{
	if (strchr(addon, '/') != NULL) {
		*image = addon;
		return kExitOK;
	}
	installed_addon found;
	if (!find_installed_addon(addon, &found)) {
		return refusal->Refuse(addon, "no such add-on in " +
		                                  addon_folders_text() +
		                                  "; if it was removed, run 'tracker "
		                                  "integrate' to delete its menu "
		                                  "entries");
	}
	*image = BPrivate::host_path_for((found.folder + "/" + addon).c_str());
	if (found.system)
		*systemFolder = found.folder;
	return kExitOK;
}

// The user Tracker add-on folder below the boot volume's root.
const char kUserAddonFolder[] = "home/config/add-ons/Tracker";

// Open the add-on that was found, checked as addon_trust.h says: by name,
// from the boot volume's root down the user add-on folder, or from / down
// the system add-on folder (systemFolder, when it was found there); given
// as a path, from its own folder. True with *fd, the file to load.
bool open_addon(const char* addon, const std::string& image,
                const std::string& systemFolder, int* fd)
{
	if (!systemFolder.empty())
		return trust_addon(systemFolder, "", addon, addon, fd);
	if (strchr(addon, '/') != NULL) {
		size_t slash = image.rfind('/');
		std::string folder = slash == 0 ? "/" : image.substr(0, slash);
		return trust_addon(folder, "", image.substr(slash + 1), addon, fd);
	}
	std::string boot;
	if (BPrivate::boot_volume_folder(&boot) != B_OK) {
		fprintf(stderr, "tracker: %s: the boot volume cannot be used\n",
		        visible_text(boot).c_str());
		return false;
	}
	return trust_addon(boot, kUserAddonFolder, addon, addon, fd);
}

// Why dlopen failed, with the add-on's path where the loader names the
// descriptor it was given.
std::string load_error(int fd, const std::string& image)
{
	std::string error = dlerror();
	// The descriptor is reached through /proc, which has no other way.
	if (BPrivate::proc_call_errno(ENOENT) == BPrivate::kNoProcErrno)
		return status_text(BPrivate::kNeedsProc);
	std::string name = descriptor_path(fd);
	size_t at = error.find(name);
	if (at != std::string::npos)
		error.replace(at, name.size(), image);
	return visible_text(error);
}

// The add-on's name in messages: its file name when given as a path.
std::string addon_label(const char* addon)
{
	const char* slash = strrchr(addon, '/');
	return slash != NULL && slash[1] != '\0' ? slash + 1 : addon;
}

// Tell the person what the run came to: a failure or a note on standard
// error, and with notify the summary on the desktop, or on standard error
// when no notification can be shown.
void report_outcome(const std::string& label, const run_outcome& outcome,
                    bool notify, unsigned replaces = 0)
{
	if (!outcome.problem.empty())
		fprintf(stderr, "tracker: %s: %s\n", label.c_str(),
		        outcome.problem.c_str());
	else if (!outcome.note.empty())
		fprintf(stderr, "tracker: %s: %s\n", label.c_str(),
		        outcome.note.c_str());
	if (!notify)
		return;
	std::string summary = outcome.summary;
	if (!send_notification(summary, outcome.body, outcome.exit != kExitOK,
	                       replaces) &&
	    outcome.problem.empty() && outcome.note.empty())
		fprintf(stderr, "tracker: %s: %s\n", label.c_str(), summary.c_str());
}

// The selection message of the sources, in their order. kExitOK, or the
// refusal's exit status.
int build_selection(const std::vector<selection_source>& sources,
                    BMessage* message, run_refusal* refusal)
{
	ref_maker refs;
	std::string problem;
	for (const selection_source& source : sources) {
		if (source.listFile) {
			int result = add_paths_from(message, source.text, &refs, refusal);
			if (result != kExitOK)
				return result;
		} else if (!add_path(message, source.text, &refs, &problem)) {
			return refusal->Refuse(source.text, problem);
		}
	}
	// Every path that went in must be there, whole: a selection that lost
	// entries is never handed on.
	if (!selection_is_whole(*message, refs.Count()))
		return refusal->Refuse("selection",
		                       "not every entry could be kept (" +
		                           std::string(status_text(B_NO_MEMORY)) +
		                           "); nothing was run");
	return kExitOK;
}

// Load the checked image of addon, call its process_refs with the folder
// and the selection, and report what came of it; *called tells whether it
// ran. The exit status.
int load_and_call(const char* addon, const std::string& image,
                  const std::string& systemFolder, const entry_ref& folderRef,
                  BMessage* message, bool notify, run_refusal* refusal,
                  bool* called)
{
	*called = false;
	// Loading builds the image's globals; unloading tears them down. The
	// file loaded is the one checked, through its descriptor: nothing
	// renamed on its path since can put another in its place.
	int addonFile = -1;
	if (!open_addon(addon, image, systemFolder, &addonFile))
		return kExitUsage;
	void* handle =
	    dlopen(descriptor_path(addonFile).c_str(), RTLD_NOW | RTLD_LOCAL);
	std::string loadError =
	    handle == NULL ? load_error(addonFile, image) : std::string();
	close(addonFile);
	if (handle == NULL)
		return refusal->Refuse(addon, "cannot load: " + loadError);
	process_refs_hook hook = (process_refs_hook)dlsym(handle, "process_refs");
	if (hook == NULL) {
		dlclose(handle);
		return refusal->Refuse(addon, "exports no process_refs");
	}
	std::string label = addon_label(addon);
	// Every change of type the add-on makes is recorded, before it is
	// made, for tracker undo.
	BPath folderPath(&folderRef);
	type_code refsType;
	int32 refs = 0;
	message->GetInfo("refs", &refsType, &refs);
	BPrivate::begin_type_history(
	    label, folderPath.InitCheck() == B_OK ? folderPath.Path() : "", refs);
	int crash = 0;
	*called = true;
	run_progress progress(notify, visible_text(label), refs);
	bool returned = call_addon(hook, folderRef, message, &crash);
	unsigned shown = progress.Stop();
	BPrivate::end_type_history();
	std::string historyProblem = BPrivate::type_history_problem();
	if (!returned) {
		// Its image is left loaded: unloading runs its code again.
		fflush(stdout);
		report_outcome(visible_text(label), describe_crash(label, crash),
		               notify, shown);
		return kExitFailed;
	}
	fflush(stdout);
	// Read before the image, and the report in it, go away.
	const run_report* report =
	    (const run_report*)dlsym(handle, kRunReportSymbol);
	run_outcome outcome =
	    historyProblem.empty()
	        ? describe_run(label, report, *message, folderRef)
	        : describe_history_refusal(historyProblem, report);
	dlclose(handle);
	report_outcome(visible_text(label), outcome, notify, shown);
	return outcome.exit;
}

} // namespace

int run_command(const char* addon, const char* folder,
                const std::vector<selection_source>& sources, bool notify)
{
	// A reader that closes the trace early must not end the work: writes
	// to it fail, the work goes on, and the lost trace is told at the end.
	signal(SIGPIPE, SIG_IGN);
	run_refusal refusal(addon, notify);

	std::string image;
	std::string systemFolder;
	int result = find_addon(addon, &image, &systemFolder, &refusal);
	if (result != kExitOK)
		return result;

	entry_ref folderRef;
	std::string problem;
	std::string folderText;
	if (!get_folder_ref(folder, &folderRef, &folderText, &problem))
		return refusal.Refuse(folderText, problem);

	BMessage message(kRefsReceived);
	result = build_selection(sources, &message, &refusal);
	if (result != kExitOK)
		return result;
	bool called;
	result = load_and_call(addon, image, systemFolder, folderRef, &message,
	                       notify, &refusal, &called);
	// An add-on that ran may have printed: a trace that could not be
	// written is told now.
	return called ? finish_output(result) : result;
}
