// tracker run: loading an add-on image, the selection it is handed, and the
// ways a run is refused.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace
{

// Both values come from macros set by the build. This one has to be a file path, since a later
// test hands it to fs::copy_file.
const std::string kProbe = PROBE_ADDON;
const std::string kNoEntry = NO_ENTRY_ADDON;

// The probe's globals print as they are built and torn down. C++ destroys them in the reverse
// order, so "second" comes first in the second string.
const std::string kBuilt = "probe: build first\nprobe: build second\n";
const std::string kTornDown =
    "probe: tear down second\nprobe: tear down first\n";

class HostRunTest : public ScratchTest
{
protected:
	// What the probe prints for a run with folder and these refs.
	static std::string probe_transcript(const std::string& folder,
	                                    const std::vector<std::string>& refs)
	{
		// For refs {b, a} the text is the two build lines, the folder, the reserved line, "field
		// refs RREF 2", b, a, then the two tear down lines.
		std::string out = kBuilt + "probe: folder " + folder + "\n" +
		                  "probe: reserved NULL\n";
		// Without refs the probe is expected to print no field line at all, not one with a count
		// of 0.
		if (!refs.empty())
			out +=
			    "probe: field refs RREF " + std::to_string(refs.size()) + "\n";
		for (const std::string& ref : refs)
			out += "probe: ref " + ref + "\n";
		// Tear down closes the text, so an exact match also shows that the globals outlived the
		// call that printed the refs.
		return out + kTornDown;
	}
};

TEST_F(HostRunTest, BuildsGlobalsCallsProcessRefsAndTearsThemDown)
{
	make_file("a");
	make_file("b");
	// b goes before a, so that a host that sorted its selection would fail the comparison.
	process_result r =
	    run_tracker({"run", kProbe, "--folder", root(), path("b"), path("a")});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out, probe_transcript(root(), {path("b"), path("a")}));
}

TEST_F(HostRunTest, KeepsCommandLineOrderAcrossPathsAndLists)
{
	make_folder("d");
	// NUL ends each entry, which lets a name hold a space or a line feed without being split.
	write_file(path("list"), path("with space") + '\0' + path("new\nline") +
	                             '\0' + path("d/ghost") + '\0');
	process_options options;
	// The last entry has no NUL after it and is still expected as a ref.
	options.input = path("from stdin") + '\0' + path("last");
	// An entry need not exist, only its folder.
	process_result r = run_tracker({"run", kProbe, "--folder", root(),
	                                path("first"), "--refs-from", path("list"),
	                                path("middle"), "--refs-from", "-"},
	                               options);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out,
	          probe_transcript(root(), {path("first"), path("with space"),
	                                    path("new\nline"), path("d/ghost"),
	                                    path("middle"), path("from stdin"),
	                                    path("last")}));
}

TEST_F(HostRunTest, DefaultsToTheCurrentFolderAndNoRefsField)
{
	std::string sub = make_folder("sub");
	process_options options;
	options.cwd = sub;
	// With neither --folder nor a path, the probe must be told the child's working folder, sub.
	process_result r = run_tracker({"run", kProbe}, options);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, probe_transcript(sub, {}));

	// Relative paths are taken from the current folder; an empty list adds
	// nothing.
	write_file(path("empty"), "");
	// The relative x must arrive as sub + "/x", and as the only ref: the empty list may not add an
	// empty path.
	r = run_tracker({"run", kProbe, "--refs-from", path("empty"), "x"},
	                options);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.out, probe_transcript(sub, {sub + "/x"}));
}

TEST_F(HostRunTest, FindsAnAddonByNameInTheUserTrackerFolder)
{
	std::string folder = boot() + "/home/config/add-ons/Tracker";
	fs::create_directories(folder);
	// The copy has no .so suffix, so the bare name Probe matches the file name exactly.
	fs::copy_file(kProbe, folder + "/Probe");
	make_file("f");
	process_result r = run_tracker({"run", "Probe", "-f", root(), path("f")});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, probe_transcript(root(), {path("f")}));

	// Its host path names the same image.
	r = run_tracker({"run", folder + "/Probe", "-f", root()});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, probe_transcript(root(), {}));
}

TEST_F(HostRunTest, RefusesWhatCannotRunWithExitTwo)
{
	// This one file serves two cases: a --folder that is not a directory, and an add-on that the
	// loader cannot read.
	make_file("plain", "not an image\n");
	// The first entry is good and the second is not, so one bad entry must refuse the whole list.
	write_file(path("bad-list"), path("ok") + '\0' + path("gone/x") + '\0');
	write_file(path("lines"), path("ok") + "\n" + path("plain") + "\n");
	struct refusal {
		std::vector<std::string> args;
		std::string err; // the whole message, or its start
		bool errIsPrefix;
		std::string out; // what the image printed, if it was loaded
	} cases[] = {
	    {{"run", kProbe, path("ok"), path("gone/x")},
	     "tracker: " + path("gone/x") + ": its folder does not exist\n",
	     false,
	     ""},
	    {{"run", kProbe, "--refs-from", path("bad-list")},
	     "tracker: " + path("gone/x") + ": its folder does not exist\n",
	     false,
	     ""},
	    {{"run", kProbe, "--refs-from", path("no-list")},
	     "tracker: " + path("no-list") + ": No such file or directory\n",
	     false,
	     ""},
	    {{"run", kProbe, "--folder", path("nowhere")},
	     "tracker: " + path("nowhere") + ": No such file or directory\n",
	     false,
	     ""},
	    {{"run", kProbe, "--folder", path("plain")},
	     "tracker: " + path("plain") + ": Not a directory\n",
	     false,
	     ""},
	    {{"run", path("missing.so")},
	     "tracker: " + path("missing.so") + ": cannot load: ",
	     true,
	     ""},
	    {{"run", path("plain")},
	     "tracker: " + path("plain") + ": cannot load: ",
	     true,
	     ""},
	    // The host folder stands beside the platform's path.
	    {{"run", "Nothing"},
	     "tracker: Nothing: no such add-on in "
	     "/boot/home/config/add-ons/Tracker (/",
	     true,
	     ""},
	    // A list made for lines, not for names that may hold anything.
	    {{"run", kProbe, "--refs-from", path("lines")},
	     "tracker: " + path("lines") +
	         ": the paths are separated by line feeds, not NUL bytes; make "
	         "the list with find ... -print0\n",
	     false,
	     ""},
	    {{"run", kNoEntry},
	     "tracker: " + kNoEntry + ": exports no process_refs\n",
	     false,
	     "plain: build\nplain: tear down\n"},
	};
	for (const refusal& c : cases) {
		process_result r = run_tracker(c.args);
		// Some cases have only two arguments, hence the size check before the third is read.
		SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
		EXPECT_EQ(r.status, 2);
		// The output tells how far a run got. It is empty where the refusal comes before the image
		// is loaded, while the image without process_refs still builds and tears down its globals.
		EXPECT_EQ(r.out, c.out);
		if (c.errIsPrefix) {
			// The loader words the rest of such a message, so only its start is compared.
			// Searching backwards from position 0 can match nowhere else, and gives 0 or npos.
			EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
			// One line.
			EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
		} else {
			EXPECT_EQ(r.err, c.err);
		}
	}
}

} // namespace
