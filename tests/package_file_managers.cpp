// The package typeclip-file-managers that CPack builds from this very
// build: the extensions where each file manager looks under /usr, its
// dependencies on their extension libraries, and none of that in typeclip.
#include <filesystem>
#include <string>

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

TEST_F(FileManagersPackage, HoldsTheExtensionsAndKeepsGtkOutOfTypeclip)
{
	// The test itself runs only dpkg-deb; dpkg-shlibdeps is what turns linked libraries into the
	// Depends field.
	for (const char* program : {"dpkg-deb", "dpkg-shlibdeps"}) {
		if (find_program(program).empty())
			GTEST_SKIP() << program << " is not installed (scripts/setup)";
	}
	std::string out = make_folder("package");
	process_options slow;
	slow.timeout_seconds = 180;
	// With -B the packages land in the scratch folder, so the search below cannot pick up older
	// ones from the build folder.
	process_result packed = run_process(
	    {TYPECLIP_CPACK, "--config",
	     std::string(TYPECLIP_BUILD_DIR) + "/CPackConfig.cmake", "-B", out},
	    slow);
	ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
	std::string extensions, typeclip;
	for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
		std::string name = entry.path().filename();
		// The underscore ends the package name in a Debian file name, so "typeclip_" does not
		// match typeclip-file-managers_ and the order of the two tests does not matter.
		if (name.starts_with("typeclip-file-managers_"))
			extensions = entry.path();
		else if (name.starts_with("typeclip_"))
			typeclip = entry.path();
	}
	ASSERT_FALSE(extensions.empty()) << packed.out;
	ASSERT_FALSE(typeclip.empty()) << packed.out;

	std::string depends = field(extensions, "Depends");
	for (const char* library : {"libcaja-extension1", "libnemo-extension1",
	                            "libnautilus-extension4", "libthunarx-3-0"})
		EXPECT_NE(depends.find(library), std::string::npos) << depends;
	// These are substrings: "glib" also catches a dependency such as libglib2.0-0. The last entry
	// checks that typeclip does not pull in the extensions package.
	for (const char* toolkit : {"gtk", "glib", "caja", "nemo", "nautilus",
	                            "thunar", "typeclip-file-managers"})
		EXPECT_EQ(field(typeclip, "Depends").find(toolkit), std::string::npos)
		    << toolkit;

	process_result listed =
	    run_process({find_program("dpkg-deb"), "--contents", extensions});
	// The listing ends each plain file's line with its path, written from "./". The leading " ."
	// and the closing newline therefore pin the whole path, not a part of it.
	for (const char* file :
	     {TYPECLIP_CAJA_FOLDER "/libtypeclip-caja.so",
	      TYPECLIP_NEMO_FOLDER "/libtypeclip-nemo.so",
	      TYPECLIP_NAUTILUS_FOLDER "/libtypeclip-nautilus.so",
	      TYPECLIP_THUNAR_FOLDER "/libtypeclip-thunar.so"})
		EXPECT_NE(listed.out.find(std::string(" .") + file + "\n"),
		          std::string::npos)
		    << file << "\n"
		    << listed.out;
	EXPECT_EQ(field(extensions, "Version"), field(typeclip, "Version"));
}

} // namespace
