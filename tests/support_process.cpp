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

// A server beside the test leaves processes of its own: one in its group,
// one in a session of its own, one whose parent has gone (as a daemon or
// a bus that a library launched does). Every one of them ends when the test
// stops the server, and when the test process is killed before it can.
TEST(BackgroundProcess, EverythingItStartedEndsWithTheTestEvenKilled)
{
	for (bool killed : {false, true}) {
		SCOPED_TRACE(killed ? "the test process killed" : "stopped");
		char folder[] = "/tmp/typeclip-watchdog-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		std::string pids = std::string(folder) + "/pids";
		std::string script = "sleep 300 & echo $! >>'" + pids +
		                     "'; setsid sleep 300 & echo $! >>'" + pids +
		                     "'; (setsid sleep 300 & echo $! >>'" + pids +
		                     "'); echo $$ >>'" + pids + "'; wait";

		int ready[2];
		ASSERT_EQ(pipe(ready), 0);
		pid_t test = fork();
		ASSERT_GE(test, 0);
		if (test == 0) {
			// The test process: it starts the server, then waits to be
			// killed, or stops it.
			background_process server;
			bool started = server.start({"/bin/sh", "-c", script},
			                            std::string(folder) + "/log");
			for (int i = 0; i < 500 && started; i++) {
				std::ifstream in(pids);
				std::string line;
				int lines = 0;
				while (std::getline(in, line))
					lines++;
				if (lines == 4)
					break;
				usleep(10000);
			}
			if (write(ready[1], started ? "y" : "n", 1) != 1 || !started)
				_exit(1);
			if (!killed)
				server.stop();
			pause();
			_exit(0);
		}
		close(ready[1]);
		char answer = 'n';
		ASSERT_EQ(read(ready[0], &answer, 1), 1);
		close(ready[0]);
		EXPECT_EQ(answer, 'y');
		if (killed)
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
