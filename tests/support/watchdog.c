/* Runs a program beside a test and ends it, and everything it started,
 * when the test ends, however it ends:
 *
 *     watchdog PROGRAM [ARG...]
 *
 * Descriptor 3 is the lifeline: the read end of a pipe whose write end
 * only the test process holds. When the test closes it, or dies and the
 * kernel closes it, the watchdog ends the program. So does SIGTERM (a test
 * stopping it), and the program ending on its own ends what it left.
 *
 * The watchdog is a child subreaper: whatever the program starts and
 * leaves, even in a session of its own (a bus a library launched, a daemon
 * that forked away), becomes the watchdog's child when its parent dies, and
 * is ended with the rest. It then exits with the program's status (128 +
 * the signal that ended it). */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kLifeline = 3, kGraceMs = 2000, kGiveUpMs = 10000 };

static volatile sig_atomic_t gStop;

static void on_signal(int signal)
{
	if (signal != SIGCHLD)
		gStop = 1;
}

static long now_ms(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1000L + now.tv_nsec / 1000000;
}

/* Reap every child that has ended; note the program's status. False when
 * no child is left. */
static int reap(pid_t program, int* status)
{
	for (;;) {
		int wstatus;
		pid_t pid = waitpid(-1, &wstatus, WNOHANG);
		if (pid < 0)
			return errno != ECHILD;
		if (pid == 0)
			return 1;
		if (pid == program)
			*status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
			                             : 128 + WTERMSIG(wstatus);
	}
}

/* Send signal to every direct child of this process (the program and
 * what was handed to this subreaper), and to the group of each. */
static void signal_children(int signal)
{
	DIR* proc = opendir("/proc");
	if (proc == NULL)
		return;
	pid_t self = getpid();
	struct dirent* entry;
	while ((entry = readdir(proc)) != NULL) {
		char path[300], line[1024];
		if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
			continue;
		snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
		FILE* stat = fopen(path, "r");
		if (stat == NULL)
			continue;
		size_t length = fread(line, 1, sizeof line - 1, stat);
		fclose(stat);
		line[length] = '\0';
		/* pid (name) state ppid pgrp ...: the name may hold anything. */
		char* end = strrchr(line, ')');
		char state;
		int parent, group;
		if (end == NULL ||
		    sscanf(end + 1, " %c %d %d", &state, &parent, &group) != 3 ||
		    parent != self)
			continue;
		pid_t child = atoi(entry->d_name);
		if (group != self && group != child)
			group = child;
		if (group != self)
			kill(-group, signal);
		kill(child, signal);
	}
	closedir(proc);
}

/* End everything under this process: SIGTERM, then SIGKILL for what is
 * still there after the grace, until no child is left. */
static void end_all(pid_t program, int* status)
{
	signal(SIGTERM, SIG_IGN);
	kill(0, SIGTERM); /* the group the program runs in */
	signal_children(SIGTERM);
	long start = now_ms();
	int killing = 0;
	while (reap(program, status) && now_ms() - start < kGiveUpMs) {
		if (!killing && now_ms() - start >= kGraceMs)
			killing = 1;
		if (killing)
			signal_children(SIGKILL);
		usleep(10000);
	}
}

int main(int argc, char** argv)
{
	if (argc < 2 || fcntl(kLifeline, F_SETFD, FD_CLOEXEC) != 0) {
		fprintf(stderr, "usage: watchdog PROGRAM [ARG...] (with the "
		                "lifeline on descriptor 3)\n");
		return 2;
	}
	prctl(PR_SET_CHILD_SUBREAPER, 1);

	sigset_t watched, old;
	sigemptyset(&watched);
	sigaddset(&watched, SIGCHLD);
	sigaddset(&watched, SIGTERM);
	sigaddset(&watched, SIGINT);
	sigaddset(&watched, SIGHUP);
	sigprocmask(SIG_BLOCK, &watched, &old);
	struct sigaction action;
	memset(&action, 0, sizeof action);
	action.sa_handler = on_signal;
	sigaction(SIGCHLD, &action, NULL);
	sigaction(SIGTERM, &action, NULL);
	sigaction(SIGINT, &action, NULL);
	sigaction(SIGHUP, &action, NULL);

	pid_t program = fork();
	if (program < 0) {
		perror("watchdog: fork");
		return 127;
	}
	if (program == 0) {
		sigprocmask(SIG_SETMASK, &old, NULL);
		execv(argv[1], argv + 1);
		fprintf(stderr, "watchdog: %s: %s\n", argv[1], strerror(errno));
		_exit(127);
	}

	int status = -1;
	while (!gStop && status < 0) {
		struct pollfd lifeline = {kLifeline, POLLIN, 0};
		if (ppoll(&lifeline, 1, NULL, &old) > 0) {
			char byte;
			if (read(kLifeline, &byte, 1) <= 0)
				gStop = 1;
		}
		reap(program, &status);
	}
	end_all(program, &status);
	return status < 0 ? 128 + SIGKILL : status;
}
