// What a person installs: `cmake --install` into a prefix of the test's own,
// and the Debian package that CPack builds, installed into a scratch root
// with dpkg and purged again. Both are then used for real: the installed
// host runs the installed add-ons on files.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "addons_support.h"
#include "desktop/background.h"
#include "mount.h"

namespace fs = std::filesystem;

namespace
{

// Options that give a slow step (a build, an install) more time.
process_options waiting_up_to(int seconds)
{
	process_options options;
	options.timeout_seconds = seconds;
	return options;
}

const char* const kAddons[] = {"Harrowin", "Lodestrel", "Quennick"};

// The ordinary user the package is used as (nobody).
constexpr uid_t kUser = 65534;

std::vector<std::string> lines(const std::string& text)
{
	std::vector<std::string> result;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		result.push_back(line);
	return result;
}

class Installed : public AddonTest
{
protected:
	// The resources of a deliverable as the resource tool lists them.
	static std::string resources(const std::string& file)
	{
		process_result listed = run_process({bin_path("rsrc"), "list", file});
		EXPECT_EQ(listed.status, 0) << file << ": " << listed.err;
		return listed.out;
	}

	// Options for a run as the test's other user: a current folder that
	// user can reach (the test's own may lie in a clone under 0700 /root).
	process_options as_user() const
	{
		process_options options;
		options.cwd = root();
		return options;
	}

	// Copy, paste and cut with the host in bin and the add-ons found by
	// name in the system add-on folder: types move between real files.
	// With runAs, as that user (files and folders made theirs).
	void use(const std::string& bin, const std::string& addons,
	         std::vector<std::string> runAs = {})
	{
		std::string files = make_folder("files");
		std::string source = make_file("files/source.png");
		std::string a = make_file("files/a b");
		std::string b = make_file("files/b");
		if (!runAs.empty()) {
			for (const std::string& file : {files, source, a, b})
				EXPECT_EQ(chown(file.c_str(), kUser, kUser), 0) << file;
		}
		auto run = [&](std::vector<std::string> argv) {
			argv.insert(argv.begin(), runAs.begin(), runAs.end());
			return run_process(argv,
			                   runAs.empty() ? process_options() : as_user());
		};
		process_result set = run({bin + "/tracker", "attr", "set", source,
		                          "BEOS:TYPE", "--string", "image/png"});
		ASSERT_EQ(set.status, 0) << set.out << set.err;
		process_result listed = run({bin + "/tracker", "list"});
		EXPECT_EQ(listed.out, "Harrowin\t" + addons + "\nLodestrel\t" + addons +
		                          "\nQuennick\t" + addons + "\n")
		    << listed.err;
		for (const auto& [addon, selection] :
		     std::vector<std::pair<std::string, std::vector<std::string>>>{
		         {"Lodestrel", {source}},
		         {"Quennick", {a, b}},
		         {"Harrowin", {b}}}) {
			std::vector<std::string> argv{bin + "/tracker", "run", addon, "--"};
			argv.insert(argv.end(), selection.begin(), selection.end());
			process_result ran = run(argv);
			EXPECT_EQ(ran.status, 0) << addon << ": " << ran.err;
			EXPECT_EQ(ran.err, "");
		}
		EXPECT_EQ(type_of(a), std::string("image/png") + kNul);
		EXPECT_EQ(get_xattr(a, "user.mime_type"), "image/png");
		EXPECT_EQ(type_of(b), std::nullopt);
	}

	// Started on its own, an installed add-on finds the installed layer
	// and makes its offer; "Move" leaves the system's copy where it is and
	// puts a link to it into the user's add-on folder.
	void start_and_move(const std::string& addons,
	                    const std::vector<std::string>& env = {})
	{
		std::string tool = addons + "/Quennick";
		std::string bytes = read_file(tool);
		process_options options;
		options.env = {"BE_ALERT_CHOICE=1"};
		options.env.insert(options.env.end(), env.begin(), env.end());
		options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
		process_result alone = run_process({tool}, options);
		EXPECT_EQ(alone.status, 0) << alone.err;
		EXPECT_NE(alone.out.find("\n" + addons + "/\n"), std::string::npos)
		    << alone.out;
		EXPECT_EQ(alone.out.find("Help!"), std::string::npos) << alone.out;
		EXPECT_EQ(read_file(tool), bytes);
		std::string mine = boot() + "/home/config/add-ons/Tracker/Quennick";
		EXPECT_EQ(fs::read_symlink(mine), tool);
		fs::remove(mine);
	}
	// An install into a prefix of its own brings the file managers'
	// extensions where the file managers do not look, except Caja when a
	// variable names the folder: integrate says so for each, and keeps the
	// scripts, whose menus the missing extensions would otherwise give.
	void expect_prefix_integrate(const std::string& prefix,
	                             const std::string& bin)
	{
		std::map<std::string, std::string> modules; // module: its folder
		for (const fs::directory_entry& entry :
		     fs::recursive_directory_iterator(prefix)) {
			std::string name = entry.path().filename();
			if (name.starts_with("libtypeclip-"))
				modules[name] = entry.path().parent_path();
		}
		if (modules.empty())
			return; // no file manager's development files: none is built
		std::string home = make_folder("integrating home");
		process_options options;
		options.env = {"HOME=" + home};
		options.unset = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",
		                 "CAJA_EXTENSION_DIRS"};
		process_result made =
		    run_process({bin + "/tracker", "integrate"}, options);
		EXPECT_EQ(made.status, 0) << made.out << made.err;
		if (modules.count("libtypeclip-caja.so") != 0) {
			std::string folder = modules["libtypeclip-caja.so"];
			EXPECT_NE(made.out.find(
			              "Type column and page for Caja: in " + folder +
			              ", which Caja loads when CAJA_EXTENSION_DIRS names "
			              "it: start Caja with CAJA_EXTENSION_DIRS='" +
			              folder + "' set"),
			          std::string::npos)
			    << made.out;
			EXPECT_NE(
			    made.out.find("made " + home +
			                  "/.config/caja/scripts/Paste type (Quennick)\n"),
			    std::string::npos)
			    << made.out;
		}
		if (modules.count("libtypeclip-nemo.so") != 0) {
			EXPECT_NE(made.out.find("which Nemo does not load (it loads only "
			                        "from "),
			          std::string::npos)
			    << made.out;
		}
		EXPECT_NE(made.out.find("install the package typeclip-"),
		          std::string::npos)
		    << made.out;
	}

	// Which libbe the program at path loads, as the dynamic loader says.
	static std::string loaded_libbe(const std::string& program)
	{
		process_options options;
		options.env = {"LD_DEBUG=libs"};
		options.unset = {"LD_LIBRARY_PATH"};
		process_result listed = run_process({program, "list"}, options);
		const std::string init = "calling init: ";
		for (const std::string& line : lines(listed.err)) {
			size_t at = line.find(init);
			if (at != std::string::npos &&
			    line.find("/libbe.so", at) != std::string::npos)
				return line.substr(at + init.size());
		}
		return "(none)\n" + listed.err;
	}
};

TEST_F(Installed, CmakeInstallGivesAWorkingSetInAnyPrefix)
{
	std::string prefix = path("pre fix");
	process_result installed = run_process(
	    {TYPECLIP_CMAKE, "--install", TYPECLIP_BUILD_DIR, "--prefix", prefix},
	    waiting_up_to(120));
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

	std::string bin = prefix + "/" TYPECLIP_INSTALL_BINDIR;
	std::string lib = prefix + "/" TYPECLIP_INSTALL_LIBDIR;
	std::string addons = lib + "/typeclip/add-ons/Tracker";
	struct stat st;
	ASSERT_EQ(stat((bin + "/tracker").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0755u);
	// The tools go into the system add-on folder, not into bin.
	for (const char* addon : kAddons) {
		ASSERT_EQ(stat((addons + "/" + addon).c_str(), &st), 0) << addon;
		EXPECT_EQ(st.st_mode & 0777, 0755u) << addon;
		EXPECT_FALSE(fs::exists(bin + "/" + addon)) << addon;
	}
	EXPECT_TRUE(fs::exists(lib + "/libbe.so.0"));
	EXPECT_EQ(read_file(prefix + "/" TYPECLIP_INSTALL_MANDIR "/man1/tracker.1"),
	          read_file(TYPECLIP_SOURCE_DIR "/man/tracker.1"));
	// The resources after the ELF image survive the install's rewrite of
	// the run path.
	for (const char* addon : kAddons) {
		std::string listed = resources(addons + "/" + addon);
		EXPECT_NE(listed.find("BEOS:APP_SIG"), std::string::npos) << listed;
		EXPECT_EQ(listed, resources(bin_path(addon))) << addon;
	}
	// The installed host loads the installed layer, not the build's.
	EXPECT_EQ(fs::path(loaded_libbe(bin + "/tracker")).lexically_normal(),
	          fs::path(lib + "/libbe.so.0").lexically_normal());

	use(bin, fs::canonical(addons));
	start_and_move(fs::canonical(addons));
	expect_prefix_integrate(prefix, bin);

	// The system add-on folder passes the same checks as the user's.
	ASSERT_EQ(chmod(addons.c_str(), 0777), 0);
	process_result refused =
	    run_process({bin + "/tracker", "run", "Lodestrel", path("files/b")});
	EXPECT_EQ(refused.status, 2);
	EXPECT_EQ(refused.err, "tracker: " + fs::canonical(addons).string() +
	                           ": writable by others, so Lodestrel is not "
	                           "loaded\n");
}

// A copy of an installed tool started three folders below a folder others
// can write, which holds a libbe.so.0 of someone else's, loads the
// install's own; and the installed host starts without /proc (a mount
// namespace of the test's own), where the loader cannot work out where a
// program lies.
TEST_F(Installed, ProgramsLoadOnlyTheInstallsLibrariesFromAnywhere)
{
	std::string prefix = path("prefix");
	process_result installed = run_process(
	    {TYPECLIP_CMAKE, "--install", TYPECLIP_BUILD_DIR, "--prefix", prefix},
	    waiting_up_to(120));
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	std::string lib = fs::canonical(prefix + "/" TYPECLIP_INSTALL_LIBDIR);
	std::string addons = lib + "/typeclip/add-ons/Tracker";

	std::string shared = make_folder("shared");
	ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
	fs::copy_file(lib + "/libbe.so.0", shared + "/libbe.so.0");
	std::string copy = make_folder("shared/x/y/z") + "/Lodestrel";
	fs::copy_file(addons + "/Lodestrel", copy);
	process_options options;
	options.env = {"LD_DEBUG=libs", "BE_ALERT_CHOICE=0"};
	options.unset = {"LD_LIBRARY_PATH", "DISPLAY", "WAYLAND_DISPLAY"};
	process_result started = run_process({copy}, options);
	EXPECT_EQ(started.status, 0) << started.err;
	EXPECT_EQ(started.err.find("calling init: " + shared), std::string::npos)
	    << started.err;
	EXPECT_NE(started.err.find("calling init: " + lib + "/libbe.so.0"),
	          std::string::npos)
	    << started.err;

#ifdef TYPECLIP_SANITIZED
	GTEST_SKIP() << "the sanitizers' runtime needs /proc itself";
#endif
	std::string skip;
	int status = in_own_mount_namespace(
	    [&] {
		    if (umount2("/proc", MNT_DETACH) != 0 ||
		        access("/proc/self", F_OK) == 0)
			    return 124;
		    process_options plain;
		    plain.unset = {"LD_LIBRARY_PATH"};
		    process_result listed =
		        run_process({prefix + "/bin/tracker", "list"}, plain);
		    write_file(path("listed"), listed.out + listed.err);
		    return listed.status;
	    },
	    &skip);
	if (status < 0 || status == 124)
		GTEST_SKIP() << (status < 0 ? skip : "/proc cannot be taken away here");
	EXPECT_EQ(status, 0);
	EXPECT_EQ(read_file(path("listed")), "Harrowin\t" + addons +
	                                         "\nLodestrel\t" + addons +
	                                         "\nQuennick\t" + addons + "\n");
}

// What a file's stat says of it: size, modification time and inode, or
// "none" when it is not there.
std::string file_state(const std::string& file)
{
	struct stat st;
	if (stat(file.c_str(), &st) != 0)
		return "none";
	return std::to_string(st.st_size) + " " +
	       std::to_string(st.st_mtim.tv_sec) + "." +
	       std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
}

// dpkg into a root of the test's own: its own database and its own log,
// so that the system's package database, /var/log/dpkg.log and library
// cache stay as they were. Installing as root needs root.
class DebianPackage : public Installed
{
protected:
	void SetUp() override
	{
		Installed::SetUp();
		for (const char* program : {"cpack", "dpkg", "dpkg-deb"}) {
			if (find_program(program).empty())
				GTEST_SKIP() << program
				             << " is not installed (scripts/setup "
				                "installs cmake and dpkg-dev)";
		}
		if (geteuid() != 0)
			GTEST_SKIP() << "installing a package with dpkg needs root";
		fRoot = make_folder("root");
		for (const char* folder : {"info", "updates", "triggers"})
			fs::create_directories(fRoot + "/var/lib/dpkg/" + folder);
		fs::create_directories(fRoot + "/var/log");
		write_file(fRoot + "/var/lib/dpkg/status", "");
		write_file(fRoot + "/var/lib/dpkg/available", "");
	}

	process_result dpkg(std::vector<std::string> args)
	{
		// The scratch root has no libc package of its own, and no shell to
		// run scripts in; dpkg's log is the root's own.
		args.insert(args.begin(),
		            {find_program("dpkg"), "--root=" + fRoot, "--force-depends",
		             "--force-script-chrootless",
		             "--log=" + fRoot + "/var/log/dpkg.log"});
		return run_process(args, waiting_up_to(60));
	}

	std::string fRoot;
};

TEST_F(DebianPackage, InstallsWorksAndPurgesClean)
{
	std::string out = make_folder("package");
	process_result packed = run_process(
	    {TYPECLIP_CPACK, "--config",
	     std::string(TYPECLIP_BUILD_DIR) + "/CPackConfig.cmake", "-B", out},
	    waiting_up_to(180));
	ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
	std::string deb;
	for (const fs::directory_entry& entry : fs::directory_iterator(out))
		if (entry.path().filename().string().starts_with("typeclip_"))
			deb = entry.path(); // the runtime package, not typeclip-dev
	ASSERT_FALSE(deb.empty()) << packed.out;

	process_result fields = run_process(
	    {find_program("dpkg-deb"), "--field", deb, "Package", "Depends"});
	EXPECT_NE(fields.out.find("Package: typeclip\n"), std::string::npos);
	EXPECT_NE(fields.out.find("libc6"), std::string::npos) << fields.out;
	EXPECT_NE(fields.out.find("libstdc++6"), std::string::npos) << fields.out;
	// What the entries tell the user with.
	process_result recommends =
	    run_process({find_program("dpkg-deb"), "--field", deb, "Recommends"});
	EXPECT_EQ(recommends.out, "libnotify-bin, zenity\n");

	const std::vector<std::string> system = {
	    "/var/log/dpkg.log", "/etc/ld.so.cache", "/var/lib/dpkg/status"};
	std::vector<std::string> before;
	for (const std::string& file : system)
		before.push_back(file_state(file));

	process_result installed = dpkg({"--install", deb});
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	EXPECT_NE(dpkg({"--status", "typeclip"})
	              .out.find("Status: install ok installed\n"),
	          std::string::npos);
	std::vector<std::string> files =
	    lines(dpkg({"--listfiles", "typeclip"}).out);
	std::set<std::string> listed(files.begin(), files.end());
	const std::string addons =
	    "/usr/" TYPECLIP_INSTALL_LIBDIR "/typeclip/add-ons/Tracker";
	for (const std::string& expected :
	     {std::string("/usr/bin/tracker"), addons + "/Harrowin",
	      addons + "/Lodestrel", addons + "/Quennick",
	      std::string("/usr/share/man/man1/tracker.1.gz"),
	      std::string("/usr/share/doc/typeclip/copyright"),
	      std::string("/usr/share/doc/typeclip/changelog.gz")})
		EXPECT_EQ(listed.count(expected), 1u) << expected;
	process_result page = run_process(
	    {"/bin/gzip", "-dc", fRoot + "/usr/share/man/man1/tracker.1.gz"});
	EXPECT_EQ(page.out, read_file(TYPECLIP_SOURCE_DIR "/man/tracker.1"));
	// Stripped: no symbol table and no debug sections are left in the
	// programs, and the tools still carry their resources (below).
	for (const std::string& program :
	     {std::string("/usr/bin/tracker"), addons + "/Quennick"}) {
		process_result sections =
		    run_process({find_program("readelf"), "-S", fRoot + program});
		EXPECT_EQ(sections.status, 0) << sections.err;
		EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << program;
		EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << program;
	}
	for (const std::string& file : files)
		EXPECT_TRUE(fs::exists(fs::symlink_status(fRoot + file))) << file;
	for (const char* addon : kAddons) {
		EXPECT_FALSE(fs::exists(fRoot + "/usr/bin/" + addon)) << addon;
		EXPECT_EQ(resources(fRoot + addons + "/" + addon),
		          resources(bin_path(addon)));
	}

	// An ordinary user of the package: the tools are there by name, and
	// tracker integrate puts them into the menus. The programs name the
	// library folder of /usr, where the package puts libbe: in a root of
	// the test's own they are shown theirs, as a person who unpacks a
	// package elsewhere would.
	const std::string libraries =
	    "LD_LIBRARY_PATH=" + fRoot + "/usr/" TYPECLIP_INSTALL_LIBDIR;
	for (const std::string& folder : {root(), fRoot})
		ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
	std::string home = make_folder("user-home");
	std::string userBoot = make_folder("user-boot");
	for (const std::string& folder : {home, userBoot})
		ASSERT_EQ(chown(folder.c_str(), kUser, kUser), 0);
	const std::vector<std::string> asUser = {"/usr/bin/setpriv",
	                                         "--reuid=" + std::to_string(kUser),
	                                         "--regid=" + std::to_string(kUser),
	                                         "--clear-groups",
	                                         "/usr/bin/env",
	                                         "-u",
	                                         "XDG_DATA_HOME",
	                                         "-u",
	                                         "XDG_CONFIG_HOME",
	                                         "-u",
	                                         "DBUS_SESSION_BUS_ADDRESS",
	                                         "HOME=" + home,
	                                         libraries,
	                                         "BE_BOOT_VOLUME=" + userBoot,
	                                         "XDG_CONFIG_DIRS=" +
	                                             make_folder("etc-xdg")};
	std::string systemAddons = fs::canonical(fRoot + addons);
	use(fRoot + "/usr/bin", systemAddons, asUser);

	std::vector<std::string> integrate = asUser;
	integrate.insert(integrate.end(),
	                 {fRoot + "/usr/bin/tracker", "integrate"});
	process_result made = run_process(integrate, as_user());
	EXPECT_EQ(made.status, 0) << made.err;
	std::string script = home + "/.config/caja/scripts/Paste type (Quennick)";
	EXPECT_NE(made.out.find("made " + script + "\n"), std::string::npos)
	    << made.out;
	std::string c = make_file("files/c");
	ASSERT_EQ(chown(c.c_str(), kUser, kUser), 0);
	std::vector<std::string> paste = asUser;
	paste.insert(paste.end(), {script, "c"});
	process_options inFiles;
	inFiles.cwd = path("files");
	process_result pasted = run_process(paste, inFiles);
	EXPECT_EQ(pasted.status, 0) << pasted.err;
	EXPECT_EQ(pasted.out, "");
	EXPECT_EQ(type_of(c), std::string("image/png") + kNul);

	// Root starting a tool of the package and choosing "Move" leaves the
	// package's file where it is.
	start_and_move(systemAddons, {libraries});
	process_result verified = dpkg({"--verify", "typeclip"});
	EXPECT_EQ(verified.status, 0) << verified.err;
	EXPECT_EQ(verified.out, "");

	// Before the package goes, its entries go.
	integrate.push_back("--remove");
	process_result removed = run_process(integrate, as_user());
	EXPECT_EQ(removed.status, 0) << removed.err;
	// It takes back what it made: every entry, and the folders it made
	// for them once they are empty.
	EXPECT_FALSE(fs::exists(fs::symlink_status(script)));
	EXPECT_FALSE(fs::exists(home + "/.config/caja/scripts"));
	std::vector<std::string> kept;
	for (const fs::directory_entry& entry :
	     fs::recursive_directory_iterator(home))
		if (!entry.is_directory() || entry.is_symlink())
			kept.push_back(entry.path());
	EXPECT_EQ(kept, std::vector<std::string>{});

	process_result purged = dpkg({"--purge", "typeclip"});
	EXPECT_EQ(purged.status, 0) << purged.out << purged.err;
	for (const std::string& file : files)
		EXPECT_FALSE(fs::exists(fs::symlink_status(fRoot + file))) << file;
	// Nothing left but dpkg's own database.
	std::vector<std::string> left;
	for (const fs::directory_entry& entry : fs::directory_iterator(fRoot))
		left.push_back(entry.path().filename());
	EXPECT_EQ(left, std::vector<std::string>{"var"});
	EXPECT_EQ(
	    dpkg({"--status", "typeclip"}).out.find("Status: install ok installed"),
	    std::string::npos);
	// The system's own package database, log and library cache are as
	// they were.
	for (size_t i = 0; i < system.size(); i++)
		EXPECT_EQ(file_state(system[i]), before[i]) << system[i];
}

} // namespace
