// The test support's process runner: what a test relies on when a program
// under test hangs or leaves something behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "process.h"

namespace
{

// Whether pid names a live process (not gone, not a zombie).
bool alive_now(pid_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string pid_field, name, state;
	if (!(stat >> pid_field >> name >> state))
		return false;
	return state != "Z" && state != "X";
}

// The number of lines in the file at path.
int lines(const std::string& path)
{
	std::ifstream in(path);
	int count = 0;
	for (std::string line; std::getline(in, line);)
		count++;
	return count;
}

// Whether pid is still alive after the short while a killed process takes
// to end.
bool alive(pid_t pid)
{
	for (int i = 0; i < 100 && alive_now(pid); i++)
		usleep(10000);
	return alive_now(pid);
}

TEST(RunProcess, TimeoutEndsTheWholeProcessGroup)
{
	// The shell leaves a child behind that holds the output pipes open.
	process_options options;
	options.timeout_seconds = 1;
	auto start = std::chrono::steady_clock::now();
	process_result result =
	    run_process({"/bin/sh", "-c", "sleep 300 & echo $!; wait"}, options);
	auto spent = std::chrono::steady_clock::now() - start;
	EXPECT_EQ(result.status, 128 + SIGKILL);
	EXPECT_LT(spent, std::chrono::seconds(30));
	ASSERT_FALSE(result.out.empty());
	EXPECT_FALSE(alive(std::stoi(result.out)));
}

TEST(RunProcess, InputOutputErrorsAndStatusArriveWhole)
{
	process_options options;
	options.input = std::string(1 << 20, 'x'); // more than a pipe holds
	options.env = {"GREETING=hello"};
	process_result result = run_process(
	    {"/bin/sh", "-c", "wc -c; echo \"$GREETING\" >&2; exit 3"}, options);
	EXPECT_EQ(result.out, "1048576\n");
	EXPECT_EQ(result.err, "hello\n");
	EXPECT_EQ(result.status, 3);
}

TEST(ChildProcess, StopEndsTheWholeProcessGroup)
{
	child_process child;
	ASSERT_TRUE(child.start({"/bin/sh", "-c", "sleep 300 & echo $!; wait"}));
	std::string line = child.read_line();
	ASSERT_FALSE(line.empty());
	pid_t left = std::stoi(line);
	EXPECT_TRUE(alive_now(left));
	child.stop();
	EXPECT_FALSE(child.running());
	EXPECT_FALSE(alive(left));
}

// A program beside the test leaves processes of its own: one in its
// group, one in a session of its own, one whose parent has gone (as a
// daemon or a bus that a library launched does). Every one of them ends
// when the test stops it, and when the test process is killed before it
// can, whether the program runs in the background or to its end.
TEST(BackgroundProcess, EverythingItStartedEndsWithTheTestEvenKilled)
{
	enum how { kStopped, kKilled, kKilledInARun };
	for (how end : {kStopped, kKilled, kKilledInARun}) {
		SCOPED_TRACE(end == kStopped  ? "stopped"
		             : end == kKilled ? "the test process killed"
		                              : "the test process killed in a run");
		char folder[] = "/tmp/typeclip-watchdog-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		std::string pids = std::string(folder) + "/pids";
		std::string script = "sleep 300 & echo $! >>'" + pids +
		                     "'; setsid sleep 300 & echo $! >>'" + pids +
		                     "'; (setsid sleep 300 & echo $! >>'" + pids +
		                     "'); echo $$ >>'" + pids + "'; wait";

		pid_t test = fork();
		ASSERT_GE(test, 0);
		if (test == 0) {
			// The test process: it runs the program, then waits to be
			// killed, or stops it.
			if (end == kKilledInARun)
				run_process({"/bin/sh", "-c", script});
			background_process server;
			if (!server.start({"/bin/sh", "-c", script},
			                  std::string(folder) + "/log"))
				_exit(1);
			for (int i = 0; i < 500 && end == kStopped; i++) {
				if (lines(pids) == 4) {
					server.stop();
					break;
				}
				usleep(10000);
			}
			pause();
			_exit(0);
		}
		for (int i = 0; i < 500 && lines(pids) < 4; i++)
			usleep(10000);
		if (end != kStopped)
			kill(test, SIGKILL);
		std::vector<pid_t> left;
		std::ifstream in(pids);
		for (std::string line; std::getline(in, line);)
			left.push_back(std::stoi(line));
		EXPECT_EQ(left.size(), 4u);
		for (pid_t pid : left) {
			for (int i = 0; i < 500 && alive_now(pid); i++)
				usleep(10000);
			EXPECT_FALSE(alive_now(pid)) << pid;
			kill(pid, SIGKILL);
		}
		kill(test, SIGKILL);
		waitpid(test, nullptr, 0);
		std::filesystem::remove_all(folder);
	}
}

} // namespace
