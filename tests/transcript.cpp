// Plays transcripts: files of shell commands, each followed by exactly what
// it must print (tests/transcripts/README.md has the format). Each file
// runs in a scratch folder of its own with its own boot volume, the built
// add-ons installed there; a difference is shown as a diff.
//
//     transcript [--update] FILE.t...
//
// --update   write what the commands printed into the files instead
// Exit status 0 when every file matched (or was written), 1 when one did
// not, 2 on bad usage or a file that cannot be read, 77 when every file
// was skipped (a scene that starts with "# needs root" needs root).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;

namespace
{

const char* const kAddons[] = {"Lodestrel", "Harrowin", "Quennick"};
const char kEscaped[] = " (esc)";
const char kNoEol[] = " (no-eol)";
// The exit status of a file skipped, as CTest takes it.
const int kSkipped = 77;

// One step of a transcript: the lines before its command (comments and
// blank lines), the command, and what it is expected to print.
struct step {
	std::vector<std::string> before;
	std::string command; // empty for the lines after the last command
	std::string out;
	std::string err;
	int status = 0;
};

bool starts_with(const std::string& s, const char* prefix)
{
	return s.compare(0, strlen(prefix), prefix) == 0;
}

bool ends_with(const std::string& s, const char* suffix)
{
	size_t n = strlen(suffix);
	return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A line of the file as the bytes it stands for, without its line feed.
std::string decode(std::string line, bool* no_eol)
{
	*no_eol = ends_with(line, kNoEol);
	if (*no_eol)
		line.resize(line.size() - strlen(kNoEol));
	if (!ends_with(line, kEscaped))
		return line;
	line.resize(line.size() - strlen(kEscaped));
	std::string bytes;
	for (size_t i = 0; i < line.size(); i++) {
		if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
			bytes += '\\';
			i++;
		} else if (line[i] == '\\' && i + 3 < line.size() &&
		           line[i + 1] == 'x') {
			bytes += (char)std::stoi(line.substr(i + 2, 2), nullptr, 16);
			i += 3;
		} else {
			bytes += line[i];
		}
	}
	return bytes;
}

// Whether a line of output must be written escaped: it holds a control
// byte, or could be read as a command, a comment, a mark or an escape.
bool needs_escape(const std::string& line)
{
	for (unsigned char c : line) {
		if ((c < 0x20 && c != '\t') || c == 0x7f)
			return true;
	}
	return starts_with(line, "$ ") || starts_with(line, "#") ||
	       starts_with(line, "! ") || starts_with(line, "[exit ") ||
	       ends_with(line, kEscaped) || ends_with(line, kNoEol);
}

std::string escape(const std::string& line)
{
	std::string text;
	for (size_t i = 0; i < line.size(); i++) {
		unsigned char c = line[i];
		// The first byte too when it would make the line a command or mark.
		if ((c < 0x20 && c != '\t') || c == 0x7f ||
		    (i == 0 && (c == '$' || c == '#' || c == '!' || c == '['))) {
			char hex[5];
			snprintf(hex, sizeof hex, "\\x%02x", c);
			text += hex;
		} else if (c == '\\') {
			text += "\\\\";
		} else {
			text += (char)c;
		}
	}
	return text + kEscaped;
}

// Output bytes as lines of the file, each with prefix.
void render(const std::string& bytes, const char* prefix, std::string* text)
{
	size_t start = 0;
	while (start < bytes.size()) {
		size_t end = bytes.find('\n', start);
		bool no_eol = end == std::string::npos;
		std::string line =
		    bytes.substr(start, no_eol ? std::string::npos : end - start);
		*text += prefix + (needs_escape(line) ? escape(line) : line);
		*text += no_eol ? std::string(kNoEol) + "\n" : "\n";
		start = no_eol ? bytes.size() : end + 1;
	}
}

std::string render(const std::vector<step>& steps)
{
	std::string text;
	for (const step& s : steps) {
		for (const std::string& line : s.before)
			text += line + "\n";
		if (s.command.empty())
			continue;
		text += "$ " + s.command + "\n";
		render(s.out, "", &text);
		render(s.err, "! ", &text);
		if (s.status != 0)
			text += "[exit " + std::to_string(s.status) + "]\n";
	}
	return text;
}

std::vector<step> parse(const std::string& text)
{
	std::vector<step> steps(1);
	std::istringstream in(text);
	std::string line;
	bool in_output = false;
	while (std::getline(in, line)) {
		step* s = &steps.back();
		if (starts_with(line, "$ ")) {
			if (!s->command.empty())
				s = &steps.emplace_back();
			s->command = line.substr(2);
			in_output = true;
		} else if (starts_with(line, "#") || (!in_output && line.empty())) {
			if (!s->command.empty())
				s = &steps.emplace_back();
			s->before.push_back(line);
			in_output = false;
		} else if (starts_with(line, "[exit ") && ends_with(line, "]")) {
			s->status = std::stoi(line.substr(6));
		} else {
			bool err = starts_with(line, "! ");
			bool no_eol;
			std::string bytes = decode(err ? line.substr(2) : line, &no_eol);
			(err ? s->err : s->out) += bytes + (no_eol ? "" : "\n");
		}
	}
	return steps;
}

std::string read_scene(const std::string& path, bool* ok)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	*ok = (bool)in;
	return text.str();
}

// A scratch folder with a boot volume holding the built add-ons, the way a
// user who installed them has it; the commands run in its folder files.
std::string make_scene()
{
	std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
	std::string pattern = base + "/typeclip-transcript-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		return "";
	std::string root = fs::canonical(pattern).string();
	chmod(root.c_str(), 0755);
	fs::path addons = fs::path(root) / "boot/home/config/add-ons/Tracker";
	fs::create_directories(addons);
	fs::create_directories(fs::path(root) / "files");
	for (const char* name : kAddons)
		fs::copy_file(bin_path(name), addons / name);
	return root;
}

// What a command printed, with the scratch folder (a new name each run)
// written as $SCRATCH, so that a message naming a host path reads the same
// every time.
std::string stable_text(std::string text, const std::string& root)
{
	for (size_t at = text.find(root); at != std::string::npos;
	     at = text.find(root, at))
		text.replace(at, root.size(), "$SCRATCH");
	return text;
}

// Play the file's commands; the steps with what they printed.
std::vector<step> play(const std::vector<step>& expected,
                       const std::string& root)
{
	process_options options;
	options.cwd = root + "/files";
	options.env = {
	    "BE_BOOT_VOLUME=" + root + "/boot",
	    "HOME=" + root,
	    "PATH=" TYPECLIP_BIN_DIR ":" TYPECLIP_TEST_DIR ":/usr/sbin:/usr/bin"
	    ":/sbin:/bin",
	    "LC_ALL=C",
	    "BASH_ENV=" TYPECLIP_SOURCE_DIR "/tests/transcripts/helpers.sh",
	};
	options.unset = {"BE_ALERT_CHOICE", "BE_MIME_TYPE_MIRROR",
	                 "BE_MIME_TYPE_XATTR", "BE_CLIPBOARD_WAIT", "ENV"};
	std::vector<step> played;
	for (const step& s : expected) {
		step& p = played.emplace_back();
		p.before = s.before;
		p.command = s.command;
		if (s.command.empty())
			continue;
		process_result result =
		    run_process({"/bin/bash", "-c", s.command}, options);
		p.out = stable_text(result.out, root);
		p.err = stable_text(result.err, root);
		p.status = result.status;
	}
	return played;
}

// Show how actual differs from the file at path.
void show_diff(const std::string& path, const std::string& actual,
               const std::string& root)
{
	std::string actual_path = root + "/actual.t";
	std::ofstream(actual_path, std::ios::binary) << actual;
	process_result diff = run_process({"/usr/bin/diff", "-u", "--label", path,
	                                   "--label", "actual", path, actual_path});
	fputs(diff.out.c_str(), stdout);
	fputs(diff.err.c_str(), stderr);
}

// 0 when the file matched or was written, 1 when it did not match, 2 when
// it cannot be played, kSkipped when it needs root and this is not.
int run_file(const std::string& path, bool update)
{
	bool ok;
	std::string text = read_scene(path, &ok);
	if (!ok) {
		fprintf(stderr, "transcript: %s: cannot read\n", path.c_str());
		return 2;
	}
	// A scene that makes immutable files or device nodes says so.
	if (geteuid() != 0 && (starts_with(text, "# needs root") ||
	                       text.find("\n# needs root") != std::string::npos)) {
		printf("transcript: %s: skipped, it needs root\n", path.c_str());
		return kSkipped;
	}
	std::string root = make_scene();
	if (root.empty()) {
		fprintf(stderr, "transcript: no scratch folder: %s\n", strerror(errno));
		return 2;
	}
	std::string actual = render(play(parse(text), root));
	int status = 0;
	if (actual != text) {
		if (update) {
			std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
			printf("transcript: %s: updated\n", path.c_str());
		} else {
			show_diff(path, actual, root);
			status = 1;
		}
	}
	// A scene may leave immutable files behind.
	if (access("/usr/bin/chattr", X_OK) == 0)
		run_process({"/usr/bin/chattr", "-R", "-i", root});
	fs::remove_all(root);
	return status;
}

} // namespace

int main(int argc, char** argv)
{
	bool update = false;
	std::vector<std::string> files;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--update") == 0)
			update = true;
		else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			puts("usage: transcript [--update] FILE.t...");
			return 0;
		} else
			files.push_back(argv[i]);
	}
	if (files.empty()) {
		fputs("usage: transcript [--update] FILE.t...\n", stderr);
		return 2;
	}
	int status = 0;
	int skipped = 0;
	for (const std::string& file : files) {
		int result = run_file(file, update);
		if (result == kSkipped)
			skipped++;
		else
			status = std::max(status, result);
	}
	return status == 0 && skipped == (int)files.size() ? kSkipped : status;
}
