// tracker: the Tracker host. main() only reads the command line; the work
// of each command is in its own file.
#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include <SupportDefs.h>
#include <TypeConstants.h>

#include "commands.h"
#include "standard_output.h"
#include "status_text.h"
#include "usage.h"

namespace
{

// What getopt_long found wrong, as "COMMAND: unknown option '-x'" or
// "COMMAND: option '--folder' needs a value".
int option_error(tracker_command command, const char* name, int c, char** argv)
{
	std::string option;
	// A long option that lacks its value sets optopt as well, so the typed word decides:
	// '--folder' at the end gives optopt 'f' but goes to the branch below. An unknown long option
	// leaves optopt 0, and '--colour=red' is then shown as '--colour'.
	if (optopt != 0 && optopt < 256 && strncmp(argv[optind - 1], "--", 2) != 0)
		option = std::string("-") + (char)optopt;
	else
		option = std::string(argv[optind - 1])
		             .substr(0, std::string(argv[optind - 1]).find('='));
	// getopt_long returns ':' for a missing value, rather than '?', only because each option
	// string here has a colon in front; that colon also keeps it from printing messages of its
	// own.
	std::string problem = std::string(name) + ": " +
	                      (c == ':' ? "option '" + option + "' needs a value"
	                                : "unknown option '" + option + "'");
	return usage_error(command, problem.c_str());
}

int too_many(tracker_command command, const char* name)
{
	// The joined text is a temporary that lasts until usage_error returns, so its pointer is good
	// for this call only.
	return usage_error(command,
	                   (std::string(name) + ": too many arguments").c_str());
}

// Reads the options of a command whose only option is --help. -1 when the
// command goes on with its operands, else the exit status to end with.
int parse_help_only(tracker_command command, const char* name, int argc,
                    char** argv)
{
	static const option kOptions[] = {
	    {"help", no_argument, NULL, 'h'},
	    {NULL, 0, NULL, 0},
	};
	int c;
	// The first option met ends the command, as help or as an error. Without options, optind is
	// left at the first operand, where the callers go on reading.
	while ((c = getopt_long(argc, argv, ":h", kOptions, NULL)) != -1) {
		if (c == 'h')
			return print_help(command);
		return option_error(command, name, c, argv);
	}
	// Callers test for done >= 0, so -1 must stay apart from the exit statuses.
	return -1;
}

int parse_run(int argc, char** argv)
{
	static const option kOptions[] = {
	    {"folder", required_argument, NULL, 'f'},
	    {"refs-from", required_argument, NULL, 'r'},
	    {"notify", no_argument, NULL, 'n'},
	    {"help", no_argument, NULL, 'h'},
	    {NULL, 0, NULL, 0},
	};
	const char* addon = NULL;
	const char* folder = NULL;
	bool notify = false;
	std::vector<selection_source> sources;
	// "-" keeps operands in place among the options, so paths and lists
	// keep the order of the command line.
	int c;
	while ((c = getopt_long(argc, argv, "-:f:r:nh", kOptions, NULL)) != -1) {
		switch (c) {
		// The leading '-' makes getopt_long return 1 for an operand, with its text in optarg. The
		// first operand names the add-on and later ones are paths: 'run A x -r L y' gives A, then
		// the sources x, list L and y.
		case 1:
			if (addon == NULL)
				addon = optarg;
			else
				sources.push_back({false, optarg});
			break;
		case 'f':
			folder = optarg;
			break;
		case 'r':
			// true marks the text as the name of a list of NUL-separated paths, where '-' is
			// standard input; with false, '-' would be an ordinary path.
			sources.push_back({true, optarg});
			break;
		case 'n':
			notify = true;
			break;
		case 'h':
			return print_help(kCommandRun);
		default:
			return option_error(kCommandRun, "run", c, argv);
		}
	}
	// Operands after "--".
	for (int i = optind; i < argc; i++) {
		// The add-on may itself come after '--', as in 'run -- -odd', so the same first-operand
		// rule is applied again.
		if (addon == NULL)
			addon = argv[i];
		else
			sources.push_back({false, argv[i]});
	}
	if (addon == NULL)
		return usage_error(kCommandRun, "run: no add-on named");
	// A NULL folder stands for the current directory, and an empty sources is a valid, empty
	// selection. The pointers still point into argv.
	return run_command(addon, folder, sources, notify);
}

int parse_list(int argc, char** argv)
{
	int done = parse_help_only(kCommandList, "list", argc, argv);
	if (done >= 0)
		return done;
	if (optind < argc)
		return too_many(kCommandList, "list");
	return list_command();
}

// Reads a four-character type code such as "CSTR".
bool parse_type_code(const char* text, type_code* type)
{
	// Counted in bytes, so a character that takes several in UTF-8 counts as several.
	if (strlen(text) != 4)
		return false;
	*type = 0;
	// The first character ends in the highest byte, as in a literal such as 'CSTR': "CSTR" becomes
	// 0x43535452. The unsigned cast keeps a byte above 0x7f from being sign-extended over the
	// characters already placed.
	for (int i = 0; i < 4; i++)
		*type = (*type << 8) | (unsigned char)text[i];
	return true;
}

int parse_attr(int argc, char** argv)
{
	static const option kOptions[] = {
	    {"long", no_argument, NULL, 'l'},
	    {"string", required_argument, NULL, 's'},
	    {"value", required_argument, NULL, 'v'},
	    {"from", required_argument, NULL, 'F'},
	    {"type", required_argument, NULL, 't'},
	    {"help", no_argument, NULL, 'h'},
	    {NULL, 0, NULL, 0},
	};
	bool longForm = false;
	int valueOptions = 0;
	int value = 0; // 's', 'v' or 'F'
	const char* valueText = NULL;
	const char* typeText = NULL;
	int c;
	while ((c = getopt_long(argc, argv, ":ls:v:F:t:h", kOptions, NULL)) != -1) {
		switch (c) {
		case 'l':
			longForm = true;
			break;
		case 's':
		case 'v':
		case 'F':
			value = c;
			valueText = optarg;
			// Counts uses, not kinds: '--string a --string b' gives 2 and is refused by set,
			// although value and valueText hold just the last one.
			valueOptions++;
			break;
		case 't':
			typeText = optarg;
			break;
		case 'h':
			return print_help(kCommandAttr);
		default:
			return option_error(kCommandAttr, "attr", c, argv);
		}
	}
	std::vector<const char*> operands(argv + optind, argv + argc);
	if (operands.empty())
		return usage_error(kCommandAttr, "attr: no action named");
	std::string action = operands[0];
	// With the action gone, operands[0] is the file and operands[1] the attribute name, and the
	// counts below leave the action out.
	operands.erase(operands.begin());
	bool isSet = action == "set";
	if ((valueOptions > 0 || typeText != NULL) && !isSet)
		return usage_error(
		    kCommandAttr,
		    ("attr " + action + ": takes no value or type").c_str());
	if (longForm && action != "list")
		return usage_error(kCommandAttr,
		                   ("attr " + action + ": takes no --long").c_str());

	// An unknown action gets 2 as well, but the next test ends it before the count is used. The
	// value for set comes from an option and is no operand.
	size_t wanted = action == "list" ? 1 : 2;
	if (action != "list" && action != "get" && !isSet && action != "rm")
		return usage_error(kCommandAttr,
		                   ("attr: unknown action '" + action + "'").c_str());
	if (operands.size() < wanted)
		return usage_error(
		    kCommandAttr,
		    ("attr " + action + ": " +
		     (operands.empty() ? "no FILE named" : "no attribute NAME named"))
		        .c_str());
	if (operands.size() > wanted)
		return too_many(kCommandAttr, ("attr " + action).c_str());
	const char* file = operands[0];

	if (action == "list")
		return attr_list_command(file, longForm);
	const char* name = operands[1];
	if (action == "get")
		return attr_get_command(file, name);
	if (action == "rm")
		return attr_rm_command(file, name);

	// Past this test valueText is set and value names its one option, which the strlen below
	// relies on.
	if (valueOptions != 1)
		return usage_error(kCommandAttr,
		                   "attr set: give one of --string, --value or --from");
	// '--string abc' stores 4 bytes as B_STRING_TYPE and '--value abc' 3 bytes as B_RAW_TYPE.
	// --type replaces the code only, never the bytes or their length.
	type_code type = value == 's' ? B_STRING_TYPE : B_RAW_TYPE;
	if (typeText != NULL && !parse_type_code(typeText, &type))
		return usage_error(kCommandAttr,
		                   ("attr set: the type code '" +
		                    std::string(typeText) + "' is not four characters")
		                       .c_str());
	if (value == 'F')
		return attr_set_from_command(file, name, type, valueText);
	// A string is stored with its NUL, as the platform stores strings.
	return attr_set_command(file, name, type, valueText,
	                        strlen(valueText) + (value == 's' ? 1 : 0));
}

int parse_clipboard(int argc, char** argv)
{
	int done = parse_help_only(kCommandClipboard, "clipboard", argc, argv);
	if (done >= 0)
		return done;
	int operands = argc - optind;
	// Must come before argv[optind] is read as an action, since without operands that is the NULL
	// ending argv.
	if (operands == 0)
		return clipboard_print_command();
	std::string action = argv[optind];
	if (action == "clear") {
		if (operands > 1)
			return too_many(kCommandClipboard, "clipboard clear");
		return clipboard_clear_command();
	}
	if (action == "text") {
		if (operands < 2)
			return usage_error(kCommandClipboard,
			                   "clipboard text: no TEXT given");
		if (operands > 2)
			return too_many(kCommandClipboard, "clipboard text");
		// A text that starts with '-' has to follow '--', or it is parsed as options. An empty
		// argument still counts as a text.
		return clipboard_text_command(argv[optind + 1]);
	}
	return usage_error(kCommandClipboard,
	                   ("clipboard: unknown action '" + action + "'").c_str());
}

int parse_integrate(int argc, char** argv)
{
	static const option kOptions[] = {
	    {"remove", no_argument, NULL, 'r'},
	    {"help", no_argument, NULL, 'h'},
	    {NULL, 0, NULL, 0},
	};
	bool remove = false;
	int c;
	while ((c = getopt_long(argc, argv, ":rh", kOptions, NULL)) != -1) {
		if (c == 'h')
			return print_help(kCommandIntegrate);
		if (c != 'r')
			return option_error(kCommandIntegrate, "integrate", c, argv);
		remove = true;
	}
	if (optind < argc)
		return too_many(kCommandIntegrate, "integrate");
	return integrate_command(remove);
}

// The menu entries hand every command the window's folder and the
// selection, as "--folder DIR -- PATH ...": undo takes them and needs
// neither, since it takes back the newest change wherever it was.
int parse_undo(int argc, char** argv)
{
	static const option kOptions[] = {
	    {"notify", no_argument, NULL, 'n'},
	    {"folder", required_argument, NULL, 'f'},
	    {"help", no_argument, NULL, 'h'},
	    {NULL, 0, NULL, 0},
	};
	bool notify = false;
	int c;
	while ((c = getopt_long(argc, argv, ":nf:h", kOptions, NULL)) != -1) {
		if (c == 'h')
			return print_help(kCommandUndo);
		if (c == 'n')
			notify = true;
		else if (c != 'f')
			return option_error(kCommandUndo, "undo", c, argv);
	}
	if (optind < argc && strcmp(argv[optind - 1], "--") != 0)
		return too_many(kCommandUndo, "undo");
	return undo_command(notify);
}

int parse_history(int argc, char** argv)
{
	int done = parse_help_only(kCommandHistory, "history", argc, argv);
	if (done >= 0)
		return done;
	if (optind < argc)
		return too_many(kCommandHistory, "history");
	return history_command();
}

int run_main(int argc, char** argv)
{
	if (argc < 2)
		return usage_error(kCommandNone, "no command named");
	std::string command = argv[1];
	if (command == "-h" || command == "--help")
		return print_help(kCommandNone);
	if (command == "-V" || command == "--version")
		return print_version();

	// Each command parses its own arguments, with its name as argv[0].
	int subArgc = argc - 1;
	char** subArgv = argv + 1;
	if (command == "run")
		return parse_run(subArgc, subArgv);
	if (command == "list")
		return parse_list(subArgc, subArgv);
	if (command == "attr")
		return parse_attr(subArgc, subArgv);
	if (command == "clipboard")
		return parse_clipboard(subArgc, subArgv);
	if (command == "integrate")
		return parse_integrate(subArgc, subArgv);
	if (command == "undo")
		return parse_undo(subArgc, subArgv);
	if (command == "history")
		return parse_history(subArgc, subArgv);
	return usage_error(kCommandNone,
	                   ("unknown command '" + command + "'").c_str());
}

} // namespace

int main(int argc, char** argv)
{
	guard_standard_streams();
	// No command ends on an exception: the one the standard library can
	// throw here is running out of memory.
	try {
		// Once its add-on was called, run_command has already passed its status through
		// finish_output, so for such a run this is a second call, on the status the first
		// returned.
		return finish_output(run_main(argc, argv));
	} catch (const std::bad_alloc&) {
		fprintf(stderr, "tracker: %s\n", status_text(B_NO_MEMORY));
		return kExitFailed;
	}
}
