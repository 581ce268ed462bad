// A scratch folder with its own boot volume for one test: real files on the
// disk, real extended attributes, and a clipboard no other test sees.
#ifndef TYPECLIP_TEST_SCRATCH_H
#define TYPECLIP_TEST_SCRATCH_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class ScratchTest : public ::testing::Test
{
protected:
	// Makes root() and its boot volume, and points BE_BOOT_VOLUME (in this
	// process, and so in every child) at it.
	void SetUp() override;
	// Nothing: the folder goes with the fixture (below).
	void TearDown() override;
	// Removes everything, clearing immutable flags on the way: after the
	// fixture's own members (a desktop session, its servers) have ended,
	// so that none of them writes into the folder while it goes.
	~ScratchTest() override;

	// The scratch folder (a host path, outside the boot volume).
	const std::string& root() const
	{
		return fRoot;
	}
	// The host folder that stands for "/boot".
	const std::string& boot() const
	{
		return fBoot;
	}
	// root() + "/" + name.
	std::string path(const std::string& name) const;

	// Create (or replace) a plain file with content; returns its path.
	std::string make_file(const std::string& name,
	                      const std::string& content = "");
	// Create a folder; returns its path.
	std::string make_folder(const std::string& name);
	// Create the folder name and count empty files in it, each named by its
	// number (from 100000) filled up with 'n' to name_length characters: a
	// large selection with paths as long as a test needs. Their paths.
	std::vector<std::string> make_numbered_files(const std::string& name,
	                                             int count, size_t name_length);

private:
	std::string fRoot;
	std::string fBoot;
};

// The raw bytes of the xattr, or nothing when it is missing.
std::optional<std::string> get_xattr(const std::string& path,
                                     const std::string& name);
// The file's type as every reader of it sees it: the text of
// user.mime_type with a NUL after it, else the bytes of user.BEOS:TYPE, or
// nothing when it has neither.
std::optional<std::string> file_type_of(const std::string& path);
// How many of files do not read as type.
size_t files_without_type(const std::vector<std::string>& files,
                          const std::string& type);
// Make bytes the file's type as this version lays it out: a text (one NUL,
// at its end) in user.mime_type without the NUL, anything else in
// user.BEOS:TYPE; the other xattr goes. Fails the test on error.
void give_file_type(const std::string& path, const std::string& bytes);
// Set the xattr to exactly value; fails the test on error.
void set_xattr(const std::string& path, const std::string& name,
               const std::string& value);

// A Unix socket bound to path and listening (the caller closes it); fails
// the test and gives -1 when it cannot be made.
int listening_socket(const std::string& path);

// The whole content of a file (empty when it cannot be read).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

#endif
