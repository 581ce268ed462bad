// The development package: another program builds against the libbe that
// typeclip-dev and typeclip install (with dpkg, into a root of the
// test's own) and runs with it; an add-on built against it by someone else
// is run by the host, which tells only what it saw itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

process_options waiting_up_to(int seconds)
{
	process_options options;
	options.timeout_seconds = seconds;
	return options;
}

class DevelopmentPackage : public ScratchTest
{
protected:
	// Configure and build the CMake project in source into build, finding
	// libbe in the install prefix.
	void build_against(const std::string& prefix, const std::string& source,
	                   const std::string& build)
	{
		process_result configured =
		    run_process({TYPECLIP_CMAKE, "-S", source, "-B", build,
		                 "-DCMAKE_PREFIX_PATH=" + prefix},
		                waiting_up_to(120));
		ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
		process_result built =
		    run_process({TYPECLIP_CMAKE, "--build", build}, waiting_up_to(120));
		ASSERT_EQ(built.status, 0) << built.out << built.err;
	}
};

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
	fs::create_directories(root + "/var/log");
	// dpkg's log is the root's own, not the system's /var/log/dpkg.log.
	std::vector<std::string> install{"/usr/bin/dpkg",
	                                 "--root=" + root,
	                                 "--force-depends",
	                                 "--force-script-chrootless",
	                                 "--log=" + root + "/var/log/dpkg.log",
	                                 "--install"};
	// typeclip and typeclip-dev; the file managers' packages are tested
	// apart.
	for (const fs::directory_entry& entry : fs::directory_iterator(packages)) {
		std::string name = entry.path().filename();
		if (name.starts_with("typeclip_") || name.starts_with("typeclip-dev_"))
			install.push_back(entry.path());
	}
	ASSERT_EQ(install.size(), 8u) << packed.out; // both packages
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
	ASSERT_NO_FATAL_FAILURE(build_against(prefix, source, build));

	// It runs with the installed library.
	process_options options;
	options.env = {"LD_LIBRARY_PATH=" + prefix + "/lib:" + prefix +
	               "/lib/x86_64-linux-gnu"};
	process_result ran =
	    run_process({build + "/program", TYPECLIP_SOURCE_DIR}, options);
	EXPECT_EQ(ran.status, 0) << ran.err;
	EXPECT_EQ(ran.out, "1\n");
}

// Another's add-on, built with find_package(libbe) against a real install
// of the development component, probes for a type that is not there and
// then writes it: it did its job, and the host never says otherwise. One
// that crashes is told as a crash.
TEST_F(DevelopmentPackage, AnotherAddonIsToldOnlyWhatTheHostSaw)
{
	std::string prefix = path("prefix");
	for (const char* component : {"runtime", "dev"}) {
		process_result installed =
		    run_process({TYPECLIP_CMAKE, "--install", TYPECLIP_BUILD_DIR,
		                 "--component", component, "--prefix", prefix},
		                waiting_up_to(120));
		ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	}

	std::string source = make_folder("addon");
	write_file(source + "/CMakeLists.txt",
	           "cmake_minimum_required(VERSION 3.25)\n"
	           "project(addon CXX)\n"
	           "find_package(libbe 0.0 REQUIRED)\n"
	           "foreach(name typer crasher)\n"
	           "  add_library(${name} MODULE ${name}.cpp)\n"
	           "  set_target_properties(${name} PROPERTIES PREFIX \"\")\n"
	           "  target_link_libraries(${name} PRIVATE libbe::be)\n"
	           "endforeach()\n");
	write_file(source + "/typer.cpp",
	           "#include <Node.h>\n"
	           "#include <TrackerAddOn.h>\n"
	           "#include <TypeConstants.h>\n"
	           "#include <fs_attr.h>\n"
	           "extern \"C\" void process_refs(entry_ref, BMessage* msg, "
	           "void*)\n"
	           "{\n"
	           "\tentry_ref ref;\n"
	           "\tif (msg->FindRef(\"refs\", &ref) != B_OK)\n"
	           "\t\treturn;\n"
	           "\tBNode node(&ref);\n"
	           "\tattr_info info;\n"
	           "\tif (node.GetAttrInfo(\"BEOS:TYPE\", &info) != B_OK)\n"
	           "\t\tnode.WriteAttr(\"BEOS:TYPE\", B_STRING_TYPE, 0, "
	           "\"text/x-probed\", 14);\n"
	           "}\n");
	write_file(source + "/crasher.cpp",
	           "#include <TrackerAddOn.h>\n"
	           "extern \"C\" void process_refs(entry_ref, BMessage*, void*)\n"
	           "{\n"
	           "\t*(volatile int*)0 = 1;\n"
	           "}\n");
	std::string build = path("addon-build");
	ASSERT_NO_FATAL_FAILURE(build_against(prefix, source, build));

	std::string file = path("file");
	write_file(file, "");
	process_options options;
	options.env = {"BE_BOOT_VOLUME=" + make_folder("boot"),
	               "XDG_RUNTIME_DIR=" + make_folder("runtime")};
	options.unset = {"DBUS_SESSION_BUS_ADDRESS"};
	process_result typed = run_process(
	    {prefix + "/bin/tracker", "run", build + "/typer.so", file}, options);
	EXPECT_EQ(typed.status, 0) << typed.err;
	EXPECT_EQ(typed.err, "");
	EXPECT_EQ(file_type_of(file), std::string("text/x-probed") + '\0');
	// With no notification service, the summary says only that it ran.
	process_result told = run_process(
	    {prefix + "/bin/tracker", "run", "--notify", build + "/typer.so", file},
	    options);
	EXPECT_EQ(told.status, 0);
	EXPECT_EQ(told.err, "tracker: typer.so: typer.so ran\n");

	process_result crashed = run_process(
	    {prefix + "/bin/tracker", "run", build + "/crasher.so", file}, options);
	EXPECT_EQ(crashed.status, 1);
	EXPECT_EQ(crashed.err,
	          "tracker: crasher.so: crashed (Segmentation fault)\n");
}

} // namespace
