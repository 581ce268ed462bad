// rsrc: attach the application resources to a deliverable, or list the
// resources of any file.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app_resource_set.h"
#include "list_resources.h"

namespace
{

// Printed to stderr with exit status 2 for a wrong call, while a file that fails gives status 1.
const char kUsage[] = "usage: rsrc attach FILE\n"
                      "       rsrc list FILE...\n";

const char kHelp[] =
    "usage: rsrc attach FILE\n"
    "       rsrc list FILE...\n"
    "\n"
    "attach  build the five application resources from the section\n"
    "        .typeclip.rsrc of the ELF file FILE and attach them after its\n"
    "        image, replacing any resources it had\n"
    "list    print the resources of each FILE, one a line: index, type,\n"
    "        id, name, size and value, separated by tabs (under a line\n"
    "        \"FILE:\" when there are several files)\n"
    "\n"
    "  -h, --help  show this help\n";

void report(const char* file, const std::string& error)
{
	fprintf(stderr, "rsrc: %s: %s\n", file, error.c_str());
}

int attach(const char* file)
{
	std::string error;
	if (!attach_app_resources(file, &error)) {
		report(file, error);
		return 1;
	}
	return 0;
}

// A file that fails is reported and the rest are still listed; the result is 1 if at least one
// failed.
int list(char** files, int count)
{
	int result = 0;
	for (int i = 0; i < count; i++) {
		std::ifstream in(files[i], std::ios::binary);
		if (!in) {
			report(files[i], strerror(errno));
			result = 1;
			continue;
		}
		std::ostringstream content;
		content << in.rdbuf();
		// Printed only after the whole listing has succeeded, so a failed file leaves neither a
		// heading nor part of its lines on stdout.
		std::string out, error;
		if (!list_resources(content.str(), &out, &error)) {
			report(files[i], error);
			result = 1;
			continue;
		}
		if (count > 1)
			printf("%s:\n", files[i]);
		fputs(out.c_str(), stdout);
	}
	return result;
}

} // namespace

int main(int argc, char** argv)
{
	static const option options[] = {
	    {"help", no_argument, nullptr, 'h'},
	    {nullptr, 0, nullptr, 0},
	};
	int c;
	// The leading + stops at the first argument that is not an option, so in "rsrc list -h" the -h
	// is taken as a file name.
	while ((c = getopt_long(argc, argv, "+h", options, nullptr)) != -1) {
		if (c == 'h') {
			fputs(kHelp, stdout);
			return 0;
		}
		fputs(kUsage, stderr);
		return 2;
	}
	// For "rsrc list a b" rest is 3, and list gets the two names after the command word.
	int rest = argc - optind;
	char** args = argv + optind;
	if (rest == 2 && strcmp(args[0], "attach") == 0)
		return attach(args[1]);
	if (rest >= 2 && strcmp(args[0], "list") == 0)
		return list(args + 1, rest - 1);
	fputs(kUsage, stderr);
	return 2;
}
