// The packages typeclip-caja, typeclip-nemo, typeclip-nautilus,
// typeclip-thunar and typeclip-dolphin that CPack builds from this very
// build: each holds its file manager's extension where that file manager
// looks under /usr and depends on that file manager's extension library
// alone, and none of it is in typeclip.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "desktop/background.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

// Each test packs into its own scratch folder and asks dpkg-deb what the finished packages say, so
// the checks see what a user would install and not the build's settings.
class FileManagersPackage : public ScratchTest
{
protected:
	// Field of the package file deb.
	std::string field(const std::string& deb, const char* name)
	{
		process_result shown =
		    run_process({find_program("dpkg-deb"), "--field", deb, name});
		EXPECT_EQ(shown.status, 0) << shown.err;
		return shown.out;
	}
};

TEST_F(FileManagersPackage, OnePackageAFileManagerDependingOnlyOnItsOwn)
{
	for (const char* program : {"dpkg-deb", "dpkg-shlibdeps"}) {
		if (find_program(program).empty())
			GTEST_SKIP() << program
			             << " is not installed (scripts/setup --package)";
	}
	std::string out = make_folder("package");
	process_options slow;
	slow.timeout_seconds = 180;
	process_result packed = run_process(
	    {TYPECLIP_CPACK, "--config",
	     std::string(TYPECLIP_BUILD_DIR) + "/CPackConfig.cmake", "-B", out},
	    slow);
	ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
	std::map<std::string, std::string> debs; // package name: its file
	for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
		std::string name = entry.path().filename();
		if (name.ends_with(".deb"))
			debs[name.substr(0, name.find('_'))] = entry.path();
	}
	ASSERT_EQ(debs.count("typeclip"), 1u) << packed.out;
	EXPECT_EQ(debs.count("typeclip-file-managers"), 0u);

	struct extension {
		const char* package;
		const char* library; // the file manager's extension library package
		std::string module;  // where the file manager loads it from
	};
	std::vector<extension> extensions = {
	    {"typeclip-caja", "libcaja-extension1",
	     TYPECLIP_CAJA_FOLDER "/libtypeclip-caja.so"},
	    {"typeclip-nemo", "libnemo-extension1",
	     TYPECLIP_NEMO_FOLDER "/libtypeclip-nemo.so"},
	    {"typeclip-nautilus", "libnautilus-extension4",
	     TYPECLIP_NAUTILUS_FOLDER "/libtypeclip-nautilus.so"},
	    {"typeclip-thunar", "libthunarx-3-0",
	     TYPECLIP_THUNAR_FOLDER "/libtypeclip-thunar.so"}};
	// Dolphin's plugin, when KIO's development package was there.
	if (*TYPECLIP_DOLPHIN_LIBRARY != '\0')
		extensions.push_back({"typeclip-dolphin", TYPECLIP_DOLPHIN_LIBRARY,
		                      TYPECLIP_DOLPHIN_FOLDER "/typeclip-dolphin.so"});
	std::string typeclipDepends = field(debs["typeclip"], "Depends");
	for (const extension& own : extensions) {
		SCOPED_TRACE(own.package);
		ASSERT_EQ(debs.count(own.package), 1u) << packed.out;
		std::string deb = debs[own.package];
		std::string depends = field(deb, "Depends");
		for (const extension& other : extensions) {
			bool mine = std::string(other.library) == own.library;
			EXPECT_EQ(depends.find(other.library) != std::string::npos, mine)
			    << other.library << " in " << depends;
		}
		process_result listed =
		    run_process({find_program("dpkg-deb"), "--contents", deb});
		for (const extension& other : extensions) {
			bool mine = other.module == own.module;
			EXPECT_EQ(listed.out.find(" ." + other.module + "\n") !=
			              std::string::npos,
			          mine)
			    << other.module << "\n"
			    << listed.out;
		}
		EXPECT_EQ(field(deb, "Version"), field(debs["typeclip"], "Version"));
		EXPECT_EQ(typeclipDepends.find(own.package), std::string::npos);
	}
	for (const char* toolkit : {"gtk", "glib", "caja", "nemo", "nautilus",
	                            "thunar", "qt", "kf5", "kf6"})
		EXPECT_EQ(typeclipDepends.find(toolkit), std::string::npos) << toolkit;
}

} // namespace
