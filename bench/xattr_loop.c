/*
 * The floor the benchmark measures against: the bare system calls that set
 * or remove one extended attribute on every path of a list, with nothing
 * else around them.
 *
 *     xattr_loop set NAME HEXVALUE LIST
 *     xattr_loop remove NAME LIST
 *     xattr_loop clear LIST
 *
 * LIST holds NUL-separated paths (relative paths are taken from the current
 * folder). HEXVALUE is the value's bytes in hexadecimal, so that it can
 * carry a NUL. A path whose call fails is counted; the exit status is 1
 * when any failed ("remove" of a missing attribute counts too, unless the
 * environment sets XATTR_LOOP_QUIET_MISSING, which the benchmark uses to
 * bring files back to a known state). "clear" removes every extended
 * attribute of every path; it is not measured, it only resets the files
 * between runs.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

static int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

/* Remove every attribute of path; -1 when one cannot be listed or removed. */
static int clear_all(const char* path)
{
	char names[65536];
	ssize_t size = llistxattr(path, names, sizeof names);
	if (size < 0)
		return -1;
	int result = 0;
	for (char* name = names; name < names + size; name += strlen(name) + 1)
		if (lremovexattr(path, name) != 0)
			result = -1;
	return result;
}

static int usage(void)
{
	fprintf(stderr, "usage: xattr_loop set NAME HEXVALUE LIST\n"
	                "       xattr_loop remove NAME LIST\n"
	                "       xattr_loop clear LIST\n");
	return 2;
}

int main(int argc, char** argv)
{
	enum { SET, REMOVE, CLEAR } mode;
	if (argc == 5 && strcmp(argv[1], "set") == 0)
		mode = SET;
	else if (argc == 4 && strcmp(argv[1], "remove") == 0)
		mode = REMOVE;
	else if (argc == 3 && strcmp(argv[1], "clear") == 0)
		mode = CLEAR;
	else
		return usage();
	const char* name = argv[2];
	const char* list = argv[argc - 1];

	char value[4096];
	size_t value_size = 0;
	if (mode == SET) {
		const char* hex = argv[3];
		size_t digits = strlen(hex);
		if (digits % 2 != 0 || digits / 2 > sizeof value)
			return usage();
		for (size_t i = 0; i < digits; i += 2) {
			int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
			if (high < 0 || low < 0)
				return usage();
			value[value_size++] = (char)(high << 4 | low);
		}
	}

	int fd = open(list, O_RDONLY | O_CLOEXEC);
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0) {
		fprintf(stderr, "xattr_loop: %s: %s\n", list, strerror(errno));
		return 2;
	}
	if (st.st_size == 0)
		return 0;
	/* One extra byte, so that the last path is NUL-terminated even when
	   the list does not end with a NUL. */
	char* paths =
	    mmap(NULL, st.st_size + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
	close(fd);
	if (paths == MAP_FAILED) {
		fprintf(stderr, "xattr_loop: %s: %s\n", list, strerror(errno));
		return 2;
	}
	paths[st.st_size] = '\0';

	int quiet_missing = getenv("XATTR_LOOP_QUIET_MISSING") != NULL;
	long failed = 0;
	for (char* path = paths; path < paths + st.st_size;
	     path += strlen(path) + 1) {
		int result;
		if (mode == SET)
			result = setxattr(path, name, value, value_size, 0);
		else if (mode == REMOVE)
			result = removexattr(path, name);
		else
			result = clear_all(path);
		if (result != 0 && !(quiet_missing && errno == ENODATA))
			failed++;
	}
	if (failed > 0) {
		fprintf(stderr, "xattr_loop: %ld paths failed\n", failed);
		return 1;
	}
	return 0;
}
