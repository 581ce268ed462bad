#include <Alert.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "settings.h"

namespace
{

char* copy_text(const char* text)
{
	return text != NULL ? strdup(text) : NULL;
}

// The whole text as an int32; false for anything else.
bool parse_index(const char* text, int32* index)
{
	errno = 0;
	char* end;
	long value = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN ||
	    value > INT32_MAX)
		return false;
	*index = (int32)value;
	return true;
}

bool has_display()
{
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	return (x11 != NULL && x11[0] != '\0') ||
	       (wayland != NULL && wayland[0] != '\0');
}

// The path of program in PATH, or empty.
std::string find_in_path(const char* program)
{
	const char* path = getenv("PATH");
	if (path == NULL)
		return std::string();
	std::string folders(path);
	size_t start = 0;
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string folder = folders.substr(start, end - start);
		if (!folder.empty()) {
			std::string candidate = folder + "/" + program;
			if (access(candidate.c_str(), X_OK) == 0)
				return candidate;
		}
		start = end + 1;
	}
	return std::string();
}

// Show the alert with zenity and return the button's index; -1 when closed
// without a choice; -2 when zenity could not show it.
int32 go_with_zenity(const std::string& zenity, const char* title,
                     const char* text, const std::vector<const char*>& buttons)
{
	// Every text goes in as one argument of its own, never through a shell,
	// and --no-markup keeps zenity from reading markup in it.
	std::vector<std::string> args = {zenity};
	int32 count = (int32)buttons.size();
	if (count == 1) {
		args.insert(args.end(), {"--info", "--ok-label", buttons[0]});
	} else {
		args.insert(args.end(), {"--question", "--ok-label", buttons[count - 1],
		                         "--cancel-label", buttons[0]});
		if (count == 3)
			args.insert(args.end(), {"--extra-button", buttons[1]});
	}
	args.insert(args.end(),
	            {"--title", title, "--text", text, "--no-markup", "--no-wrap"});
	// zenity names a pressed extra button on its standard output, and says
	// on its standard error when it found no display to show the dialog on.
	BPrivate::program_result ran = BPrivate::run_program(args, -1);
	if (!ran.started)
		return -2;
	const std::string& printed = ran.out;
	const std::string& complaints = ran.err;
	if (!ran.exited)
		return -1;
	switch (ran.status) {
	case 0:
		return count - 1;
	case 1:
		// A display that cannot be reached ends zenity as Cancel would:
		// the dialog was never shown. Zenity 3 (Debian 12) says "cannot
		// open display", GTK 4's zenity (Debian 13) "Failed to open
		// display".
		if (complaints.find("cannot open display") != std::string::npos ||
		    complaints.find("Failed to open display") != std::string::npos)
			return -2;
		// Cancel, or the extra button, whose label zenity prints.
		if (count == 3 && printed == std::string(buttons[1]) + "\n")
			return 1;
		return count == 1 ? -1 : 0;
	case 5:
		return -1; // timed out
	default:
		return -2; // no dialog could be shown
	}
}

// Write text to the terminal with its control characters (but for line
// feeds and tabs) made visible, so that a name cannot drive the terminal.
void write_terminal(int tty, const char* text)
{
	std::string shown;
	for (const char* c = text; *c != '\0'; c++) {
		unsigned char byte = (unsigned char)*c;
		if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f)
			shown += '?';
		else
			shown += (char)byte;
	}
	BPrivate::write_all(tty, shown.data(), shown.size());
}

// One line from the terminal without its line feed; false at the end.
bool read_terminal_line(int tty, std::string* line)
{
	line->clear();
	while (true) {
		char c;
		ssize_t got = read(tty, &c, 1);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return !line->empty();
		if (c == '\n')
			return true;
		*line += c;
	}
}

std::string trimmed(const std::string& text)
{
	size_t start = text.find_first_not_of(" \t\r");
	if (start == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t\r");
	return text.substr(start, end - start + 1);
}

// Ask on the controlling terminal: the buttons are numbered from 1, and
// either the number or the label chooses one.
int32 go_on_terminal(int tty, const char* title, const char* text,
                     const std::vector<const char*>& buttons)
{
	if (title[0] != '\0') {
		write_terminal(tty, title);
		write_terminal(tty, "\n");
	}
	write_terminal(tty, text);
	write_terminal(tty, "\n");
	for (size_t i = 0; i < buttons.size(); i++) {
		write_terminal(tty, ("  " + std::to_string(i + 1) + ") ").c_str());
		write_terminal(tty, buttons[i]);
		write_terminal(tty, "\n");
	}
	std::string line;
	while (true) {
		write_terminal(
		    tty, ("Choose 1-" + std::to_string(buttons.size()) + ": ").c_str());
		if (!read_terminal_line(tty, &line))
			return -1;
		std::string answer = trimmed(line);
		int32 number;
		if (parse_index(answer.c_str(), &number) && number >= 1 &&
		    number <= (int32)buttons.size())
			return number - 1;
		for (size_t i = 0; i < buttons.size(); i++) {
			if (!answer.empty() && strcasecmp(answer.c_str(), buttons[i]) == 0)
				return (int32)i;
		}
	}
}

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button1,
               const char* button2, const char* button3, button_width width,
               alert_type type)
    : fTitle(copy_text(title)),
      fText(copy_text(text)), fButtons{copy_text(button1), copy_text(button2),
                                       copy_text(button3)},
      fWidth(width), fType(type)
{
}

BAlert::~BAlert()
{
	free(fTitle);
	free(fText);
	for (char* button : fButtons)
		free(button);
}

int32 BAlert::CountButtons() const
{
	// The buttons go from the first up to the first one missing.
	if (fButtons[1] == NULL)
		return 1;
	return fButtons[2] == NULL ? 2 : 3;
}

int32 BAlert::Go()
{
	int32 result = -1;
	if (BPrivate::alert_choice(&result)) {
		delete this;
		return result;
	}

	const char* title = fTitle != NULL ? fTitle : "";
	const char* text = fText != NULL ? fText : "";
	std::vector<const char*> buttons;
	for (int32 i = 0; i < CountButtons(); i++)
		buttons.push_back(fButtons[i] != NULL ? fButtons[i] : "");

	bool shown = false;
	if (has_display()) {
		std::string zenity = find_in_path("zenity");
		if (!zenity.empty()) {
			result = go_with_zenity(zenity, title, text, buttons);
			shown = result != -2;
			if (!shown)
				result = -1;
		}
	}
	if (!shown) {
		// Not standard output: that carries the program's trace.
		int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (tty >= 0) {
			result = go_on_terminal(tty, title, text, buttons);
			close(tty);
		}
	}
	delete this;
	return result;
}
