/*
 * The floor the benchmark measures against: a bare loop of the fewest
 * system calls that do a paste or a cut correctly, with nothing else
 * around them.
 *
 *     xattr_loop set [-c] LIST NAME HEXVALUE [NAME HEXVALUE ...]
 *     xattr_loop remove [-c] LIST NAME [NAME ...]
 *     xattr_loop clear LIST
 *
 * LIST holds NUL-separated paths (relative paths are taken from the current
 * folder; "-" reads them from standard input). For each path, "set" and
 * "remove" first make the plain-file test a selection walk makes (one
 * lstat; anything else is skipped), then set each NAME to its value (given
 * in hexadecimal, so that it can carry a NUL) or remove each NAME, in the
 * order given. With -c each path is first made absolute (a relative one
 * from the current folder) and its folder is checked with a stat, as the
 * layer once did so that a folder renamed away and replaced is never taken
 * for the one a ref was made in: the floor of that promise by paths. A
 * path whose call fails is counted, and so is one whose folder cannot be
 * seen; the exit status is 1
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
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

enum { MAX_ATTRIBUTES = 8 };

struct attribute {
	const char* name;
	char value[4096];
	size_t size;
};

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

static int parse_hex(const char* hex, struct attribute* attribute)
{
	size_t digits = strlen(hex);
	if (digits % 2 != 0 || digits / 2 > sizeof attribute->value)
		return -1;
	attribute->size = 0;
	for (size_t i = 0; i < digits; i += 2) {
		int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
		if (high < 0 || low < 0)
			return -1;
		attribute->value[attribute->size++] = (char)(high << 4 | low);
	}
	return 0;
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

/* The whole list, with a NUL after the last path; NULL on failure. */
static char* read_list(const char* name, size_t* size)
{
	int fd = strcmp(name, "-") == 0 ? 0 : open(name, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return NULL;
	size_t capacity = 1 << 20, used = 0;
	char* data = malloc(capacity + 1);
	for (;;) {
		if (data == NULL)
			return NULL;
		ssize_t got = read(fd, data + used, capacity - used);
		if (got < 0)
			return NULL;
		if (got == 0)
			break;
		used += (size_t)got;
		if (used == capacity) {
			capacity *= 2;
			data = realloc(data, capacity + 1);
		}
	}
	if (fd != 0)
		close(fd);
	data[used] = '\0';
	*size = used;
	return data;
}

static int usage(void)
{
	fprintf(
	    stderr,
	    "usage: xattr_loop set [-c] LIST NAME HEXVALUE [NAME HEXVALUE ...]\n"
	    "       xattr_loop remove [-c] LIST NAME [NAME ...]\n"
	    "       xattr_loop clear LIST\n");
	return 2;
}

int main(int argc, char** argv)
{
	enum { SET, REMOVE, CLEAR } mode;
	static struct attribute attributes[MAX_ATTRIBUTES];
	int count = 0;
	int check = 0;
	if (argc >= 3 && strcmp(argv[2], "-c") == 0) {
		check = 1;
		memmove(argv + 2, argv + 3, (argc - 3) * sizeof *argv);
		argc--;
	}
	if (argc >= 5 && argc % 2 == 1 && strcmp(argv[1], "set") == 0) {
		mode = SET;
		for (int i = 3; i < argc; i += 2) {
			if (count == MAX_ATTRIBUTES)
				return usage();
			attributes[count].name = argv[i];
			if (parse_hex(argv[i + 1], &attributes[count]) != 0)
				return usage();
			count++;
		}
	} else if (argc >= 4 && strcmp(argv[1], "remove") == 0) {
		mode = REMOVE;
		for (int i = 3; i < argc; i++) {
			if (count == MAX_ATTRIBUTES)
				return usage();
			attributes[count++].name = argv[i];
		}
	} else if (argc == 3 && strcmp(argv[1], "clear") == 0) {
		mode = CLEAR;
	} else {
		return usage();
	}

	size_t size;
	char* paths = read_list(argv[2], &size);
	if (paths == NULL) {
		fprintf(stderr, "xattr_loop: %s: %s\n", argv[2], strerror(errno));
		return 2;
	}

	char here[4096];
	if (check && getcwd(here, sizeof here) == NULL)
		return 2;
	char absolute[8192];

	int quiet_missing = getenv("XATTR_LOOP_QUIET_MISSING") != NULL;
	long failed = 0;
	for (char* given = paths; given < paths + size;
	     given += strlen(given) + 1) {
		const char* path = given;
		if (check) {
			struct stat folder;
			if (given[0] == '/')
				snprintf(absolute, sizeof absolute, "%s", given);
			else
				snprintf(absolute, sizeof absolute, "%s/%s", here, given);
			char* slash = strrchr(absolute, '/');
			*slash = '\0';
			int found = stat(absolute[0] != '\0' ? absolute : "/", &folder);
			*slash = '/';
			if (found != 0) {
				failed++;
				continue;
			}
			path = absolute;
		}
		if (mode == CLEAR) {
			if (clear_all(path) != 0)
				failed++;
			continue;
		}
		struct stat st;
		if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode))
			continue;
		for (int i = 0; i < count; i++) {
			const struct attribute* a = &attributes[i];
			int result = mode == SET
			                 ? setxattr(path, a->name, a->value, a->size, 0)
			                 : removexattr(path, a->name);
			if (result != 0 && !(quiet_missing && errno == ENODATA)) {
				failed++;
				break;
			}
		}
	}
	if (failed > 0) {
		fprintf(stderr, "xattr_loop: %ld paths failed\n", failed);
		return 1;
	}
	return 0;
}
