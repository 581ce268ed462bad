// Running the add-ons through the real tracker host on real files of a
// scratch boot volume.
#ifndef TYPECLIP_TEST_ADDONS_SUPPORT_H
#define TYPECLIP_TEST_ADDONS_SUPPORT_H

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

// A NUL byte inside an attribute value or a trace.
inline const std::string kNul(1, '\0');

// Pieces of the traces the add-ons print, as the tests expect them, each
// written out once here; a test joins them around what is its own.

// The copy and the cut, up to the first entry's node, set.
inline const std::string kCopyOpens = "\nLodestrel -- process_refs()\n"
                                      "msg->FindRef()B_OK \n"
                                      "file_entry.SetTo()B_OK \n"
                                      "file_node.SetTo()B_OK \n";
inline const std::string kCutOpens = "\nHarrowin -- process_refs()\n"
                                     "msg->FindRef()B_OK \n"
                                     "file_entry.SetTo()B_OK \n"
                                     "file_node.SetTo()B_OK \n";

// The read of a type attribute that is there: the type as text, the bytes
// read and the length kept.
inline std::string read_of(const std::string& type, int read_bytes,
                           int length)
{
	return "read_type() : file_node.GetAttrInfo : B_OK \n"
	       "Storing type in BString type.\n"
	       "read_type():type : " +
	       type + "\nread_bytes: " + std::to_string(read_bytes) +
	       "\nbuffer length: " + std::to_string(length) + "\n";
}

// The line that ends a read, each add-on spelling it its own way.
inline const std::string kCopyReadDone = "read_type() succesfull. :)\n";
inline const std::string kCutReadDone = "read_type() successful. :)\n";

// A first entry without a type attribute.
inline const std::string kNoTypeFound =
    "read_type() : file_node.GetAttrInfo : B_ENTRY_NOT_FOUND \n"
    "Couldn't find TYPE-attribute of that file.\n"
    "read_type() failed: B_ERROR \n";

// A probe that fails with a code the report has no name for: the text that
// follows joins its line.
inline const std::string kProbeFailsUnnamed =
    "read_type() : file_node.GetAttrInfo : Darn.. Somethings wrong the "
    "TYPE-attribute of that file.\n"
    "read_type() failed: B_ERROR \n";

// The copy and the cut reading file a of type text/a.
inline const std::string kCopyReadOfA =
    kCopyOpens + read_of("text/a", 7, 6) + kCopyReadDone;
inline const std::string kCutReadOfA =
    kCutOpens + read_of("text/a", 7, 6) + kCutReadDone;
// The cut of a, up to its walk of the selection; each removed type adds
// kRemoved.
inline const std::string kCutHeadOfA = kCutReadOfA + "\nremove_type() \n";
inline const std::string kRemoved = "Removing TYPE of file.\n";

// The paste, up to its folder's node, set; then up to the description of
// the clipboard's data message, and from there on.
inline const std::string kPasteStarts = "\nQuennick -- process_refs()\n"
                                        "file_node.SetTo() B_OK \n";
inline const std::string kPasteOpens =
    kPasteStarts + "Trying to get a BMess pointer to clipboard...\n"
                   "Ok, passed that clause.\n";
inline const std::string kClipperFound = "clipper is not NULL. Good.\n";

// The paste after the data message, having found type on the clipboard, up
// to its walk of the selection.
inline std::string paste_takes(const std::string& type)
{
	return "Ok, got the string from clipper..\n"
	       "type: " +
	       type +
	       "\nPassed the FindString clause.\n"
	       "Passed the Unlock clause.\n"
	       "write_type() \n";
}

// The paste writing type, of size bytes with its NUL, to one file.
inline std::string paste_adds(const std::string& type, int size)
{
	return "Adding TYPE: " + type + " to file.\n\nBEOS:TYPE = " + type +
	       ": " + type + "\t" + std::to_string(size) + "\n";
}

// The paste failing to write type to a file, which ends its walk.
inline std::string paste_fails(const std::string& type)
{
	return "Adding TYPE: " + type +
	       " to file.\n"
	       "Writing the BEOS:TYPE attribute: \n"
	       " Written_bytes != Length+1.\n";
}

class AddonTest : public ScratchTest
{
protected:
	// `tracker run` of the built add-on name with the folder (root() when
	// empty) and the selected paths, in order. Fails the test unless the
	// host exits 0 with nothing on standard error; returns standard output.
	std::string run_addon(const std::string& name,
	                      const std::vector<std::string>& paths,
	                      const std::string& folder = "");

	// Plain files of the given names in root(), each of type text/NAME.
	void make_typed(std::initializer_list<const char*> names)
	{
		for (const char* name : names)
			give_type(make_file(name), std::string("text/") + name + kNul);
	}
	// Copy type onto the clipboard with Lodestrel, from a new file source
	// in root(); fails the test unless the copy succeeds.
	void copy_type(const std::string& type,
	               const std::string& source = "source");

	// After a walk over a, b and c of root() that stopped at b: c as
	// expected, b and a with the types text/b and text/a they had.
	void expect_stopped_at_b(const std::optional<std::string>& c)
	{
		EXPECT_EQ(type_of(path("c")), c);
		EXPECT_EQ(type_of(path("b")), "text/b" + kNul);
		EXPECT_EQ(type_of(path("a")), "text/a" + kNul);
	}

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
