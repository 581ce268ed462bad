/*
 * Runs a command as a kernel without the *xattrat calls would (Debian 12's
 * 6.1): a seccomp filter answers setxattrat, getxattrat, listxattrat and
 * removexattrat with ENOSYS, for the command and every program it starts.
 * Built with XATTRAT_ERRNO=EPERM (as eperm_xattrat), it answers them as
 * some container runtimes' default filters do instead.
 *
 *     enosys_xattrat COMMAND [ARG ...]
 *     eperm_xattrat COMMAND [ARG ...]
 */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#if defined(__x86_64__)
#define THIS_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define THIS_ARCH AUDIT_ARCH_AARCH64
#else
#error "enosys_xattrat: no audit arch for this machine"
#endif

#ifndef XATTRAT_ERRNO
#define XATTRAT_ERRNO ENOSYS
#endif

/* The same numbers on every architecture (the unified syscall table). */
enum { FIRST_XATTRAT = 463, LAST_XATTRAT = 466 };

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: %s COMMAND [ARG ...]\n", argv[0]);
		return 2;
	}
	struct sock_filter code[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, THIS_ARCH, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, FIRST_XATTRAT, 0, 2),
	    BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, LAST_XATTRAT, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (XATTRAT_ERRNO & 0xffff)),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	struct sock_fprog program = {sizeof code / sizeof code[0], code};
	/* Root may install a filter as it is; anyone else must give up gaining
	 * privileges first (which would also disarm setuid programs). */
	if (geteuid() != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
		perror("no_new_privs");
		return 2;
	}
	if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
		perror("seccomp");
		return 2;
	}
	execvp(argv[1], argv + 1);
	fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], strerror(errno));
	return 127;
}
