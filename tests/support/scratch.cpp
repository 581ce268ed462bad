/*
 * Gives each test a folder of its own under TMPDIR or /tmp and removes it in the fixture's
 * destructor, with free helpers for files, extended attributes and sockets. The paths the fixture
 * hands out start at fRoot, which SetUp fills, so they mean nothing before it has run. A file's
 * type lives in one of two attributes: give_file_type writes one and drops the other, and
 * file_type_of turns either back into the same bytes. Setters report errors as test failures,
 * while the attribute readers return nothing.
 */
#include "scratch.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

void ScratchTest::SetUp()
{
	std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
	std::string pattern = base + "/typeclip-test-XXXXXX";
	char* made = mkdtemp(pattern.data());
	// On failure fRoot stays empty, which tells the destructor that there is nothing to remove.
	ASSERT_NE(made, nullptr) << strerror(errno);
	// Resolve links in the temporary folder, so that paths the layer
	// reports compare equal to the ones made here.
	fRoot = fs::canonical(made).string();
	// mkdtemp makes the folder for its owner alone; this lets other users enter and read it.
	chmod(fRoot.c_str(), 0755);
	fBoot = fRoot + "/boot";
	fs::create_directories(fBoot);
	setenv("BE_BOOT_VOLUME", fBoot.c_str(), 1);
}

void ScratchTest::TearDown() {}

namespace
{

// Detaches every file system mounted at or under folder (a FUSE file
// system a desktop service left, say), deepest first; how many went.
int detach_mounts_under(const std::string& folder)
{
	std::ifstream mounts("/proc/self/mountinfo");
	std::vector<std::string> points;
	for (std::string line; std::getline(mounts, line);) {
		// ID PARENT MAJOR:MINOR ROOT MOUNT-POINT ...; octal escapes for
		// spaces and the like, which scratch folders do not hold.
		std::istringstream fields(line);
		std::string id, parent, device, root, point;
		fields >> id >> parent >> device >> root >> point;
		// The added slash keeps a neighbour out: /tmp/ab is not under /tmp/a.
		if (point == folder || point.starts_with(folder + "/"))
			points.push_back(point);
	}
	// Sorting through reverse iterators gives descending order, where a path comes before its own
	// prefix: /r/a/b, then /r/a.
	std::sort(points.rbegin(), points.rend());
	int detached = 0;
	// MNT_DETACH also takes a file system that is still in use. The comparison adds 1 for each
	// success.
	for (const std::string& point : points)
		detached += umount2(point.c_str(), MNT_DETACH) == 0;
	return detached;
}

} // namespace

ScratchTest::~ScratchTest()
{
	if (fRoot.empty())
		return;
	// chattr reads the path as one argument, whatever it holds.
	std::string command = "chattr -R -i -a -- '" + fRoot + "' >/dev/null 2>&1";
	// The path stands in single quotes in a shell command, so one that holds such a quote skips
	// this step.
	if (fRoot.find('\'') == std::string::npos && system(command.c_str()) != 0) {
		// No immutable flags to clear, or no chattr; removal tells the rest.
	}
	std::error_code failed;
	fs::remove_all(fRoot, failed);
	// Mounts are looked for only when removal failed, and it is tried again only if one was
	// detached. The error_code overloads report failures without throwing, which a destructor must
	// not do.
	if (failed && detach_mounts_under(fRoot) > 0) {
		failed.clear();
		fs::remove_all(fRoot, failed);
	}
	if (failed)
		fprintf(stderr, "scratch folder %s not removed: %s\n", fRoot.c_str(),
		        failed.message().c_str());
}

std::string ScratchTest::path(const std::string& name) const
{
	return fRoot + "/" + name;
}

std::string ScratchTest::make_file(const std::string& name,
                                   const std::string& content)
{
	std::string p = path(name);
	write_file(p, content);
	return p;
}

std::string ScratchTest::make_folder(const std::string& name)
{
	std::string p = path(name);
	fs::create_directories(p);
	return p;
}

// Numbers keep six digits up to a count of 900000, so name order is number order. A name_length of
// 10 gives "100000nnnn"; one below six cuts nothing.
std::vector<std::string>
ScratchTest::make_numbered_files(const std::string& name, int count,
                                 size_t name_length)
{
	make_folder(name);
	std::vector<std::string> files;
	for (int i = 0; i < count; i++) {
		std::string file = std::to_string(100000 + i);
		if (file.size() < name_length)
			file += std::string(name_length - file.size(), 'n');
		files.push_back(make_file(name + "/" + file));
	}
	return files;
}

std::optional<std::string> get_xattr(const std::string& path,
                                     const std::string& name)
{
	// The first call only asks for the size. An attribute that exists but is empty gives an empty
	// string, not nullopt, and a symbolic link is read itself, not followed.
	ssize_t size = lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
	if (size < 0)
		return std::nullopt;
	// One byte more: a read into 0 bytes would ask for the size again.
	std::string value(size + 1, '\0');
	size = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
	if (size < 0)
		return std::nullopt;
	value.resize(size);
	return value;
}

std::optional<std::string> file_type_of(const std::string& path)
{
	std::optional<std::string> text = get_xattr(path, "user.mime_type");
	// The NUL is put back so that both layouts compare equal to the same type string.
	if (text)
		return *text + '\0';
	return get_xattr(path, "user.BEOS:TYPE");
}

size_t files_without_type(const std::vector<std::string>& files,
                          const std::string& type)
{
	size_t without = 0;
	// A file without any type differs from every string, so it counts too.
	for (const std::string& file : files)
		without += file_type_of(file) != type;
	return without;
}

void give_file_type(const std::string& path, const std::string& bytes)
{
	// The first NUL must be the last byte: "a/b" and a NUL has it at index 3 of 4 bytes. A lone
	// NUL is not a text, as it would leave an empty value.
	bool text = bytes.size() >= 2 && bytes.find('\0') == bytes.size() - 1;
	const char* keep = text ? "user.mime_type" : "user.BEOS:TYPE";
	const char* other = text ? "user.BEOS:TYPE" : "user.mime_type";
	set_xattr(path, keep, text ? bytes.substr(0, bytes.size() - 1) : bytes);
	// ENODATA means the other attribute was not there, which is just as good.
	ASSERT_TRUE(lremovexattr(path.c_str(), other) == 0 || errno == ENODATA)
	    << path << ": " << strerror(errno);
}

void set_xattr(const std::string& path, const std::string& name,
               const std::string& value)
{
	// ASSERT_EQ returns from this function alone, so it must stay void and the caller goes on
	// after a failure.
	ASSERT_EQ(
	    setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
	    << path << ": " << name << ": " << strerror(errno);
}

std::string read_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

void write_file(const std::string& path, const std::string& content)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << content;
}

int listening_socket(const std::string& path)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	// Equal length is refused as well, since the terminating NUL needs a byte. This check is what
	// lets the strcpy below fit.
	if (path.size() >= sizeof address.sun_path) {
		ADD_FAILURE() << path << ": too long for a socket";
		return -1;
	}
	strcpy(address.sun_path, path.c_str());
	int listener = socket(AF_UNIX, SOCK_STREAM, 0);
	if (listener < 0 ||
	    bind(listener, (sockaddr*)&address, sizeof address) != 0 ||
	    listen(listener, 8) != 0) {
		// The message is built before close, which could change errno.
		ADD_FAILURE() << path << ": " << strerror(errno);
		if (listener >= 0)
			close(listener);
		return -1;
	}
	return listener;
}
