// The application object and app_info, and the alert on each of the ways
// it can show: a setting, a dialog program, the terminal, or nowhere.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Alert.h>
#include <Application.h>
#include <Path.h>
#include <Roster.h>

#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

class Application : public ScratchTest
{
};

TEST_F(Application, GetAppInfoNamesTheRunningExecutable)
{
	EXPECT_EQ(be_app, nullptr);
	BApplication* app = new BApplication("application/x-vnd.typeclip-test");
	EXPECT_EQ(be_app, app);
	ASSERT_EQ(app->InitCheck(), B_OK);
	EXPECT_STREQ(app->Signature(), "application/x-vnd.typeclip-test");
	// Run has to come back by itself, since Quit is called only after it, from the same thread.
	EXPECT_EQ(app->Run(), 0);
	app->Quit();

	app_info info;
	ASSERT_EQ(be_app->GetAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, getpid());
	// The test runs in the main thread, where Linux gives the thread the same id as the process.
	EXPECT_EQ(info.thread, gettid());
	EXPECT_STREQ(info.signature, "application/x-vnd.typeclip-test");
	BPath path(&info.ref);
	ASSERT_EQ(path.InitCheck(), B_OK);
	// The kernel's own link to the running binary is the reference, resolved so that both sides
	// are free of symbolic links.
	EXPECT_EQ(path.Path(), fs::canonical("/proc/self/exe").string());
	EXPECT_EQ(be_app->GetAppInfo(NULL), B_BAD_VALUE);

	// Deleting the object must clear the global, as the first expectation of this test needs a
	// null be_app if it is run again in the same process.
	delete be_app;
	EXPECT_EQ(be_app, nullptr);
}

TEST_F(Application, MalformedSignatureIsReported)
{
	// The long signature has 12 + 300 = 312 characters and is well formed apart from its length.
	// The others are absent, empty, of the wrong supertype, or lack a subtype.
	const std::string tooLong = "application/" + std::string(300, 'x');
	for (const char* signature : {(const char*)NULL, "", "text/plain",
	                              "application/", tooLong.c_str()}) {
		SCOPED_TRACE(signature != NULL ? signature : "NULL");
		// Starting from B_OK shows that the constructor itself wrote the error.
		status_t error = B_OK;
		BApplication* app = new BApplication(signature, &error);
		EXPECT_EQ(error, B_BAD_VALUE);
		EXPECT_EQ(app->InitCheck(), B_BAD_VALUE);
		delete app;
		EXPECT_EQ(be_app, nullptr);
	}
}

TEST(AppInfo, StartsEmpty)
{
	app_info info;
	EXPECT_EQ(info.thread, 0);
	EXPECT_EQ(info.team, 0);
	EXPECT_EQ(info.flags, 0u);
	EXPECT_EQ(info.ref.name, nullptr);
	EXPECT_STREQ(info.signature, "");
}

TEST(Alert, ChoiceSettingAnswersAtOnce)
{
	// A number comes back as it stands, even 7 or -3 for an alert of two buttons. Text that is not
	// wholly a number, such as "1x", gives -1, and so do the empty string and a value too large
	// for int32.
	const struct {
		const char* setting;
		int32 expected;
	} cases[] = {
	    {"0", 0},  {"1", 1},   {"2", 2},
	    {"7", 7},  {"-3", -3}, {"", -1},
	    {"x", -1}, {"1x", -1}, {"99999999999", -1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.setting);
		setenv("BE_ALERT_CHOICE", c.setting, 1);
		BAlert* alert = new BAlert("Title", "Text", "Don't move", "Move", NULL,
		                           B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
		EXPECT_EQ(alert->CountButtons(), 2);
		EXPECT_EQ(alert->Go(), c.expected);
	}
	// The environment belongs to the whole test process, so a setting left here would answer the
	// alerts of later tests.
	unsetenv("BE_ALERT_CHOICE");
}

// A stand-in for zenity on PATH: it writes its arguments, NUL-separated,
// to $FAKE_ZENITY_LOG, prints $FAKE_ZENITY_PRINT and exits with
// $FAKE_ZENITY_EXIT.
class AlertShown : public ScratchTest
{
protected:
	void SetUp() override
	{
		ScratchTest::SetUp();
		make_folder("bin");
		std::string zenity = make_file(
		    "bin/zenity", "#!/bin/sh\n"
		                  "printf '%s\\0' \"$@\" > \"$FAKE_ZENITY_LOG\"\n"
		                  "[ -n \"$FAKE_ZENITY_PRINT\" ] && printf '%s\\n' "
		                  "\"$FAKE_ZENITY_PRINT\"\n"
		                  "exit \"${FAKE_ZENITY_EXIT:-0}\"\n");
		// Without the execute bit a search of PATH would pass the script over.
		chmod(zenity.c_str(), 0755);
	}

	process_result go(const std::vector<std::string>& texts,
	                  std::vector<std::string> env)
	{
		// The helper runs as a process of its own, so each case can have its own environment and
		// its printed index can be read from standard output.
		std::vector<std::string> argv{std::string(TYPECLIP_TEST_DIR) +
		                              "/appkit_alert_go"};
		argv.insert(argv.end(), texts.begin(), texts.end());
		// The stand-in first, unless the case names a PATH of its own.
		env.insert(env.begin(), "PATH=" + path("bin") + ":/usr/bin:/bin");
		env.push_back("FAKE_ZENITY_LOG=" + path("zenity.log"));
		process_options options;
		options.env = env;
		// What the developer's session has set must not decide the outcome. A case that passes one
		// of these names in env still counts on getting it.
		options.unset = {"BE_ALERT_CHOICE", "DISPLAY", "WAYLAND_DISPLAY"};
		return run_process(argv, options);
	}

	// Splits the log at its NUL bytes. The script ends each argument with one, so "a\0\0b\0" gives
	// "a", "" and "b": empty arguments survive, and so do those with spaces or newlines.
	std::vector<std::string> zenity_arguments()
	{
		std::string log = read_file(path("zenity.log"));
		std::vector<std::string> args;
		size_t start = 0;
		for (size_t end; (end = log.find('\0', start)) != std::string::npos;
		     start = end + 1)
			args.push_back(log.substr(start, end - start));
		return args;
	}
};

TEST_F(AlertShown, DialogGetsEachTextAsOneArgumentAndMapsTheAnswer)
{
	// Shell syntax and markup in one text: it must arrive unchanged as a single argument, with
	// neither the command run nor the tags interpreted.
	const std::string text = "Move $(touch pwned) <b>me</b>? `id`";
	// Exit 0 stands for the last button, so index 2 of three. Exit 1 stands for the first, unless
	// the middle label was printed, which gives 1. With one button, first and last are both 0. An
	// exit status outside these two, such as 5, gives -1.
	const struct {
		std::vector<std::string> buttons;
		std::string exit;
		std::string print;
		std::string expected;
	} cases[] = {
	    {{"Don't move", "Move"}, "0", "", "1\n"},
	    {{"Don't move", "Move"}, "1", "", "0\n"},
	    {{"Left", "Middle", "Right"}, "1", "Middle", "1\n"},
	    {{"Left", "Middle", "Right"}, "1", "", "0\n"},
	    {{"Left", "Middle", "Right"}, "0", "", "2\n"},
	    {{"Interesting.."}, "0", "", "0\n"},
	    {{"Don't move", "Move"}, "5", "", "-1\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.buttons.back() + " exit " + c.exit);
		std::vector<std::string> texts{"The title", text};
		texts.insert(texts.end(), c.buttons.begin(), c.buttons.end());
		process_result result =
		    go(texts, {"DISPLAY=:99", "FAKE_ZENITY_EXIT=" + c.exit,
		               "FAKE_ZENITY_PRINT=" + c.print});
		EXPECT_EQ(result.out, c.expected);
		EXPECT_EQ(result.status, 0);

		std::vector<std::string> args = zenity_arguments();
		auto after = [&](const std::string& option) {
			// The bound i + 1 < size keeps the value inside the list when the option comes last,
			// and also holds for an empty list, where size - 1 would wrap around.
			for (size_t i = 0; i + 1 < args.size(); i++) {
				if (args[i] == option)
					return args[i + 1];
			}
			return std::string("(missing)");
		};
		EXPECT_EQ(after("--title"), "The title");
		EXPECT_EQ(after("--text"), text);
		EXPECT_EQ(after("--ok-label"), c.buttons.back());
		if (c.buttons.size() > 1) {
			EXPECT_EQ(after("--cancel-label"), c.buttons.front());
		}
		if (c.buttons.size() == 3) {
			EXPECT_EQ(after("--extra-button"), c.buttons[1]);
		}
		EXPECT_NE(std::find(args.begin(), args.end(), "--no-markup"),
		          args.end());
	}
	// The touch command in the text would make this file if a shell ever expanded it.
	EXPECT_FALSE(fs::exists(path("pwned")));
	EXPECT_FALSE(fs::exists(root() + "/../pwned"));
}

TEST_F(AlertShown, ChoiceSettingShowsNothing)
{
	process_result result =
	    go({"Title", "Text", "A", "B"}, {"DISPLAY=:99", "BE_ALERT_CHOICE=1"});
	EXPECT_EQ(result.out, "1\n");
	// The script writes its log whenever it runs, so no log means that it was not started.
	EXPECT_FALSE(fs::exists(path("zenity.log")));
}

TEST_F(AlertShown, WithNoDisplayAndNoTerminalGoGivesMinusOne)
{
	// run_process starts the program in a session of its own, with no
	// controlling terminal.
	process_result result = go({"Title", "Text", "A", "B"}, {});
	EXPECT_EQ(result.out, "-1\n");
	// A display, but no zenity to show on it.
	fs::remove(path("bin/zenity"));
	// PATH holds just the emptied folder here, so a zenity installed on the machine cannot step
	// in.
	result =
	    go({"Title", "Text", "A", "B"}, {"DISPLAY=:99", "PATH=" + path("bin")});
	EXPECT_EQ(result.out, "-1\n");
	EXPECT_FALSE(fs::exists(path("zenity.log")));
	// A real zenity, but a display that nobody serves: zenity gives up as
	// Cancel would, yet no button was pressed.
	if (access("/usr/bin/zenity", X_OK) == 0) {
		result = go({"Title", "Text", "A", "B"},
		            {"DISPLAY=:99", "PATH=/usr/bin:/bin"});
		EXPECT_EQ(result.out, "-1\n");
	}
}

// Runs the alert helper on a terminal of its own, with standard output in
// a file, types answer on the terminal and returns what it showed there.
struct terminal_run {
	std::string shown; // everything written to the terminal
	std::string out;   // standard output
};

// forkpty makes the child a session leader with the new terminal as its controlling terminal and
// its standard streams. The parent keeps the master end, where it reads what is shown and writes
// what a user would type.
terminal_run run_on_terminal(const std::string& outFile,
                             const std::vector<std::string>& args,
                             const std::string& answer)
{
	int master;
	fflush(stdout);
	pid_t pid = forkpty(&master, NULL, NULL, NULL);
	if (pid == 0) {
		int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		// Only standard output moves to the file, which keeps the printed index apart from the
		// alert's own text on the terminal.
		dup2(out, 1);
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		unsetenv("BE_ALERT_CHOICE");
		std::vector<std::string> all{std::string(TYPECLIP_TEST_DIR) +
		                             "/appkit_alert_go"};
		all.insert(all.end(), args.begin(), args.end());
		// The pointers refer into the strings of all, which must therefore stay unchanged until
		// execv; the list has to end with a null pointer.
		std::vector<char*> argv;
		for (std::string& arg : all)
			argv.push_back(arg.data());
		argv.push_back(NULL);
		execv(argv[0], argv.data());
		// Reached only when execv fails. _exit leaves without running the test program's exit
		// handlers in the child.
		_exit(127);
	}
	terminal_run run;
	bool answered = false;
	// Should the helper never finish, the alarm signal ends the test program instead of letting
	// the read block for ever.
	alarm(30);
	while (true) {
		char buffer[1024];
		ssize_t got = read(master, buffer, sizeof(buffer));
		if (got <= 0)
			break; // EIO once the child has closed the terminal
		run.shown.append(buffer, got);
		// The search covers all text so far, because the prompt may be split between two reads.
		// The answer is written once, so a case with several lines supplies the replies to later
		// prompts as well.
		if (!answered && run.shown.find("Choose") != std::string::npos) {
			if (answer.empty()) {
				// End of input on the terminal.
				char eof = 4;
				write(master, &eof, 1);
			} else {
				write(master, answer.data(), answer.size());
			}
			answered = true;
		}
	}
	int status;
	waitpid(pid, &status, 0);
	alarm(0);
	close(master);
	// Read after waitpid, when the helper has ended and its output is complete.
	run.out = read_file(outFile);
	return run;
}

TEST_F(AlertShown, TerminalShowsTheAlertThereAndReadsTheChoice)
{
	// A choice may be a label or a number counted from 1, so "1" gives index 0. In the third case
	// 9 is out of range and "nope" is no label; both are passed over, and "  2 " is taken despite
	// its spaces. End of input gives -1.
	const struct {
		std::string answer;
		std::string expected;
	} cases[] = {
	    {"Move\n", "1\n"},
	    {"1\n", "0\n"},
	    {"9\nnope\n  2 \n", "1\n"},
	    {"", "-1\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.answer);
		terminal_run run = run_on_terminal(
		    path("out"),
		    {"Move it?", "Line one\x1b[31m red", "Don't move", "Move"},
		    c.answer);
		EXPECT_EQ(run.out, c.expected);
		EXPECT_NE(run.shown.find("Move it?"), std::string::npos);
		EXPECT_NE(run.shown.find("1) Don't move"), std::string::npos);
		EXPECT_NE(run.shown.find("2) Move"), std::string::npos);
		// The escape sequence reaches the terminal defused.
		EXPECT_NE(run.shown.find("Line one?[31m red"), std::string::npos);
		EXPECT_EQ(run.shown.find('\x1b'), std::string::npos);
	}
}

} // namespace
