// tracker integrate: the file managers' menu entries, each started the way
// its file manager starts it, on names with spaces, quotes and line feeds;
// and --remove, which takes away exactly what integrate made.
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "addons_support.h"
#include "desktop/background.h"

namespace fs = std::filesystem;

namespace
{

const char* const kAddons[] = {"Harrowin", "Lodestrel", "Quennick"};

// The label of each tool's entry, which scripts carry as their file name.
std::string label(const std::string& addon)
{
	if (addon == "Lodestrel")
		return "Copy type (Lodestrel)";
	if (addon == "Harrowin")
		return "Cut type (Harrowin)";
	if (addon == "Quennick")
		return "Paste type (Quennick)";
	if (addon == "undo")
		return "Undo type change";
	return addon;
}

// The shell rules by which GLib splits a command line (g_shell_parse_argv),
// which Nemo and Thunar use: blanks part words, single quotes keep every
// byte, double quotes take \ before " ` $ \ and a line feed.
std::vector<std::string> shell_words(const std::string& line)
{
	std::vector<std::string> words;
	std::string word;
	bool inWord = false;
	for (size_t i = 0; i < line.size(); i++) {
		char c = line[i];
		if (c == ' ' || c == '\t' || c == '\n') {
			if (inWord)
				words.push_back(word);
			word.clear();
			inWord = false;
			continue;
		}
		inWord = true;
		if (c == '\'') {
			size_t end = line.find('\'', i + 1);
			EXPECT_NE(end, std::string::npos) << line;
			word += line.substr(i + 1, end - i - 1);
			i = end;
		} else if (c == '"') {
			for (i++; i < line.size() && line[i] != '"'; i++) {
				if (line[i] == '\\' && i + 1 < line.size() &&
				    std::string("\"`$\\\n").find(line[i + 1]) !=
				        std::string::npos)
					i++;
				word += line[i];
			}
			EXPECT_LT(i, line.size()) << "unclosed quote: " << line;
		} else if (c == '\\' && i + 1 < line.size()) {
			word += line[++i];
		} else {
			word += c;
		}
	}
	if (inWord)
		words.push_back(word);
	return words;
}

// GLib's g_shell_quote, with which Nemo and Thunar put a path into the
// command line.
std::string g_shell_quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// The value of key in group of a desktop entry file, with the key file's
// escapes undone.
std::string key_value(const std::string& text, const std::string& group,
                      const std::string& key)
{
	size_t start = text.find("\n[" + group + "]\n");
	if (start == std::string::npos && text.rfind("[" + group + "]\n", 0) == 0)
		start = 0;
	EXPECT_NE(start, std::string::npos) << "no group " << group;
	size_t line = text.find("\n" + key + "=", start);
	size_t next = text.find("\n[", start + 1);
	EXPECT_TRUE(line != std::string::npos && line < next) << "no " << key;
	line += key.size() + 2;
	std::string raw = text.substr(line, text.find('\n', line) - line);
	std::string value;
	for (size_t i = 0; i < raw.size(); i++) {
		if (raw[i] == '\\' && i + 1 < raw.size()) {
			char e = raw[++i];
			value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 's' ? ' ' : e;
		} else {
			value += raw[i];
		}
	}
	return value;
}

// An Exec line by the desktop entry rules, as Dolphin reads it: arguments
// part at blanks, a double-quoted one takes \ before " ` $ \, and the code
// %F stands for the selected paths, each one argument.
std::vector<std::string> desktop_exec(const std::string& exec,
                                      const std::vector<std::string>& paths)
{
	std::vector<std::string> argv;
	size_t i = 0;
	while (i < exec.size()) {
		if (exec[i] == ' ') {
			i++;
			continue;
		}
		std::string arg;
		if (exec[i] == '"') {
			for (i++; i < exec.size() && exec[i] != '"'; i++) {
				if (exec[i] == '\\' && i + 1 < exec.size())
					i++;
				arg += exec[i];
			}
			i++;
		} else {
			while (i < exec.size() && exec[i] != ' ')
				arg += exec[i++];
		}
		if (arg == "%F") {
			argv.insert(argv.end(), paths.begin(), paths.end());
			continue;
		}
		EXPECT_EQ(arg.find('%'), std::string::npos) << "code left: " << arg;
		argv.push_back(arg);
	}
	return argv;
}

std::string xml_unescaped(std::string text)
{
	const std::pair<const char*, const char*> entities[] = {
	    {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
	    {"&apos;", "'"}, {"&amp;", "&"},
	};
	for (const auto& [entity, c] : entities) {
		for (size_t at = text.find(entity); at != std::string::npos;
		     at = text.find(entity, at + 1))
			text.replace(at, strlen(entity), c);
	}
	return text;
}

// A command line for a program: argv[0] found in PATH when it has no '/'.
std::vector<std::string> resolved(std::vector<std::string> argv)
{
	if (!argv.empty() && argv[0].find('/') == std::string::npos)
		argv[0] = find_program(argv[0]);
	return argv;
}

class Integrate : public AddonTest
{
public:
	void SetUp() override
	{
		AddonTest::SetUp();
		fHome = make_folder("home");
		fSystemConfig = make_folder("etc/xdg");
		std::string addons = boot() + "/home/config/add-ons/Tracker";
		fs::create_directories(addons);
		for (const char* name : kAddons)
			fs::copy_file(bin_path(name), addons + "/" + name);
		// The host, with its layer beside it, in a folder whose name every
		// kind of entry must quote.
		std::string tools = make_folder("tool's \"box\" $HOME \\ `x`");
		fs::create_directories(tools + "/bin");
		fs::create_directories(tools + "/lib");
		fTracker = tools + "/bin/tracker";
		fs::copy_file(bin_path("tracker"), fTracker);
		fs::copy_file(std::string(TYPECLIP_LIB_DIR) + "/libbe.so.0",
		              tools + "/lib/libbe.so.0");
		fSystemAddons = tools + "/lib/typeclip/add-ons/Tracker";
		// Every file manager counts as installed: integrate makes entries
		// only for those on PATH, and not all are on this machine.
		fPrograms = make_folder("programs");
		for (const char* program :
		     {"nautilus", "caja", "nemo", "dolphin", "pcmanfm", "thunar"})
			fs::create_symlink("/bin/true", fPrograms + "/" + program);
	}

	// The environment of the user's desktop session.
	process_options session(const std::string& cwd = "") const
	{
		process_options options;
		options.env = {"HOME=" + fHome};
		// No desktop: what an entry would show goes to standard error.
		options.unset = {"XDG_DATA_HOME", "XDG_CONFIG_HOME",
		                 "DBUS_SESSION_BUS_ADDRESS"};
		// The system's folders are the test's own, so that the machine's
		// /etc/xdg does not count.
		options.env.push_back("XDG_CONFIG_DIRS=" + fSystemConfig);
		// The programs name the build's library folder by its absolute
		// path: the host copied here is shown the layer beside it, as a
		// person who moved a prefix would show it.
		options.env.push_back(
		    "LD_LIBRARY_PATH=" +
		    fs::path(fTracker).parent_path().parent_path().string() + "/lib");
		const char* path = getenv("PATH");
		options.env.push_back("PATH=" + fPrograms + ":" +
		                      (path != NULL ? path : "/usr/bin:/bin"));
		options.cwd = cwd;
		return options;
	}

	process_result integrate(const std::vector<std::string>& args = {})
	{
		std::vector<std::string> command{fTracker, "integrate"};
		command.insert(command.end(), args.begin(), args.end());
		return run_process(command, session());
	}

	std::string data(const std::string& rest) const
	{
		return fHome + "/.local/share/" + rest;
	}
	std::string config(const std::string& rest) const
	{
		return fHome + "/.config/" + rest;
	}

	// Start the entry for addon with the selection names (in folder).
	using starter = std::function<process_result(
	    Integrate*, const std::string& addon, const std::string& folder,
	    const std::vector<std::string>& names)>;

	// What GNOME Files and Caja do: the script starts in the window's
	// folder with the selected names as its arguments, and the selection
	// as newline-separated paths and URIs in variables.
	process_result run_script(const std::string& script,
	                          const std::string& prefix,
	                          const std::string& folder,
	                          const std::vector<std::string>& names)
	{
		process_options options = session(folder);
		// The entry must carry the boot volume itself.
		options.unset.push_back("BE_BOOT_VOLUME");
		std::string paths, uris;
		for (const std::string& name : names) {
			paths += folder + "/" + name + "\n";
			uris += "file://" + folder + "/" + name + "\n";
		}
		options.env.push_back(prefix + "_SCRIPT_SELECTED_FILE_PATHS=" + paths);
		options.env.push_back(prefix + "_SCRIPT_SELECTED_URIS=" + uris);
		options.env.push_back(prefix + "_SCRIPT_CURRENT_URI=file://" + folder);
		std::vector<std::string> argv{script};
		argv.insert(argv.end(), names.begin(), names.end());
		return run_process(argv, options);
	}

	process_result run_argv(const std::vector<std::string>& argv,
	                        const std::string& cwd)
	{
		process_options options = session(cwd);
		options.unset.push_back("BE_BOOT_VOLUME");
		return run_process(resolved(argv), options);
	}

	// What Nemo and Thunar do: codes become quoted paths in the command
	// text, which is then split by the shell rules.
	process_result run_shell_command(
	    std::string command,
	    const std::vector<std::pair<std::string, std::string>>& codes,
	    const std::string& cwd)
	{
		for (const auto& [code, text] : codes) {
			size_t at = command.find(code);
			EXPECT_NE(at, std::string::npos) << code << " in " << command;
			if (at != std::string::npos)
				command.replace(at, code.size(), text);
		}
		return run_argv(shell_words(command), cwd);
	}

	static std::string quoted_paths(const std::string& folder,
	                                const std::vector<std::string>& names)
	{
		std::string text;
		for (const std::string& name : names)
			text +=
			    (text.empty() ? "" : " ") + g_shell_quote(folder + "/" + name);
		return text;
	}

	std::string fHome;
	std::string fSystemConfig;
	std::string fTracker;
	std::string fSystemAddons; // the system add-on folder of fTracker
	std::string fPrograms;     // on PATH: the file managers installed
};

struct file_manager {
	const char* name;
	Integrate::starter start;
};

const file_manager kFileManagers[] = {
    {"GNOME Files",
     [](Integrate* t, const std::string& addon, const std::string& folder,
        const std::vector<std::string>& names) {
	     return t->run_script(t->data("nautilus/scripts/" + label(addon)),
	                          "NAUTILUS", folder, names);
     }},
    {"Caja",
     [](Integrate* t, const std::string& addon, const std::string& folder,
        const std::vector<std::string>& names) {
	     return t->run_script(t->config("caja/scripts/" + label(addon)), "CAJA",
	                          folder, names);
     }},
    {"Nemo",
     [](Integrate* t, const std::string& addon, const std::string& folder,
        const std::vector<std::string>& names) {
	     std::string action = read_file(
	         t->data("nemo/actions/typeclip-" + addon + ".nemo_action"));
	     EXPECT_EQ(key_value(action, "Nemo Action", "Name"), label(addon));
	     // %P: the window's folder; %F: the selected paths.
	     return t->run_shell_command(
	         key_value(action, "Nemo Action", "Exec"),
	         {{"%P", g_shell_quote(folder)},
	          {"%F", Integrate::quoted_paths(folder, names)}},
	         "/");
     }},
    {"Dolphin",
     [](Integrate* t, const std::string& addon, const std::string& folder,
        const std::vector<std::string>& names) {
	     std::string menu =
	         t->data("kio/servicemenus/typeclip-" + addon + ".desktop");
	     struct stat st;
	     EXPECT_EQ(stat(menu.c_str(), &st), 0);
	     EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "Dolphin runs only executable "
	                                            "service menus";
	     std::string text = read_file(menu);
	     std::string group =
	         "Desktop Action " +
	         key_value(text, "Desktop Entry", "Actions")
	             .substr(0,
	                     key_value(text, "Desktop Entry", "Actions").find(';'));
	     EXPECT_EQ(key_value(text, group, "Name"), label(addon));
	     std::vector<std::string> paths;
	     for (const std::string& name : names)
		     paths.push_back(folder + "/" + name);
	     // Started in the folder of the first selected file.
	     return t->run_argv(desktop_exec(key_value(text, group, "Exec"), paths),
	                        folder);
     }},
    {"PCManFM",
     [](Integrate* t, const std::string& addon, const std::string& folder,
        const std::vector<std::string>& names) {
	     std::string action = read_file(
	         t->data("file-manager/actions/typeclip-" + addon + ".desktop"));
	     EXPECT_EQ(key_value(action, "Desktop Entry", "Name"), label(addon));
	     EXPECT_EQ(key_value(action, "Desktop Entry", "Profiles"), "typeclip;");
	     EXPECT_EQ(key_value(action, "X-Action-Profile typeclip", "MimeTypes"),
	               "all/all;");
	     // %F: the selected paths, each quoted as GLib quotes them.
	     return t->run_shell_command(
	         key_value(action, "X-Action-Profile typeclip", "Exec"),
	         {{"%F", Integrate::quoted_paths(folder, names)}}, folder);
     }},
    {"Thunar",
     [](Integrate* t, const std::string& addon, const std::string& folder,
        const std::vector<std::string>& names) {
	     std::string xml = read_file(t->config("Thunar/uca.xml"));
	     size_t id = xml.find("<unique-id>typeclip-" + addon + "</unique-id>");
	     EXPECT_NE(id, std::string::npos);
	     size_t start = xml.find("<command>", id) + strlen("<command>");
	     std::string command = xml_unescaped(
	         xml.substr(start, xml.find("</command>", start) - start));
	     // %d: the folder of the first selected file; %F: the paths.
	     return t->run_shell_command(
	         command,
	         {{"%d", g_shell_quote(folder)},
	          {"%F", Integrate::quoted_paths(folder, names)}},
	         "/");
     }},
};

TEST_F(Integrate, EachEntryCarriesTheSelectionAsTheFileManagerPassesIt)
{
	process_result made = integrate();
	ASSERT_EQ(made.status, 0) << made.err;
	EXPECT_EQ(made.err, "");

	const std::vector<std::string> targets = {"a b.txt", "line\nfeed", "-dash",
	                                          "it's \"quoted\" $HOME *.txt",
	                                          "back\\slash"};
	for (const file_manager& manager : kFileManagers) {
		SCOPED_TRACE(manager.name);
		// A folder of its own, with a blank and a quote in its name.
		std::string folder =
		    make_folder(std::string("win dow's ") + manager.name);
		std::string source = make_file(fs::path(folder).filename().string() +
		                               "/source file.png");
		give_type(source, std::string("image/png") + kNul);
		for (const std::string& name : targets)
			make_file(fs::path(folder).filename().string() + "/" + name);

		process_result copied =
		    manager.start(this, "Lodestrel", folder, {"source file.png"});
		EXPECT_EQ(copied.status, 0) << copied.err;
		// The trace goes nowhere: no line of it reaches the file
		// manager's output, which ends in the session's log.
		EXPECT_EQ(copied.out, "");

		process_result pasted =
		    manager.start(this, "Quennick", folder, targets);
		EXPECT_EQ(pasted.status, 0) << pasted.err;
		for (const std::string& name : targets)
			EXPECT_EQ(type_of(folder + "/" + name),
			          std::string("image/png") + kNul)
			    << name << "\n"
			    << pasted.out << pasted.err;

		process_result cut = manager.start(this, "Harrowin", folder, targets);
		EXPECT_EQ(cut.status, 0) << cut.err;
		for (const std::string& name : targets)
			EXPECT_EQ(type_of(folder + "/" + name), std::nullopt) << name;
		EXPECT_EQ(type_of(source), std::string("image/png") + kNul);

		// "Undo type change" beside them takes the cut back, whatever the
		// selection it is handed.
		process_result undone = manager.start(this, "undo", folder, {"-dash"});
		EXPECT_EQ(undone.status, 0) << undone.err;
		EXPECT_EQ(undone.out, "");
		for (const std::string& name : targets)
			EXPECT_EQ(type_of(folder + "/" + name),
			          std::string("image/png") + kNul)
			    << name;
	}
}

TEST_F(Integrate, FollowsTheXdgFolders)
{
	std::string dataHome = make_folder("data home");
	std::string configHome = make_folder("config home");
	process_options options = session();
	options.unset.clear();
	options.env.push_back("XDG_DATA_HOME=" + dataHome);
	options.env.push_back("XDG_CONFIG_HOME=" + configHome);
	process_result made = run_tracker({"integrate"}, options);
	ASSERT_EQ(made.status, 0) << made.err;
	for (const char* name : kAddons) {
		EXPECT_TRUE(fs::exists(dataHome + "/nautilus/scripts/" + label(name)));
		EXPECT_TRUE(fs::exists(configHome + "/caja/scripts/" + label(name)));
		EXPECT_TRUE(fs::exists(dataHome + "/nemo/actions/typeclip-" +
		                       std::string(name) + ".nemo_action"));
		EXPECT_TRUE(fs::exists(dataHome + "/kio/servicemenus/typeclip-" +
		                       std::string(name) + ".desktop"));
	}
	EXPECT_TRUE(fs::exists(configHome + "/Thunar/uca.xml"));
	EXPECT_FALSE(fs::exists(fHome + "/.local"));
	EXPECT_FALSE(fs::exists(fHome + "/.config"));

	EXPECT_EQ(run_tracker({"integrate", "--remove"}, options).status, 0);
	EXPECT_FALSE(fs::exists(configHome + "/Thunar/uca.xml"));
	EXPECT_FALSE(fs::exists(dataHome + "/nautilus"));
}

// The user's own entries, beside ours and in the way of ours.
TEST_F(Integrate, RemoveTakesExactlyWhatIntegrateMade)
{
	const std::string theirScript = "#!/bin/sh\necho mine\n";
	const std::string theirUca =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<name>Open Terminal Here</name>\n"
	    "\t<unique-id>1234-1</unique-id>\n"
	    "\t<command>exo-open --launch TerminalEmulator %f</command>\n"
	    "</action>\n</actions>\n";
	fs::create_directories(data("nautilus/scripts"));
	fs::create_directories(config("Thunar"));
	write_file(data("nautilus/scripts/Mine"), theirScript);
	// A script of the user's own where ours would go.
	write_file(data("nautilus/scripts/" + label("Quennick")), theirScript);
	write_file(config("Thunar/uca.xml"), theirUca);

	process_result made = integrate();
	EXPECT_EQ(made.status, 1);
	EXPECT_EQ(made.err,
	          "tracker: " + data("nautilus/scripts/" + label("Quennick")) +
	              ": not made by tracker integrate; left as it is\n");
	EXPECT_EQ(read_file(data("nautilus/scripts/" + label("Quennick"))),
	          theirScript);
	EXPECT_TRUE(fs::exists(data("nautilus/scripts/" + label("Lodestrel"))));
	// Again: the same entries, once each, the user's action kept.
	EXPECT_EQ(integrate().status, 1);
	std::string uca = read_file(config("Thunar/uca.xml"));
	for (const char* name : kAddons) {
		std::string id = "<unique-id>typeclip-" + std::string(name) + "<";
		EXPECT_NE(uca.find(id), std::string::npos);
		EXPECT_EQ(uca.find(id), uca.rfind(id));
	}
	EXPECT_NE(uca.find("<name>Open Terminal Here</name>"), std::string::npos);

	process_result removed = integrate({"--remove"});
	EXPECT_EQ(removed.status, 0) << removed.err;
	EXPECT_EQ(read_file(config("Thunar/uca.xml")), theirUca);
	EXPECT_EQ(read_file(data("nautilus/scripts/Mine")), theirScript);
	EXPECT_EQ(read_file(data("nautilus/scripts/" + label("Quennick"))),
	          theirScript);
	EXPECT_FALSE(fs::exists(data("nautilus/scripts/" + label("Lodestrel"))));
	// The folders made for the entries go with them; the user's stay.
	for (const std::string& made :
	     {data("nemo"), data("kio"), data("file-manager"), config("caja")})
		EXPECT_FALSE(fs::exists(made)) << made;
	EXPECT_TRUE(fs::exists(data("nautilus/scripts/Mine")));
}

TEST_F(Integrate, EntriesFollowTheInstalledAddons)
{
	ASSERT_EQ(integrate().status, 0);
	fs::remove(boot() + "/home/config/add-ons/Tracker/Harrowin");
	ASSERT_EQ(integrate().status, 0);
	EXPECT_FALSE(fs::exists(data("nautilus/scripts/" + label("Harrowin"))));
	EXPECT_FALSE(
	    fs::exists(data("nemo/actions/typeclip-Harrowin.nemo_action")));
	EXPECT_EQ(read_file(config("Thunar/uca.xml")).find("Harrowin"),
	          std::string::npos);
	EXPECT_TRUE(fs::exists(data("nautilus/scripts/" + label("Quennick"))));

	// Nothing installed: nothing made, and what was made goes.
	fs::remove_all(boot() + "/home/config/add-ons/Tracker");
	process_result none = integrate();
	EXPECT_EQ(none.status, 0);
	EXPECT_NE(none.out.find("\nNo add-on is installed in "
	                        "/boot/home/config/add-ons/Tracker (" +
	                        boot() + "/home/config/add-ons/Tracker) or "),
	          std::string::npos)
	    << none.out;
	EXPECT_NE(none.out.find("/typeclip/add-ons/Tracker: no entries made. "
	                        "Install a tool by starting it on its own and "
	                        "choosing \"Move\", or install the typeclip "
	                        "package, then run tracker integrate again.\n"),
	          std::string::npos)
	    << none.out;
	EXPECT_NE(none.out.find("removed " + data("nautilus/scripts/") +
	                        label("Quennick") + "\n"),
	          std::string::npos)
	    << none.out;
	EXPECT_TRUE(fs::is_empty(data("nautilus/scripts")));
	EXPECT_FALSE(fs::exists(config("Thunar/uca.xml")));
}

TEST_F(Integrate, AThunarFileItCannotReadIsLeftAsItIs)
{
	fs::create_directories(config("Thunar"));
	const std::string garbled = "<?xml version=\"1.0\"?>\n<actions>\n<act";
	write_file(config("Thunar/uca.xml"), garbled);
	process_result made = integrate();
	EXPECT_EQ(made.status, 1);
	EXPECT_EQ(made.err,
	          "tracker: " + config("Thunar/uca.xml") +
	              ": not well-formed XML: Error parsing start element "
	              "tag (line 3); left as it is\n");
	EXPECT_EQ(read_file(config("Thunar/uca.xml")), garbled);
	// The other file managers still get theirs.
	EXPECT_TRUE(fs::exists(data("nautilus/scripts/" + label("Quennick"))));
}

TEST_F(Integrate, CommandLine)
{
	struct line_case {
		std::vector<std::string> args;
		int status;
		std::string out_start;
		std::string err;
	};
	const std::vector<line_case> cases = {
	    {{"--help"}, 0, "usage: tracker integrate [--remove]\n\nPut ", ""},
	    {{"-x"},
	     2,
	     "",
	     "tracker: integrate: unknown option '-x'\n"
	     "usage: tracker integrate [--remove]\n"},
	    {{"more"},
	     2,
	     "",
	     "tracker: integrate: too many arguments\n"
	     "usage: tracker integrate [--remove]\n"},
	};
	for (const line_case& c : cases) {
		SCOPED_TRACE(c.args[0]);
		process_result result = integrate(c.args);
		EXPECT_EQ(result.status, c.status);
		EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start);
		EXPECT_EQ(result.err, c.err);
	}
	EXPECT_FALSE(fs::exists(fHome + "/.local"));
}

} // namespace

namespace
{

// With no file of the user's own, Thunar shows the system's actions: the
// user's file starts from them, and --remove brings back no file at all.
TEST_F(Integrate, ThunarStartsFromTheSystemActionsAndRemoveRestoresNone)
{
	const std::string system =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<icon>utilities-terminal</icon>\n"
	    "\t<name>Open Terminal Here</name>\n"
	    "\t<unique-id>1-1</unique-id>\n"
	    "\t<command>exo-open --working-directory %f</command>\n"
	    "\t<directories/>\n"
	    "</action>\n</actions>\n";
	fs::create_directories(fSystemConfig + "/Thunar");
	write_file(fSystemConfig + "/Thunar/uca.xml", system);

	process_result made = integrate();
	ASSERT_EQ(made.status, 0) << made.err;
	std::string uca = read_file(config("Thunar/uca.xml"));
	EXPECT_NE(uca.find("<name>Open Terminal Here</name>"), std::string::npos)
	    << uca;
	EXPECT_NE(uca.find("<name>Paste type (Quennick)</name>"), std::string::npos)
	    << uca;
	EXPECT_NE(made.out.find("made " + config("Thunar/uca.xml") +
	                        ": Paste type (Quennick)\n"),
	          std::string::npos)
	    << made.out;
	EXPECT_EQ(made.out.substr(made.out.rfind('\n', made.out.size() - 2) + 1),
	          "Restart Thunar to see the change: thunar -q\n");

	process_result removed = integrate({"--remove"});
	EXPECT_EQ(removed.status, 0) << removed.err;
	EXPECT_FALSE(fs::exists(config("Thunar/uca.xml")));
	EXPECT_NE(removed.out.find("removed " + config("Thunar/uca.xml") +
	                           ": Copy type (Lodestrel)\n"),
	          std::string::npos)
	    << removed.out;
	EXPECT_NE(removed.out.find("removed " + data("nautilus/scripts/") +
	                           label("Lodestrel") + "\n"),
	          std::string::npos)
	    << removed.out;

	// A file the user changed since is theirs: only our actions go.
	ASSERT_EQ(integrate().status, 0);
	std::string changed = read_file(config("Thunar/uca.xml"));
	changed.insert(changed.rfind("</actions>"),
	               "<action>\n\t<name>Mine</name>\n"
	               "\t<unique-id>2-2</unique-id>\n</action>\n");
	write_file(config("Thunar/uca.xml"), changed);
	ASSERT_EQ(integrate({"--remove"}).status, 0);
	uca = read_file(config("Thunar/uca.xml"));
	EXPECT_NE(uca.find("<name>Mine</name>"), std::string::npos);
	EXPECT_EQ(uca.find("typeclip-"), std::string::npos);
}

// Entries stay when folders are among the selection, and say what they
// do with an icon.
TEST_F(Integrate, EntriesTakeFoldersInTheSelectionAndSayWhatTheyDo)
{
	ASSERT_EQ(integrate().status, 0);
	std::string nemo =
	    read_file(data("nemo/actions/typeclip-Harrowin.nemo_action"));
	EXPECT_EQ(key_value(nemo, "Nemo Action", "Extensions"), "any;");
	EXPECT_EQ(key_value(nemo, "Nemo Action", "Icon-Name"), "edit-cut");
	EXPECT_EQ(key_value(nemo, "Nemo Action", "Name"), "Cut type (Harrowin)");

	std::string dolphin =
	    read_file(data("kio/servicemenus/typeclip-Lodestrel.desktop"));
	EXPECT_EQ(key_value(dolphin, "Desktop Entry", "MimeType"), "all/all;");
	EXPECT_EQ(key_value(dolphin, "Desktop Action typeclipRun", "Icon"),
	          "edit-copy");

	std::string uca = read_file(config("Thunar/uca.xml"));
	size_t paste = uca.find("<unique-id>typeclip-Quennick</unique-id>");
	ASSERT_NE(paste, std::string::npos);
	size_t start = uca.rfind("<action>", paste);
	std::string block = uca.substr(start, uca.find("</action>", paste) - start);
	EXPECT_NE(block.find("<directories/>"), std::string::npos) << block;
	EXPECT_NE(block.find("<icon>edit-paste</icon>"), std::string::npos);
	EXPECT_NE(block.find("<name>Paste type (Quennick)</name>"),
	          std::string::npos);

	// A paste over a file and a folder, from the Caja script: the file is
	// typed, the folder left alone, and the run succeeds.
	std::string folder = make_folder("mixed");
	std::string file = make_file("mixed/file");
	make_folder("mixed/sub");
	give_type(make_file("mixed/source"), "text/x-src" + kNul);
	EXPECT_EQ(run_script(config("caja/scripts/" + label("Lodestrel")), "CAJA",
	                     folder, {"source"})
	              .status,
	          0);
	process_result pasted =
	    run_script(config("caja/scripts/" + label("Quennick")), "CAJA", folder,
	               {"file", "sub"});
	EXPECT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_EQ(type_of(file), "text/x-src" + kNul);
	EXPECT_EQ(type_of(folder + "/sub"), std::nullopt);
}

} // namespace

namespace
{

// An entry whose tracker has gone says so, with the way out, rather than
// failing without a word (here with no desktop to show it on: on standard
// error, where the file manager's log keeps it).
TEST_F(Integrate, AnEntryWhoseTrackerIsGoneSaysSo)
{
	ASSERT_EQ(integrate().status, 0);
	fs::rename(fTracker, fTracker + ".moved");
	std::string folder = make_folder("window");
	make_file("window/a");
	// It names the entry to delete, since the tracker that would remove
	// it is gone.
	const std::string said = "tracker: " + fTracker +
	                         ": gone; install typeclip again and run tracker "
	                         "integrate, or delete ";
	for (const file_manager& manager : kFileManagers) {
		SCOPED_TRACE(manager.name);
		process_result r = manager.start(this, "Quennick", folder, {"a"});
		EXPECT_EQ(r.status, 127);
		ASSERT_EQ(r.err.substr(0, said.size()), said) << r.err;
		std::string entry = r.err.substr(said.size());
		ASSERT_FALSE(entry.empty());
		entry.pop_back();
		EXPECT_TRUE(entry.starts_with(fHome + "/")) << entry;
		EXPECT_TRUE(fs::is_regular_file(entry)) << entry;
	}
}

} // namespace

namespace
{

// Each entry is told as made, changed, unchanged or removed, one a line.
TEST_F(Integrate, SaysWhatBecameOfEachEntry)
{
	const std::string script = data("nautilus/scripts/" + label("Quennick"));
	const std::string thunar = config("Thunar/uca.xml") + ": ";
	process_result first = integrate();
	ASSERT_EQ(first.status, 0) << first.err;
	EXPECT_NE(first.out.find("made " + script + "\n"), std::string::npos);
	EXPECT_NE(first.out.find("made " + thunar + label("Quennick") + "\n"),
	          std::string::npos);

	process_result again = integrate();
	EXPECT_EQ(again.status, 0) << again.err;
	EXPECT_EQ(again.out.find("made "), std::string::npos) << again.out;
	EXPECT_NE(again.out.find("unchanged " + script + "\n"), std::string::npos);
	EXPECT_NE(again.out.find("unchanged " + thunar + label("Quennick") + "\n"),
	          std::string::npos);
	// Nothing changed for Thunar: nothing to restart.
	EXPECT_EQ(again.out.find("Restart Thunar"), std::string::npos) << again.out;

	write_file(script, read_file(script) + "# edited\n");
	fs::remove(boot() + "/home/config/add-ons/Tracker/Harrowin");
	process_result changed = integrate();
	EXPECT_EQ(changed.status, 0) << changed.err;
	EXPECT_NE(changed.out.find("changed " + script + "\n"), std::string::npos)
	    << changed.out;
	EXPECT_NE(changed.out.find("removed " +
	                           data("nautilus/scripts/" + label("Harrowin")) +
	                           "\n"),
	          std::string::npos)
	    << changed.out;
	EXPECT_NE(changed.out.find("removed " + thunar + label("Harrowin") + "\n"),
	          std::string::npos)
	    << changed.out;
	EXPECT_NE(changed.out.find("unchanged " + thunar + label("Quennick")),
	          std::string::npos)
	    << changed.out;
}

} // namespace

namespace
{

// What GLib's parser, Thunar's own, sees in a file: the unique-id of each
// action, one a line; false when it refuses the file.
bool glib_reads(const std::string& file, std::string* ids)
{
	process_result r = run_process({TYPECLIP_MARKUP_CHECK, file});
	*ids = r.out;
	EXPECT_EQ(r.err, "") << file;
	return r.status == 0;
}

// uca.xml is read as XML: what looks like markup inside a comment, a CDATA
// section or an attribute misleads nothing, the user's bytes outside our
// actions stay, and GLib reads the result.
TEST_F(Integrate, ThunarFileIsEditedAsXmlAndGlibReadsIt)
{
	const std::string before =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	    "<!-- my actions; the list ends with </actions> -->\n"
	    "<actions   >\n"
	    "<action>\n\t<name>Caf\xc3\xa9 &amp; more</name>\n"
	    "\t<unique-id>1-1</unique-id>\n"
	    "\t<command><![CDATA[echo </actions> %f]]></command>\n"
	    "</action>\n"
	    "<!-- <action><unique-id>typeclip-Old</unique-id></action> -->\n";
	const std::string after = "</actions  >\n<!-- trailing </actions> -->\n";
	fs::create_directories(config("Thunar"));
	write_file(config("Thunar/uca.xml"), before + after);

	process_result made = integrate();
	ASSERT_EQ(made.status, 0) << made.err;
	std::string uca = read_file(config("Thunar/uca.xml"));
	EXPECT_EQ(uca.substr(0, before.size()), before);
	EXPECT_EQ(uca.substr(uca.size() - after.size()), after);
	std::string ids;
	EXPECT_TRUE(glib_reads(config("Thunar/uca.xml"), &ids)) << uca;
	EXPECT_EQ(ids, "1-1\ntypeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");

	ASSERT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_EQ(read_file(config("Thunar/uca.xml")), before + after);

	// A list without an end tag opens up for ours.
	write_file(config("Thunar/uca.xml"), "<actions/>\n");
	ASSERT_EQ(integrate().status, 0);
	EXPECT_TRUE(glib_reads(config("Thunar/uca.xml"), &ids));
	EXPECT_EQ(ids, "typeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");
}

// Text that is not UTF-8 is refused with the reason, in the file and in
// what an entry would carry; nothing is written that GLib cannot read.
TEST_F(Integrate, TextThatIsNotUtf8IsRefused)
{
	fs::create_directories(config("Thunar"));
	const std::string latin1 =
	    "<?xml version=\"1.0\"?>\n<actions>\n<action><name>Caf\xe9</name>"
	    "<unique-id>1</unique-id></action>\n</actions>\n";
	write_file(config("Thunar/uca.xml"), latin1);
	process_result made = integrate();
	EXPECT_EQ(made.status, 1);
	EXPECT_EQ(made.err,
	          "tracker: " + config("Thunar/uca.xml") +
	              ": not UTF-8 text, which Thunar needs; left as it is\n");
	EXPECT_EQ(read_file(config("Thunar/uca.xml")), latin1);

	fs::remove(config("Thunar/uca.xml"));

	// A boot volume whose name is not UTF-8 cannot be named by an entry.
	std::string odd = make_folder("boot\xff");
	process_options options = session();
	options.env.push_back("BE_BOOT_VOLUME=" + odd);
	process_result refused = run_process({fTracker, "integrate"}, options);
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "tracker: " + path("boot\\xff") +
	                           ": a menu entry cannot name this path\n");
	EXPECT_FALSE(fs::exists(config("Thunar/uca.xml")));
}

} // namespace

namespace
{

constexpr uid_t kOtherUser = 65534; // nobody

// The folders integrate writes in are reached one component at a time: a
// link or a folder of another user on the way stops it there, and a HOME
// that is not the caller's is refused whole (root with sudo -E).
TEST_F(Integrate, FollowsNoLinkAndWritesIntoNoFolderOfAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "another user's folders need root";
	// Another user's home: nothing is written anywhere.
	std::string theirs = make_folder("their home");
	ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
	process_options options = session();
	options.env.push_back("HOME=" + theirs);
	process_result refused = run_process({fTracker, "integrate"}, options);
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "tracker: " + theirs +
	                           ": the home folder belongs to uid 65534, not to "
	                           "the caller; run tracker integrate as that "
	                           "user\n");
	EXPECT_TRUE(fs::is_empty(theirs));

	// A link where the scripts' folder would be, into a folder of root's.
	std::string rootOnly = make_folder("root only");
	fs::create_directories(data(""));
	fs::create_symlink(rootOnly, data("nautilus"));
	// A folder of another user on the way to Caja's scripts.
	fs::create_directories(config("caja"));
	ASSERT_EQ(chown(config("caja").c_str(), kOtherUser, kOtherUser), 0);
	process_result made = integrate();
	EXPECT_EQ(made.status, 1);
	EXPECT_NE(made.err.find("tracker: " + data("nautilus") +
	                        ": a symbolic link, so no menu entry is written "
	                        "there\n"),
	          std::string::npos)
	    << made.err;
	EXPECT_NE(made.err.find("tracker: " + config("caja") +
	                        ": owned by uid 65534, neither the caller nor "
	                        "root, so no menu entry is written there\n"),
	          std::string::npos)
	    << made.err;
	EXPECT_TRUE(fs::is_empty(rootOnly));
	EXPECT_TRUE(fs::is_empty(config("caja")));
	// The other file managers still get theirs.
	EXPECT_TRUE(fs::exists(data("nemo/actions/typeclip-Quennick.nemo_action")));
}

// A uca.xml kept as a link into a dotfiles repository is edited where it
// leads, and stays a link; a link to another user's file is left alone.
TEST_F(Integrate, AThunarFileKeptAsALinkIsEditedWhereItLeads)
{
	const std::string theirs =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<name>Mine</name>\n\t<unique-id>1-1</unique-id>\n</action>\n"
	    "</actions>\n";
	std::string dotfiles = make_folder("home/dotfiles/thunar");
	write_file(dotfiles + "/uca.xml", theirs);
	fs::create_directories(config("Thunar"));
	fs::create_symlink("../../dotfiles/thunar/uca.xml",
	                   config("Thunar/uca.xml"));

	process_result made = integrate();
	ASSERT_EQ(made.status, 0) << made.err;
	EXPECT_TRUE(fs::is_symlink(config("Thunar/uca.xml")));
	std::string ids;
	EXPECT_TRUE(glib_reads(dotfiles + "/uca.xml", &ids));
	EXPECT_EQ(ids, "1-1\ntypeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");
	ASSERT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_TRUE(fs::is_symlink(config("Thunar/uca.xml")));
	EXPECT_EQ(read_file(dotfiles + "/uca.xml"), theirs);

	if (geteuid() != 0)
		return;
	ASSERT_EQ(chown((dotfiles + "/uca.xml").c_str(), kOtherUser, kOtherUser),
	          0);
	process_result refused = integrate();
	EXPECT_EQ(refused.status, 1);
	EXPECT_NE(refused.err.find("tracker: " + config("Thunar/uca.xml") +
	                           ": leads to " + dotfiles +
	                           "/uca.xml, not a plain file of the caller's "
	                           "own that only they may write; left as it is\n"),
	          std::string::npos)
	    << refused.err;
	EXPECT_EQ(read_file(dotfiles + "/uca.xml"), theirs);
}

// Thunar's file is replaced only when it was read whole: one that may not
// be read (mode 000), a FIFO (which hung the read) or a folder in its
// place is left as it is, with the reason, and nothing is made of it.
TEST_F(Integrate, AThunarFileNotReadWholeIsLeftAsItIs)
{
	const std::string theirs =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<name>Mine</name>\n\t<unique-id>1-1</unique-id>\n</action>\n"
	    "</actions>\n";
	const std::string uca = config("Thunar/uca.xml");
	fs::create_directories(config("Thunar"));
	write_file(uca, theirs);
	ASSERT_EQ(chmod(uca.c_str(), 0), 0);
	// Root reads any file: the command runs without the rights that let it.
	std::vector<std::string> argv = {fTracker, "integrate"};
	if (geteuid() == 0)
		argv.insert(argv.begin(),
		            {"/usr/bin/setpriv",
		             "--bounding-set=-dac_override,-dac_read_search", "--"});
	process_result unreadable = run_process(argv, session());
	EXPECT_EQ(unreadable.status, 1);
	EXPECT_EQ(unreadable.err, "tracker: " + uca +
	                              ": cannot be read (Permission denied); "
	                              "left as it is\n");
	struct stat st;
	ASSERT_EQ(stat(uca.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0u);
	EXPECT_EQ(read_file(uca), theirs);
	EXPECT_TRUE(fs::exists(data("nautilus/scripts/" + label("Quennick"))));

	// Anything but a plain file there is refused at once.
	for (const char* kind : {"a FIFO", "a folder"}) {
		SCOPED_TRACE(kind);
		fs::remove(uca);
		ASSERT_EQ(strcmp(kind, "a FIFO") == 0 ? mkfifo(uca.c_str(), 0644)
		                                      : mkdir(uca.c_str(), 0755),
		          0);
		process_options options = session();
		options.timeout_seconds = 15;
		process_result refused = run_process({fTracker, "integrate"}, options);
		EXPECT_EQ(refused.status, 1);
		EXPECT_EQ(refused.err,
		          "tracker: " + uca + ": not a plain file; left as it is\n");
		EXPECT_TRUE(fs::exists(uca));
		EXPECT_FALSE(fs::is_regular_file(uca));
	}
}

// Our actions are known by the mark each carries, not by their id: an
// action of the user's whose id starts "typeclip-" stays, and one with the
// very id ours would take is left alone, with a word. The file keeps its
// mode.
TEST_F(Integrate, ThunarActionsAreOursByTheirMarkAlone)
{
	const std::string theirs =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<name>Mine</name>\n\t<unique-id>typeclip-mine</unique-id>\n"
	    "\t<command>echo %F</command>\n</action>\n</actions>\n";
	const std::string uca = config("Thunar/uca.xml");
	fs::create_directories(config("Thunar"));
	write_file(uca, theirs);
	ASSERT_EQ(chmod(uca.c_str(), 0600), 0);

	process_result made = integrate();
	ASSERT_EQ(made.status, 0) << made.err;
	std::string ids;
	EXPECT_TRUE(glib_reads(uca, &ids));
	EXPECT_EQ(ids, "typeclip-mine\ntypeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");
	struct stat st;
	ASSERT_EQ(stat(uca.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	// Made again: nothing changes, ours once each.
	process_result again = integrate();
	EXPECT_NE(again.out.find("unchanged " + uca + ": Copy type (Lodestrel)\n"),
	          std::string::npos)
	    << again.out;
	EXPECT_TRUE(glib_reads(uca, &ids));
	EXPECT_EQ(ids, "typeclip-mine\ntypeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");

	ASSERT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_EQ(read_file(uca), theirs);
	ASSERT_EQ(stat(uca.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);

	// The user's own action under the id ours would take.
	const std::string clash =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<name>My copy</name>\n\t<unique-id>typeclip-Lodestrel</unique-id>\n"
	    "\t<command>echo %F</command>\n</action>\n</actions>\n";
	write_file(uca, clash);
	process_result clashed = integrate();
	EXPECT_EQ(clashed.status, 1);
	EXPECT_EQ(clashed.err, "tracker: " + uca +
	                           ": the action typeclip-Lodestrel is not one "
	                           "tracker integrate made; left as it is\n");
	EXPECT_TRUE(glib_reads(uca, &ids));
	EXPECT_EQ(ids, "typeclip-Lodestrel\ntypeclip-Harrowin\ntypeclip-Quennick\n"
	               "typeclip-undo\n");
	ASSERT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_EQ(read_file(uca), clash);
}

// A copy of the system's actions that the user never edited follows the
// system's file: after an upgrade of /etc/xdg/Thunar/uca.xml the copy is
// made again from it, and --remove still takes it away whole.
TEST_F(Integrate, ACopyOfTheSystemActionsFollowsItsUpgrade)
{
	auto system_file = [](const std::string& actions) {
		return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" +
		       actions + "</actions>\n";
	};
	const std::string terminal = "<action>\n\t<name>Open Terminal Here</name>\n"
	                             "\t<unique-id>1-1</unique-id>\n</action>\n";
	const std::string search = "<action>\n\t<name>Search Here</name>\n"
	                           "\t<unique-id>1-2</unique-id>\n</action>\n";
	fs::create_directories(fSystemConfig + "/Thunar");
	write_file(fSystemConfig + "/Thunar/uca.xml", system_file(terminal));
	ASSERT_EQ(integrate().status, 0);

	// The system's file is upgraded.
	write_file(fSystemConfig + "/Thunar/uca.xml",
	           system_file(terminal + search));
	process_result upgraded = integrate();
	ASSERT_EQ(upgraded.status, 0) << upgraded.err;
	std::string ids;
	EXPECT_TRUE(glib_reads(config("Thunar/uca.xml"), &ids));
	EXPECT_EQ(ids, "1-1\n1-2\ntypeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");
	EXPECT_NE(upgraded.out.find("changed " + config("Thunar/uca.xml") +
	                            ": the system's actions, as they are now\n"),
	          std::string::npos)
	    << upgraded.out;

	process_result removed = integrate({"--remove"});
	EXPECT_EQ(removed.status, 0) << removed.err;
	EXPECT_FALSE(fs::exists(config("Thunar/uca.xml")));

	// Upgraded again after the copy was made, then removed: still no file.
	ASSERT_EQ(integrate().status, 0);
	write_file(fSystemConfig + "/Thunar/uca.xml", system_file(search));
	ASSERT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_FALSE(fs::exists(config("Thunar/uca.xml")));
}

// Entries are made only for the file managers that are installed (on
// PATH), and the run says which got none; a file manager removed since
// loses its entries, and Thunar's restart is asked only where Thunar is.
TEST_F(Integrate, EntriesOnlyForTheFileManagersInstalled)
{
	std::string programs = make_folder("only thunar");
	fs::create_symlink("/bin/true", programs + "/thunar");
	process_options options = session();
	options.env.push_back("PATH=" + programs);
	process_result made = run_process({fTracker, "integrate"}, options);
	ASSERT_EQ(made.status, 0) << made.err;
	EXPECT_TRUE(fs::exists(config("Thunar/uca.xml")));
	for (const std::string& none :
	     {data("nautilus"), config("caja"), data("nemo"), data("kio"),
	      data("file-manager")})
		EXPECT_FALSE(fs::exists(none)) << none;
	EXPECT_NE(made.out.find("No entries for GNOME Files, Caja, Nemo, "
	                        "Dolphin, PCManFM: not installed (run tracker "
	                        "integrate again after installing one).\n"),
	          std::string::npos)
	    << made.out;
	EXPECT_NE(made.out.find("Restart Thunar"), std::string::npos) << made.out;

	// Thunar gone, Caja there.
	fs::remove(programs + "/thunar");
	fs::create_symlink("/bin/true", programs + "/caja");
	process_result moved = run_process({fTracker, "integrate"}, options);
	ASSERT_EQ(moved.status, 0) << moved.err;
	EXPECT_FALSE(fs::exists(config("Thunar/uca.xml")));
	EXPECT_TRUE(fs::exists(config("caja/scripts/" + label("Quennick"))));
	EXPECT_NE(moved.out.find("removed " + config("Thunar/uca.xml") +
	                         ": Paste type (Quennick)\n"),
	          std::string::npos)
	    << moved.out;
	EXPECT_EQ(moved.out.find("Restart Thunar"), std::string::npos) << moved.out;
}

// "Move" of a tool of the system add-on folder puts a link to it into the
// user's: --remove takes that link away with the entries, and the empty
// add-on folders with it. A link of the user's to another tool stays.
TEST_F(Integrate, RemoveTakesTheLinkOfAMoveOfASystemTool)
{
	std::string userAddons = boot() + "/home/config/add-ons/Tracker";
	for (const char* name : kAddons)
		fs::remove(userAddons + "/" + name);
	fs::create_directories(fSystemAddons);
	fs::copy_file(bin_path("Lodestrel"), fSystemAddons + "/Lodestrel");
	auto move_system_tool = [&]() {
		process_options options = session();
		options.env.push_back("BE_ALERT_CHOICE=1");
		// The layer of the tracker that integrates, whose system folder
		// this is (a built tool names the build's own).
		options.env.push_back(
		    "LD_LIBRARY_PATH=" + fs::path(fTracker).parent_path().string() +
		    "/../lib");
		process_result moved =
		    run_process({fSystemAddons + "/Lodestrel"}, options);
		ASSERT_EQ(moved.status, 0) << moved.err;
		ASSERT_TRUE(fs::is_symlink(userAddons + "/Lodestrel"));
	};
	move_system_tool();
	make_folder("my tools");
	std::string mine = make_file("my tools/Mine");
	ASSERT_EQ(chmod(mine.c_str(), 0755), 0);
	fs::create_symlink(mine, userAddons + "/Mine");
	ASSERT_EQ(integrate().status, 0);
	EXPECT_TRUE(
	    fs::exists(data("nemo/actions/typeclip-Lodestrel.nemo_action")));

	process_result removed = integrate({"--remove"});
	EXPECT_EQ(removed.status, 0) << removed.err;
	EXPECT_FALSE(fs::exists(fs::symlink_status(userAddons + "/Lodestrel")));
	EXPECT_TRUE(fs::is_symlink(userAddons + "/Mine"));
	EXPECT_NE(removed.out.find("removed /boot/home/config/add-ons/Tracker/"
	                           "Lodestrel (" +
	                           userAddons + "/Lodestrel)\n"),
	          std::string::npos)
	    << removed.out;
	EXPECT_TRUE(fs::exists(fSystemAddons + "/Lodestrel"));

	// With the link alone there, its folders go too, when empty.
	fs::remove(userAddons + "/Mine");
	move_system_tool();
	ASSERT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_FALSE(fs::exists(boot() + "/home/config/add-ons"));
	for (const std::string& made :
	     {data("nautilus"), config("caja"), data("nemo"), data("kio"),
	      data("file-manager"), config("Thunar")})
		EXPECT_FALSE(fs::exists(made)) << made;
}

// Out of descriptors, the run says so: it never takes a folder it could
// not read for one without add-ons ("No add-on is installed"), and never
// removes the entries of an add-on it could not look at.
TEST_F(Integrate, OutOfDescriptorsItSaysTheCause)
{
#ifdef TYPECLIP_SANITIZED
	GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to "
	                "check an object's type, and reports its failure as a "
	                "fault of the program";
#endif
	ASSERT_EQ(integrate().status, 0);
	for (int limit = 4; limit <= 12; limit++) {
		SCOPED_TRACE(limit);
		process_result r = run_process({"/usr/bin/prlimit",
		                                "--nofile=" + std::to_string(limit),
		                                fTracker, "integrate"},
		                               session());
		EXPECT_EQ(r.out.find("No add-on is installed"), std::string::npos)
		    << r.out;
		if (r.status != 0) {
			EXPECT_NE(r.err.find("Too many open files"), std::string::npos)
			    << r.err;
		}
		for (const char* name : kAddons)
			EXPECT_TRUE(fs::exists(data("nemo/actions/typeclip-" +
			                            std::string(name) + ".nemo_action")))
			    << name;
		std::string ids;
		EXPECT_TRUE(glib_reads(config("Thunar/uca.xml"), &ids));
		EXPECT_EQ(ids, "typeclip-Lodestrel\ntypeclip-Harrowin\n"
		               "typeclip-Quennick\ntypeclip-undo\n");
	}
}

} // namespace

namespace
{

// A made entry whose mode the user changed is "changed" back to the mode
// its file manager needs, and then "unchanged".
TEST_F(Integrate, AnEntryWhoseModeWasChangedIsChangedBack)
{
	const std::string script = data("nautilus/scripts/" + label("Quennick"));
	const std::string action =
	    data("nemo/actions/typeclip-Quennick.nemo_action");
	ASSERT_EQ(integrate().status, 0);
	ASSERT_EQ(chmod(script.c_str(), 0644), 0);
	ASSERT_EQ(chmod(action.c_str(), 0755), 0);
	const std::string text = read_file(script);

	process_result changed = integrate();
	EXPECT_EQ(changed.status, 0) << changed.err;
	EXPECT_NE(changed.out.find("changed " + script + "\n"), std::string::npos)
	    << changed.out;
	EXPECT_NE(changed.out.find("changed " + action + "\n"), std::string::npos)
	    << changed.out;
	struct stat st;
	ASSERT_EQ(stat(script.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0755u);
	ASSERT_EQ(stat(action.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0644u);
	EXPECT_EQ(read_file(script), text);

	process_result again = integrate();
	EXPECT_NE(again.out.find("unchanged " + script + "\n"), std::string::npos)
	    << again.out;
	EXPECT_NE(again.out.find("unchanged " + action + "\n"), std::string::npos)
	    << again.out;
}

// A uca.xml kept as a link to a file that holds only what integrate made:
// --remove takes our actions out of the file where the link leads and
// keeps both the file and the link.
TEST_F(Integrate, RemoveKeepsAThunarFileKeptAsALink)
{
	std::string dotfiles = make_folder("home/dotfiles/thunar");
	fs::create_directories(config("Thunar"));
	fs::create_symlink("../../dotfiles/thunar/uca.xml",
	                   config("Thunar/uca.xml"));
	ASSERT_EQ(integrate().status, 0);
	std::string ids;
	EXPECT_TRUE(glib_reads(dotfiles + "/uca.xml", &ids));
	// Copy, Cut, Paste, Undo, as Thunar shows them.
	EXPECT_EQ(ids, "typeclip-Lodestrel\ntypeclip-Harrowin\n"
	               "typeclip-Quennick\ntypeclip-undo\n");

	process_result removed = integrate({"--remove"});
	EXPECT_EQ(removed.status, 0) << removed.err;
	EXPECT_TRUE(fs::is_symlink(config("Thunar/uca.xml")));
	ASSERT_TRUE(fs::is_regular_file(dotfiles + "/uca.xml"));
	EXPECT_TRUE(glib_reads(dotfiles + "/uca.xml", &ids));
	EXPECT_EQ(ids, "");
}

// A link planted where a file is written before it is renamed into place
// (uca.xml's, a script's) is never written through: the file it leads to
// keeps its bytes and mode, and each entry is made as a file of its own.
TEST_F(Integrate, ALinkAtAFilesTemporaryIsNotWrittenThrough)
{
	const std::string victim = make_file("victim", "mine\n");
	ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
	const std::string script = data("nautilus/scripts/" + label("Quennick"));
	fs::create_directories(config("Thunar"));
	fs::create_directories(data("nautilus/scripts"));
	for (const std::string& file : {config("Thunar/uca.xml"), script})
		fs::create_symlink(victim, file + ".typeclip-new");

	process_result made = integrate();
	EXPECT_EQ(made.status, 0) << made.err;
	EXPECT_EQ(read_file(victim), "mine\n");
	struct stat st;
	ASSERT_EQ(stat(victim.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	// The entries are made as files of their own.
	for (const std::string& file : {config("Thunar/uca.xml"), script}) {
		EXPECT_FALSE(fs::is_symlink(file)) << file;
		EXPECT_TRUE(fs::is_regular_file(file)) << file;
		EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".typeclip-new")))
		    << file;
	}

	// The same link planted by another process right before the
	// temporary is opened: the write is refused, nothing goes through it.
	fs::remove(config("Thunar/uca.xml"));
	process_options options = session();
	options.env.push_back(
	    preload_setting(std::string(TYPECLIP_TEST_DIR) + "/fault_injector.so"));
	options.env.push_back("FAULT_CALLS=open");
	options.env.push_back("FAULT_PATH=*/uca.xml.typeclip-new");
	options.env.push_back("FAULT_SWAP=" + victim);
	process_result raced = run_process({fTracker, "integrate"}, options);
	EXPECT_EQ(raced.status, 1);
	EXPECT_NE(raced.err.find(config("Thunar/uca.xml")), std::string::npos)
	    << raced.err;
	EXPECT_EQ(read_file(victim), "mine\n");
	EXPECT_FALSE(fs::exists(fs::symlink_status(config("Thunar/uca.xml"))));
}

} // namespace

namespace
{

// A link named as integrate names its entries is the user's, even when it
// leads to an entry integrate made: it is neither removed nor replaced.
TEST_F(Integrate, ALinkNamedAsAnEntryIsTheUsers)
{
	ASSERT_EQ(integrate().status, 0);
	const std::string made = data("nemo/actions/typeclip-Quennick.nemo_action");
	const std::string link = data("nemo/actions/typeclip-Gone.nemo_action");
	fs::create_symlink(made, link);
	EXPECT_EQ(integrate().status, 0);
	EXPECT_EQ(integrate({"--remove"}).status, 0);
	EXPECT_TRUE(fs::is_symlink(link));
}

// What --remove tells of the entries it took away is shown escaped: a
// folder whose name holds a terminal's control sequence prints none.
TEST_F(Integrate, RemovedEntriesAreToldEscaped)
{
	ASSERT_EQ(integrate().status, 0);
	const std::string odd = "data\x1b[31m";
	const std::string made = data("nemo/actions/typeclip-Quennick.nemo_action");
	fs::create_directories(path("home/" + odd + "/nemo/actions"));
	fs::copy_file(made, path("home/" + odd +
	                         "/nemo/actions/typeclip-Quennick.nemo_action"));
	process_options options = session();
	options.env.push_back("XDG_DATA_HOME=" + path("home/" + odd));
	process_result removed =
	    run_process({fTracker, "integrate", "--remove"}, options);
	EXPECT_EQ(removed.status, 0) << removed.err;
	EXPECT_NE(removed.out.find("removed "), std::string::npos) << removed.out;
	EXPECT_EQ(removed.out.find('\x1b'), std::string::npos) << removed.out;
	EXPECT_FALSE(fs::exists(
	    path("home/" + odd + "/nemo/actions/typeclip-Quennick.nemo_action")));
}

// uca.xml swapped for a link to another file right before integrate opens
// it: the file is not read through the link, and nothing of the other
// file is written into Thunar's.
TEST_F(Integrate, AThunarFileSwappedForALinkIsNotReadThroughIt)
{
	const std::string other =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
	    "\t<name>Theirs</name>\n\t<unique-id>other-1</unique-id>\n"
	    "</action>\n</actions>\n";
	const std::string victim = make_file("other.xml", other);
	fs::create_directories(config("Thunar"));
	write_file(config("Thunar/uca.xml"),
	           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n"
	           "</actions>\n");
	process_options options = session();
	options.env.push_back(
	    preload_setting(std::string(TYPECLIP_TEST_DIR) + "/fault_injector.so"));
	options.env.push_back("FAULT_CALLS=open");
	// The folder is reached by its descriptor.
	options.env.push_back("FAULT_PATH=/proc/self/fd/*/uca.xml");
	options.env.push_back("FAULT_TIMES=1");
	options.env.push_back("FAULT_SWAP=" + victim);
	process_result raced = run_process({fTracker, "integrate"}, options);
	EXPECT_EQ(raced.status, 1);
	EXPECT_EQ(read_file(victim), other);
	std::error_code error;
	if (!fs::is_symlink(config("Thunar/uca.xml"), error)) {
		EXPECT_EQ(read_file(config("Thunar/uca.xml")).find("other-1"),
		          std::string::npos);
	}
}

} // namespace
