/*
 * Runs one command and measures it: wall-clock time from the start of the
 * child to its end, and the peak resident memory of the child and of every
 * process it waited for (so a command run through xargs counts its largest
 * setfattr).
 *
 *     measure [-i IN] [-o OUT] [-e ERR] [-C FOLDER] -- COMMAND [ARG...]
 *
 * Standard input of the command comes from IN (default /dev/null), standard
 * output goes to OUT (default /dev/null), standard error to ERR (default:
 * inherited); FOLDER is its working folder. Prints
 * one line: the wall time in seconds, the peak memory in KiB and the exit
 * status of the command (128 + the signal when it was killed).
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int redirect(const char* path, int target, int flags)
{
	int fd = open(path, flags, 0644);
	if (fd < 0)
		return -1;
	if (dup2(fd, target) < 0)
		return -1;
	close(fd);
	return 0;
}

int main(int argc, char** argv)
{
	const char* in = "/dev/null";
	const char* out = "/dev/null";
	const char* err = NULL;
	const char* folder = NULL;
	int opt;
	while ((opt = getopt(argc, argv, "+i:o:e:C:")) != -1) {
		switch (opt) {
		case 'i':
			in = optarg;
			break;
		case 'o':
			out = optarg;
			break;
		case 'e':
			err = optarg;
			break;
		case 'C':
			folder = optarg;
			break;
		default:
			return 2;
		}
	}
	if (optind >= argc) {
		fprintf(stderr, "usage: measure [-i IN] [-o OUT] [-e ERR] [-C FOLDER] "
		                "-- COMMAND [ARG...]\n");
		return 2;
	}

	struct timespec start, end;
	clock_gettime(CLOCK_MONOTONIC, &start);
	pid_t pid = fork();
	if (pid < 0) {
		perror("measure: fork");
		return 2;
	}
	if (pid == 0) {
		int trunc = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
		if (redirect(in, 0, O_RDONLY | O_CLOEXEC) != 0 ||
		    redirect(out, 1, trunc) != 0 ||
		    (err != NULL && redirect(err, 2, trunc) != 0) ||
		    (folder != NULL && chdir(folder) != 0)) {
			perror("measure");
			_exit(127);
		}
		execvp(argv[optind], argv + optind);
		perror(argv[optind]);
		_exit(127);
	}
	int wstatus;
	while (waitpid(pid, &wstatus, 0) < 0) {
		if (errno != EINTR) {
			perror("measure: waitpid");
			return 2;
		}
	}
	clock_gettime(CLOCK_MONOTONIC, &end);
	struct rusage usage;
	getrusage(RUSAGE_CHILDREN, &usage);
	double seconds = (double)(end.tv_sec - start.tv_sec) +
	                 (double)(end.tv_nsec - start.tv_nsec) / 1e9;
	int status =
	    WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
	printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, status);
	return 0;
}
