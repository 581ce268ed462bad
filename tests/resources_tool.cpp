// The resource tool run for real: attaching to a built deliverable, listing
// any file, and its errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "process.h"
#include "resource_file.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

// One line per resource with tabs between index, type, id, name, size and decoded value. A newline
// inside a text is printed as a backslash and an n, so a resource never spreads over two lines.
const char kProbeListing[] =
    "1\tMSGG\t1\tBEOS:FILE_TYPES\t18\tmessage size 18 what 0x00000000 "
    "fields 0\n"
    "2\tMIMS\t1\tBEOS:APP_SIG\t39\t\"application/x-vnd.Tolvarin-Probe-addon\"\n"
    "3\tMIMS\t2\tBEOS:TYPE\t35\t\"application/x-vnd.Be-elfexecutable\"\n"
    "4\tAPPV\t1\tBEOS:APP_VERSION\t680\tapp 0.0.1 variety 0 internal 0 "
    "short \"Probe\" long \"Probe of the tests.\\nSecond line.\"; system "
    "0.0.0 variety 0 internal 0 short \"\" long \"\"\n"
    "5\tAPPF\t1\tBEOS:APP_FLAGS\t4\t0x00000000\n";

std::string probe_path()
{
	return std::string(TYPECLIP_TEST_DIR) + "/standalone_probe";
}

// Starts the built tool as a process of its own, so the tests see the real exit status, output and
// error text.
process_result rsrc(const std::vector<std::string>& args)
{
	std::vector<std::string> argv{bin_path("rsrc")};
	argv.insert(argv.end(), args.begin(), args.end());
	return run_process(argv);
}

// The place where the section of the file bytes starts.
resource_place place_of(const std::string& file)
{
	resource_place place;
	std::string error;
	EXPECT_TRUE(find_resource_place(file, &place, &error)) << error;
	return place;
}

class ResourceTool : public ScratchTest
{
protected:
	// Tests that change the probe work on such a copy, because the built file is also the
	// reference that others compare against.
	std::string copy_probe(const std::string& name)
	{
		std::string to = path(name);
		fs::copy_file(probe_path(), to, fs::copy_options::overwrite_existing);
		return to;
	}
};

} // namespace

TEST_F(ResourceTool, ListsTheResourcesTheBuildAttached)
{
	process_result r = rsrc({"list", probe_path()});
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, kProbeListing);
}

// The five resources of each deliverable, value by value; a second attach
// leaves each file byte for byte as the build made it.
TEST_F(ResourceTool, EachDeliverableCarriesItsResources)
{
	const std::string common =
	    "1\tMSGG\t1\tBEOS:FILE_TYPES\t18\tmessage size 18 what 0x00000000 "
	    "fields 0\n";
	const std::string type =
	    "3\tMIMS\t2\tBEOS:TYPE\t35\t\"application/x-vnd.Be-elfexecutable\"\n";
	const std::string flags = "5\tAPPF\t1\tBEOS:APP_FLAGS\t4\t0x00000000\n";
	// This ends the version line, after the application half that differs for each deliverable;
	// only then does the newline come.
	const std::string system =
	    "; system 0.0.0 variety 0 internal 0 short \"\" long \"\"\n";
	// Only the signature and version lines differ. The listed signature size counts the NUL: the
	// 41 characters of Harrowin's signature give 42.
	struct deliverable {
		const char* name;
		std::string signature;
		std::string version;
	} cases[] = {
	    {"Harrowin",
	     "2\tMIMS\t1\tBEOS:APP_SIG\t42\t"
	     "\"application/x-vnd.Tolvarin-Harrowin-addon\"\n",
	     "4\tAPPV\t1\tBEOS:APP_VERSION\t680\tapp 0.0.1 variety 0 internal 0 "
	     "short \"Harrowin\" long \"Tracker add-on that copies the filetype "
	     "of the first file, in a set of files, to the clipboard,\\nand then "
	     "removes the type of the files.\""},
	    {"Lodestrel",
	     "2\tMIMS\t1\tBEOS:APP_SIG\t43\t"
	     "\"application/x-vnd.Tolvarin-Lodestrel-addon\"\n",
	     "4\tAPPV\t1\tBEOS:APP_VERSION\t680\tapp 0.0.1 variety 0 internal 0 "
	     "short \"Lodestrel\" long \"Tracker add-on that copies the files "
	     "filetype to the clipboard.\""},
	    {"Quennick",
	     "2\tMIMS\t1\tBEOS:APP_SIG\t42\t"
	     "\"application/x-vnd.Tolvarin-Quennick-addon\"\n",
	     "4\tAPPV\t1\tBEOS:APP_VERSION\t680\tapp 0.0.1 variety 0 internal 0 "
	     "short \"Quennick\" long \"Tracker add-on that reads a filetype from "
	     "the clipboard and sets the type of the files you've selected. Used "
	     "in conjunction with Lodestrel.\""},
	};
	for (const deliverable& d : cases) {
		SCOPED_TRACE(d.name);
		process_result r = rsrc({"list", bin_path(d.name)});
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out,
		          common + d.signature + type + d.version + system + flags);

		std::string copy = path(d.name);
		fs::copy_file(bin_path(d.name), copy);
		ASSERT_EQ(rsrc({"attach", copy}).status, 0);
		// Compared inside EXPECT_TRUE so that a failure does not print two whole binaries.
		EXPECT_TRUE(read_file(copy) == read_file(bin_path(d.name)));
	}
}

// Attaching again replaces the set: the file stays byte for byte the same,
// whether it had the resources, had none, or had anything else after the
// ELF image.
TEST_F(ResourceTool, AttachingAgainReplacesNeverStacks)
{
	std::string built = read_file(probe_path());
	resource_place place = place_of(built);
	// The built probe must already carry a section, or there would be nothing to compare the
	// attached results with.
	ASSERT_LT(place.start, built.size());
	// The ELF image stops at elf_end, while the section starts at the aligned place.start; any
	// bytes between the two are padding and belong to neither.
	std::string image = built.substr(0, place.elf_end);

	// Every start keeps the same image and differs only in what follows it, so one expected result
	// fits all. The last case restores the zero padding but cuts the section after 0x100 bytes, so
	// attaching must not depend on a readable old section.
	struct start {
		const char* what;
		std::string content;
	} cases[] = {
	    {"with its resources", built},
	    {"bare ELF image", image},
	    {"junk after the image", image + std::string(5000, 'j')},
	    {"a shorter section",
	     image + std::string(place.start - place.elf_end, '\0') +
	         built.substr(place.start, 0x100)},
	};
	for (const start& c : cases) {
		SCOPED_TRACE(c.what);
		std::string file = path("probe");
		write_file(file, c.content);
		process_result r = rsrc({"attach", file});
		EXPECT_EQ(r.err, "");
		ASSERT_EQ(r.status, 0);
		EXPECT_TRUE(read_file(file) == built);
		// The second run starts from the tool's own output, where a stacked section would make the
		// file longer.
		r = rsrc({"attach", file});
		ASSERT_EQ(r.status, 0);
		EXPECT_TRUE(read_file(file) == built);
	}
}

// Attaching rewrites the file in place: the inode, its mode and its
// attributes stay.
TEST_F(ResourceTool, AttachingKeepsTheFileItself)
{
	std::string file = copy_probe("probe");
	chmod(file.c_str(), 0750);
	set_xattr(file, "user.BEOS:TYPE", "application/x-vnd.Be-elfexecutable");
	struct stat before, after;
	ASSERT_EQ(stat(file.c_str(), &before), 0);
	ASSERT_EQ(rsrc({"attach", file}).status, 0);
	ASSERT_EQ(stat(file.c_str(), &after), 0);
	// Writing a new file and renaming it over the old one would give another inode and could lose
	// the mode and the attribute checked below.
	EXPECT_EQ(before.st_ino, after.st_ino);
	EXPECT_EQ(after.st_mode & 07777, 0750u);
	EXPECT_EQ(get_xattr(file, "user.BEOS:TYPE"),
	          "application/x-vnd.Be-elfexecutable");
}

TEST_F(ResourceTool, ReportsWhatItCannotDo)
{
	std::string script = make_file("script", "#!/bin/sh\necho hi\n");
	// The tool's own binary is a valid ELF file without the section that attach takes its
	// resources from. So attach fails on it, while list below finds nothing and succeeds.
	std::string noSection = path("rsrc-copy");
	fs::copy_file(bin_path("rsrc"), noSection);
	std::string missing = path("missing");
	std::string damaged = copy_probe("damaged");
	{
		std::string bytes = read_file(damaged);
		// The last 16 bytes are the separator, checksum and end marker, so 20 from the end lies in
		// the name of the last info. A changed name still parses, which leaves the checksum to
		// notice it.
		bytes[bytes.size() - 20] ^= 0x55; // inside the info table
		write_file(damaged, bytes);
	}
	// The whole error text is compared, and it names the file each time. A missing file reads
	// differently by command: attach says "cannot read" before the system's message, list does
	// not.
	struct failure {
		std::vector<std::string> args;
		std::string err;
	} cases[] = {
	    {{"attach", missing},
	     "rsrc: " + missing + ": cannot read: No such file or directory\n"},
	    {{"attach", script},
	     "rsrc: " + script + ": not an ELF file or resource file\n"},
	    {{"attach", noSection},
	     "rsrc: " + noSection + ": no ELF section .typeclip.rsrc\n"},
	    {{"list", missing},
	     "rsrc: " + missing + ": No such file or directory\n"},
	    {{"list", script},
	     "rsrc: " + script + ": not an ELF file or resource file\n"},
	    {{"list", damaged},
	     "rsrc: " + damaged + ": info table checksum does not match\n"},
	};
	for (const failure& c : cases) {
		SCOPED_TRACE(c.args[0] + " " + c.args[1]);
		process_result r = rsrc(c.args);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.status, 1);
	}
	// A file with no resources lists nothing.
	process_result r = rsrc({"list", noSection});
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.status, 0);
}

// One bad file does not stop the listing of the others.
TEST_F(ResourceTool, ListGoesOnAfterAFailure)
{
	std::string missing = path("missing");
	process_result r = rsrc({"list", missing, probe_path()});
	EXPECT_EQ(r.err, "rsrc: " + missing + ": No such file or directory\n");
	// With more than one file each listing gets a heading with its path. The failed file gets
	// none, and its failure still decides the exit status.
	EXPECT_EQ(r.out, probe_path() + ":\n" + kProbeListing);
	EXPECT_EQ(r.status, 1);
}

// An immutable file cannot be rewritten: attaching fails and the file is
// left as it was.
TEST_F(ResourceTool, AttachToAnImmutableFileFails)
{
	std::string file = path("probe");
	std::string built = read_file(probe_path());
	// Starts from the bare image because attaching to the complete probe would write the same
	// bytes, and the comparison at the end could not tell whether anything was written.
	write_file(file, built.substr(0, place_of(built).elf_end));
	std::string before = read_file(file);
	// Setting the flag needs privileges and a file system that supports it, so the test is skipped
	// where chattr fails.
	if (system(("chattr +i '" + file + "' 2>/dev/null").c_str()) != 0)
		GTEST_SKIP() << "chattr +i is not available here";
	process_result r = rsrc({"attach", file});
	// The flag is cleared before the results are checked, since an immutable file cannot be
	// deleted with the scratch folder.
	EXPECT_EQ(system(("chattr -i '" + file + "'").c_str()), 0);
	EXPECT_EQ(r.err,
	          "rsrc: " + file + ": cannot write: Operation not permitted\n");
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(read_file(file) == before);
}

TEST(ResourceToolUsage, HelpAndUsageErrors)
{
	process_result help = rsrc({"--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.err, "");
	EXPECT_NE(help.out.find("usage: rsrc attach FILE\n"), std::string::npos);

	const std::string usage = "usage: rsrc attach FILE\n"
	                          "       rsrc list FILE...\n";
	// Wrong usage exits with 2, apart from the 1 of a command that ran and failed. The cases are
	// no command, too few or too many files, an unknown command and an unknown option.
	for (std::vector<std::string> args : {std::vector<std::string>{},
	                                      {"attach"},
	                                      {"attach", "a", "b"},
	                                      {"list"},
	                                      {"move", "x"},
	                                      {"--bogus", "list", "x"}}) {
		process_result r = rsrc(args);
		EXPECT_EQ(r.status, 2);
		EXPECT_EQ(r.out, "");
		// Only the end of the error text is compared, which leaves room for a more specific
		// message before the usage.
		EXPECT_EQ(r.err.substr(r.err.size() - usage.size()), usage);
	}
}
