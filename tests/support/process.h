// Running a program of the project as a child process and capturing what
// it prints, for tests that go through the real executables.
#ifndef TYPECLIP_TEST_PROCESS_H
#define TYPECLIP_TEST_PROCESS_H

#include <string>
#include <vector>

struct process_result {
	std::string out;  // everything on standard output
	std::string err;  // everything on standard error
	int status = -1;  // exit status, or 128 + the signal that ended it
};

struct process_options {
	std::vector<std::string> env;  // "NAME=VALUE" added to (or replacing in) the environment
	std::vector<std::string> unset; // names removed from the environment
	std::string input;             // written to standard input, then closed
	std::string cwd;               // working folder; empty: the current one
	int timeout_seconds = 60;      // the child is killed after this long
};

// Run argv[0] (a path) with the arguments argv[1...].
process_result run_process(const std::vector<std::string>& argv,
	const process_options& options = {});

// The path of a program in the build's bin folder.
std::string bin_path(const std::string& name);

// Run build/bin/tracker with args.
process_result run_tracker(const std::vector<std::string>& args,
	const process_options& options = {});

#endif
