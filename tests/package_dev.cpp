// The development package: another program builds against the libbe that
// typeclip-dev and typeclip install (with dpkg, into a root of the
// test's own) and runs with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

class DevelopmentPackage : public ScratchTest
{
};

process_options waiting_up_to(int seconds)
{
	process_options options;
	options.timeout_seconds = seconds;
	return options;
}

TEST_F(DevelopmentPackage, AProgramBuildsAgainstTheInstalledLibbe)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "installing a package with dpkg needs root";
	std::string packages = make_folder("packages");
	process_result packed =
	    run_process({TYPECLIP_CPACK, "--config",
	                 std::string(TYPECLIP_BUILD_DIR) + "/CPackConfig.cmake",
	                 "-B", packages},
	                waiting_up_to(180));
	ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
	std::string root = make_folder("root");
	for (const char* folder : {"info", "updates", "triggers"})
		fs::create_directories(root + "/var/lib/dpkg/" + folder);
	write_file(root + "/var/lib/dpkg/status", "");
	write_file(root + "/var/lib/dpkg/available", "");
	std::vector<std::string> install{"/usr/bin/dpkg", "--root=" + root,
	                                 "--force-depends",
	                                 "--force-script-chrootless", "--install"};
	// typeclip and typeclip-dev; typeclip-file-managers is tested apart.
	for (const fs::directory_entry& entry : fs::directory_iterator(packages))
		if (entry.path().extension() == ".deb" &&
		    !entry.path().filename().string().starts_with(
		        "typeclip-file-managers"))
			install.push_back(entry.path());
	ASSERT_EQ(install.size(), 7u) << packed.out; // both packages
	process_result installed = run_process(install, waiting_up_to(60));
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

	std::string source = make_folder("program");
	write_file(source + "/CMakeLists.txt",
	           "cmake_minimum_required(VERSION 3.25)\n"
	           "project(program CXX)\n"
	           "find_package(libbe 0.0 REQUIRED)\n"
	           "add_executable(program program.cpp)\n"
	           "target_link_libraries(program PRIVATE libbe::be)\n");
	write_file(source + "/program.cpp",
	           "#include <Node.h>\n"
	           "#include <stdio.h>\n"
	           "int main(int argc, char** argv)\n"
	           "{\n"
	           "\tBNode node(argv[1]);\n"
	           "\tprintf(\"%d\\n\", node.InitCheck() == B_OK);\n"
	           "\treturn 0;\n"
	           "}\n");
	std::string prefix = root + "/" TYPECLIP_PACKAGE_PREFIX;
	std::string build = path("program-build");
	process_result configured =
	    run_process({TYPECLIP_CMAKE, "-S", source, "-B", build,
	                 "-DCMAKE_PREFIX_PATH=" + prefix},
	                waiting_up_to(120));
	ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
	process_result built =
	    run_process({TYPECLIP_CMAKE, "--build", build}, waiting_up_to(120));
	ASSERT_EQ(built.status, 0) << built.out << built.err;

	// It runs with the installed library.
	process_options options;
	options.env = {"LD_LIBRARY_PATH=" + prefix + "/lib:" + prefix +
	               "/lib/x86_64-linux-gnu"};
	process_result ran =
	    run_process({build + "/program", TYPECLIP_SOURCE_DIR}, options);
	EXPECT_EQ(ran.status, 0) << ran.err;
	EXPECT_EQ(ran.out, "1\n");
}

} // namespace
