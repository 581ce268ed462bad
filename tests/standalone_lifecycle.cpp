// The globals of each deliverable are built in the order my_app_info,
// my_app_node, file_entry (Quennick: file_ref), file_node, type, and torn
// down in reverse, whether the file runs as a program or is loaded by the
// tracker host. Observed for real by a preloaded library in front of the
// platform layer's constructors and destructors.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "standalone_support.h"

namespace
{

std::string observer_path()
{
	return std::string(TYPECLIP_TEST_DIR) + "/lifecycle_observer.so";
}

// The offsets of the deliverable's globals, from its symbol table.
std::map<unsigned long, std::string> globals_of(const std::string& file)
{
	std::map<unsigned long, std::string> globals;
	process_result nm = run_process({"/usr/bin/nm", "--defined-only", file});
	std::istringstream lines(nm.out);
	std::string address, kind, name;
	while (lines >> address >> kind >> name) {
		if (name == "my_app_info" || name == "my_app_node" ||
		    name == "file_entry" || name == "file_ref" || name == "file_node" ||
		    name == "type")
			globals[std::stoul(address, nullptr, 16)] = name;
	}
	return globals;
}

// The log as "ctor NAME" and "dtor NAME" lines for the objects that are
// exactly the deliverable's globals, in the image whose name ends in image
// (or, with image ending in '/', begins with it); members of them and other
// images' objects drop out.
std::string events_for(const std::string& log, const std::string& image,
                       const std::map<unsigned long, std::string>& globals)
{
	std::string out;
	std::istringstream lines(log);
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream fields(line);
		std::string what, cls, offset, object;
		fields >> what >> cls >> offset;
		std::getline(fields >> std::ws, object);
		bool prefix = image.back() == '/';
		if (object.size() < image.size() ||
		    object.compare(prefix ? 0 : object.size() - image.size(),
		                   image.size(), image) != 0)
			continue;
		auto global = globals.find(std::stoul(offset, nullptr, 16));
		if (global != globals.end())
			out += what + " " + global->second + "\n";
	}
	return out;
}

std::string expected_events(const std::string& name)
{
	std::string third = name == "Quennick" ? "file_ref" : "file_entry";
	return "ctor my_app_info\nctor my_app_node\nctor " + third +
	       "\nctor file_node\nctor type\n"
	       "dtor type\ndtor file_node\ndtor " +
	       third + "\ndtor my_app_node\ndtor my_app_info\n";
}

class Lifecycle : public StandaloneTest
{
};

} // namespace

TEST_F(Lifecycle, GlobalsInOrderOnBothPaths)
{
	for (std::string name : {"Harrowin", "Lodestrel", "Quennick"}) {
		SCOPED_TRACE(name);
		std::string file = place(name, kTrackerFolder);
		std::map<unsigned long, std::string> globals = globals_of(file);
		ASSERT_EQ(globals.size(), 5u);
		std::string log = path(name + ".log");
		// In a sanitized build the observer stands before the sanitizer's
		// runtime, which then must not insist on coming first.
		const char* asan = getenv("ASAN_OPTIONS");
		std::vector<std::string> env = {
		    "LD_PRELOAD=" + preloadable(observer_path()),
		    "TYPECLIP_LIFECYCLE_LOG=" + log,
		    std::string("ASAN_OPTIONS=") +
		        (asan ? std::string(asan) + ":" : "") +
		        "verify_asan_link_order=0"};

		process_result alone = start(file, "0", env);
		ASSERT_EQ(alone.status, 0) << alone.out;
		EXPECT_EQ(events_for(read_file(log), "/" + name, globals),
		          expected_events(name));

		std::remove(log.c_str());
		process_options options;
		options.env = env;
		process_result run =
		    run_tracker({"run", name, make_file("some.txt")}, options);
		// A file without a type: a run that did its job or one that failed.
		ASSERT_TRUE(run.status == 0 || run.status == 1) << run.out << run.err;
		// The host loads the file it checked, through its descriptor.
		EXPECT_EQ(events_for(read_file(log), "/proc/self/fd/", globals),
		          expected_events(name));
	}
}
