// The test support's process runner: what a test relies on when a program
// under test hangs or leaves something behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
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

} // namespace
