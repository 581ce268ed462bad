// Running the add-ons through the real tracker host on real files of a
// scratch boot volume.
#ifndef TYPECLIP_TEST_ADDONS_SUPPORT_H
#define TYPECLIP_TEST_ADDONS_SUPPORT_H

#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

// A NUL byte inside an attribute value or a trace.
inline const std::string kNul(1, '\0');

class AddonTest : public ScratchTest
{
protected:
	// `tracker run` of the built add-on name with the folder (root() when
	// empty) and the selected paths, in order. Fails the test unless the
	// host exits 0 with nothing on standard error; returns standard output.
	std::string run_addon(const std::string& name,
	                      const std::vector<std::string>& paths,
	                      const std::string& folder = "");

	// The raw bytes of the file's type attribute, or nothing.
	static std::optional<std::string> type_of(const std::string& path);
	// Set the file's type attribute to exactly bytes.
	static void give_type(const std::string& path, const std::string& bytes);

	// The host folder that holds the clipboard store.
	std::string clipboard_folder() const;
	// What `tracker clipboard` prints of the data message.
	std::string clipboard_dump();
	// The text of the clipboard type record as another process reads it,
	// or nothing when the clipboard holds no record.
	static std::optional<std::string> clipboard_record();
	// Put bytes into the record's field, as a string or (as "mime") with
	// another type code, the way another program might.
	void write_record(const char* as, const std::string& bytes);
	// Make the clipboard unreachable: a plain file where its folder goes.
	void block_clipboard();
	// Make commits fail: the clipboard folder exists and is immutable.
	void freeze_clipboard();
	void thaw_clipboard();

	// chattr +i / -i on path.
	static void make_immutable(const std::string& path, bool on = true);
};

#endif
