/*
 * Makes the benchmark's files: COUNT empty plain files in FOLDER, or spread
 * evenly over SUBFOLDERS folders inside it, and writes their paths,
 * relative to FOLDER and NUL-separated, to LIST.
 *
 *     make_files FOLDER COUNT SUBFOLDERS LIST
 *
 * SUBFOLDERS 0 puts every file into FOLDER itself. FOLDER must not exist.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void fail(const char* what)
{
	fprintf(stderr, "make_files: %s: %s\n", what, strerror(errno));
	exit(1);
}

int main(int argc, char** argv)
{
	if (argc != 5) {
		fprintf(stderr, "usage: make_files FOLDER COUNT SUBFOLDERS LIST\n");
		return 2;
	}
	const char* folder = argv[1];
	long count = strtol(argv[2], NULL, 10);
	long subfolders = strtol(argv[3], NULL, 10);
	if (count < 0 || subfolders < 0) {
		fprintf(stderr, "make_files: bad count\n");
		return 2;
	}
	if (mkdir(folder, 0755) != 0)
		fail(folder);
	int root = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (root < 0)
		fail(folder);
	FILE* list = fopen(argv[4], "w");
	if (list == NULL)
		fail(argv[4]);

	long per_folder =
	    subfolders > 0 ? (count + subfolders - 1) / subfolders : count;
	int where = root;
	char name[64];
	for (long i = 0; i < count; i++) {
		if (subfolders > 0 && i % per_folder == 0) {
			if (where != root)
				close(where);
			snprintf(name, sizeof name, "d%05ld", i / per_folder);
			if (mkdirat(root, name, 0755) != 0)
				fail(name);
			where = openat(root, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (where < 0)
				fail(name);
		}
		snprintf(name, sizeof name, "f%07ld", i);
		int fd =
		    openat(where, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (fd < 0)
			fail(name);
		close(fd);
		if (subfolders > 0)
			fprintf(list, "d%05ld/%s", i / per_folder, name);
		else
			fputs(name, list);
		fputc('\0', list);
	}
	if (fclose(list) != 0)
		fail(argv[4]);
	return 0;
}
