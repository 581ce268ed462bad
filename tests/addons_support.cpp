/*
 * Runs add-ons through the tracker host and hands what they print or leave behind to the tests,
 * reading the clipboard's type record through the separate addons_record program.
 */
#include "addons_support.h"

#include <filesystem>

std::string AddonTest::run_addon(const std::string& name,
                                 const std::vector<std::string>& paths,
                                 const std::string& folder)
{
	std::vector<std::string> args{"run", bin_path(name), "--folder",
	                              folder.empty() ? root() : folder};
	args.insert(args.end(), paths.begin(), paths.end());
	process_result result = run_tracker(args);
	expect_run_outcome(result);
	return result.out;
}

std::optional<std::string> AddonTest::clipboard_record()
{
	process_result result = run_process(
	    {std::string(TYPECLIP_TEST_DIR) + "/addons_record", "read"});
	EXPECT_EQ(result.err, "");
	// Status 1 means no record; status 2, such as a clipboard that cannot be locked, also prints
	// an error, so the check above fails the test.
	if (result.status != 0)
		return std::nullopt;
	return result.out;
}

void AddonTest::copy_type(const std::string& type, const std::string& source)
{
	std::string file = make_file(source);
	// give_type adds no terminator, so "text/plain" needs kNul to be stored as 11 bytes.
	give_type(file, type + kNul);
	std::string out = run_addon("Lodestrel", {file});
	// A failed ASSERT leaves only this function; the calling test goes on.
	ASSERT_NE(out.find("read_type() succesfull. :)\n\n"), std::string::npos)
	    << out;
}

std::optional<std::string> AddonTest::type_of(const std::string& path)
{
	return file_type_of(path);
}

void AddonTest::give_type(const std::string& path, const std::string& bytes)
{
	give_file_type(path, bytes);
}

std::string AddonTest::clipboard_folder() const
{
	return boot() + "/home/config/settings/typeclip/clipboard";
}

std::string AddonTest::clipboard_dump()
{
	process_result result = run_tracker({"clipboard"});
	EXPECT_EQ(result.status, 0) << result.err;
	return result.out;
}

std::string system_addon_folder()
{
	// canonical throws if the library folder is missing; the appended part is not checked.
	return std::filesystem::canonical(TYPECLIP_LIB_DIR).string() +
	       "/typeclip/add-ons/Tracker";
}
