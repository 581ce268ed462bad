/* Swaps two entries of a folder for the race tests, as fast as it can,
 * until it is killed: an attacker who can write that folder.
 *
 *     faults_exchange_helper FOLDER NAME OTHER
 *         print "swapping" once the first swap is done, then exchange NAME
 *         and OTHER in FOLDER with renameat2(RENAME_EXCHANGE) forever
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
	if (argc != 4) {
		fputs("usage: faults_exchange_helper FOLDER NAME OTHER\n", stderr);
		return 2;
	}
	int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folder < 0 ||
	    renameat2(folder, argv[2], folder, argv[3], RENAME_EXCHANGE) != 0) {
		perror(argv[1]);
		return 1;
	}
	puts("swapping");
	fflush(stdout);
	for (;;)
		renameat2(folder, argv[2], folder, argv[3], RENAME_EXCHANGE);
}
