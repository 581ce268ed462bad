/*
 * A fault injector, loaded with LD_PRELOAD into a program under test: it
 * makes chosen system calls fail with a chosen errno for paths that match
 * a pattern, the way a failing disk would, where no real way exists to
 * make that failure happen.
 *
 * Settings (environment):
 *   FAULT_CALLS  comma-separated call names: the extended-attribute calls
 *                (setxattr, lsetxattr, fsetxattr, getxattr, lgetxattr,
 *                fgetxattr, removexattr, lremovexattr, fremovexattr,
 *                listxattr, llistxattr, flistxattr, and setxattrat,
 *                getxattrat, listxattrat, removexattrat made through
 *                syscall()), open, openat, rename,
 *                renameat, renameat2, unlink, mkdir; "xattr" stands for all the
 *                extended-attribute calls
 *   FAULT_PATH   fnmatch pattern for the absolute path the call works on
 *                (for a call on a descriptor, the path it was opened by);
 *                default "*"
 *   FAULT_ERRNO  the errno, by name (EIO, ENOSPC, ...) or number; default
 *                EIO
 *   FAULT_SKIP   how many matching calls pass before the first failure;
 *                default 0
 *   FAULT_TIMES  how many matching calls fail after that; default: all
 *   FAULT_LOG    a file to which each injected failure appends one line,
 *                "CALL PATH\n", so a test can see that the fault was hit
 *   FAULT_KILL   when set, a chosen call does not fail: it is made, and
 *                the process is killed (SIGKILL) before it returns, as a
 *                kill between that call and the next would
 *   FAULT_XATTR  NAME=VALUE: right before a chosen call fails, the xattr
 *                NAME of its path is set to VALUE, as another writer
 *                could have done a moment earlier
 *   FAULT_SWAP   when set, a chosen open does not fail: the entry it names
 *                is first replaced by a symbolic link to FAULT_SWAP, as
 *                another process swapping it between the program's stat
 *                and its open would, and the open is then made
 * Without FAULT_CALLS the injector does nothing.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

static const struct {
	const char* name;
	int value;
} errno_names[] = {
    {"EIO", EIO},         {"ENOSPC", ENOSPC},
    {"EDQUOT", EDQUOT},   {"EROFS", EROFS},
    {"EACCES", EACCES},   {"EPERM", EPERM},
    {"ENOENT", ENOENT},   {"ENOMEM", ENOMEM},
    {"ENOTSUP", ENOTSUP}, {"ENODATA", ENODATA},
    {"E2BIG", E2BIG},     {"ERANGE", ERANGE},
    {"ELOOP", ELOOP},     {"ENAMETOOLONG", ENAMETOOLONG},
    {"EBUSY", EBUSY},     {"EINTR", EINTR},
    {"EINVAL", EINVAL},
};

static long skip_left = -1;
static long times_left = -1;

/* Whether call is named in FAULT_CALLS. Written without calls into the C
 * library: a sanitizer's runtime, loaded first, makes calls such as mkdir
 * while it starts, before its own wrappers of those functions work. */
static int call_chosen(const char* call)
{
	const char* calls = getenv("FAULT_CALLS");
	if (calls == NULL || *calls == '\0')
		return 0;
	int is_xattr = 0;
	for (const char* c = call; *c != '\0'; c++)
		if (c[0] == 'x' && c[1] == 'a' && c[2] == 't' && c[3] == 't' &&
		    c[4] == 'r')
			is_xattr = 1;
	for (const char* p = calls; *p != '\0';) {
		const char* end = p;
		while (*end != '\0' && *end != ',')
			end++;
		size_t n = (size_t)(end - p);
		size_t i = 0;
		while (i < n && call[i] != '\0' && call[i] == p[i])
			i++;
		if ((i == n && call[i] == '\0') ||
		    (is_xattr && n == 5 && p[0] == 'x' && p[1] == 'a' && p[2] == 't' &&
		     p[3] == 't' && p[4] == 'r'))
			return 1;
		p = *end == ',' ? end + 1 : end;
	}
	return 0;
}

static int chosen_errno(void)
{
	const char* text = getenv("FAULT_ERRNO");
	if (text == NULL)
		return EIO;
	for (size_t i = 0; i < sizeof errno_names / sizeof errno_names[0]; i++)
		if (strcmp(text, errno_names[i].name) == 0)
			return errno_names[i].value;
	int value = atoi(text);
	return value > 0 ? value : EIO;
}

static void log_fault(const char* call, const char* path)
{
	const char* log = getenv("FAULT_LOG");
	if (log == NULL)
		return;
	/* The raw system call, so that the injector never sees its own open. */
	int fd = (int)syscall(SYS_openat, AT_FDCWD, log,
	                      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	char line[PATH_MAX + 64];
	int n = snprintf(line, sizeof line, "%s %s\n", call, path);
	if (n > 0)
		(void)!write(fd, line,
		             (size_t)n < sizeof line ? (size_t)n : sizeof line);
	close(fd);
}

/* The absolute form of path, taken relative to the folder dirfd. */
static void absolute_path(int dirfd, const char* path, char* out, size_t size)
{
	if (path == NULL) {
		snprintf(out, size, "%s", "");
		return;
	}
	if (path[0] == '/') {
		snprintf(out, size, "%s", path);
		return;
	}
	char base[PATH_MAX];
	if (dirfd == AT_FDCWD) {
		if (getcwd(base, sizeof base) == NULL)
			base[0] = '\0';
	} else {
		char link[64];
		snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
		ssize_t n = readlink(link, base, sizeof base - 1);
		base[n > 0 ? n : 0] = '\0';
	}
	snprintf(out, size, "%s/%s", base, path);
}

static void descriptor_path(int fd, char* out, size_t size)
{
	char link[64];
	snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
	ssize_t n = readlink(link, out, size - 1);
	out[n > 0 ? n : 0] = '\0';
}

/* What becomes of a chosen call: it fails, or it is made and the process
 * dies right after it. */
enum { PASS, FAIL, KILL_AFTER, SWAP_BEFORE };

/* What this call on path does; sets errno when it fails. */
static int should_fail(const char* call, const char* path)
{
	if (!call_chosen(call))
		return 0;
	const char* pattern = getenv("FAULT_PATH");
	if (pattern != NULL && fnmatch(pattern, path, 0) != 0)
		return 0;
	if (skip_left < 0) {
		const char* skip = getenv("FAULT_SKIP");
		const char* times = getenv("FAULT_TIMES");
		skip_left = skip ? atol(skip) : 0;
		times_left = times ? atol(times) : -2;
	}
	if (skip_left > 0) {
		skip_left--;
		return 0;
	}
	if (times_left == 0)
		return 0;
	if (times_left > 0)
		times_left--;
	log_fault(call, path);
	const char* kill_after = getenv("FAULT_KILL");
	const char* other = getenv("FAULT_XATTR");
	if (other != NULL && strchr(other, '=') != NULL) {
		char name[256];
		size_t length = (size_t)(strchr(other, '=') - other);
		if (length < sizeof name) {
			memcpy(name, other, length);
			name[length] = '\0';
			const char* value = other + length + 1;
			(void)((__typeof__(&lsetxattr))dlsym(RTLD_NEXT, "lsetxattr"))(
			    path, name, value, strlen(value), 0);
		}
	}
	if (kill_after != NULL && *kill_after != '\0')
		return KILL_AFTER;
	const char* swap = getenv("FAULT_SWAP");
	if (swap != NULL && *swap != '\0')
		return SWAP_BEFORE;
	errno = chosen_errno();
	return FAIL;
}

static void die(void)
{
	kill(getpid(), SIGKILL);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

#define PATH_CALL(name, ret, params, args, path)                               \
	ret name params                                                            \
	{                                                                          \
		char where[PATH_MAX];                                                  \
		int fault = PASS;                                                      \
		if (call_chosen(#name)) {                                              \
			absolute_path(AT_FDCWD, path, where, sizeof where);                \
			fault = should_fail(#name, where);                                 \
			if (fault == FAIL)                                                 \
				return -1;                                                     \
		}                                                                      \
		ret result = REAL(name) args;                                          \
		if (fault == KILL_AFTER)                                               \
			die();                                                             \
		return result;                                                         \
	}

#define FD_CALL(name, ret, params, args, fd)                                   \
	ret name params                                                            \
	{                                                                          \
		char where[PATH_MAX];                                                  \
		int fault = PASS;                                                      \
		if (call_chosen(#name)) {                                              \
			descriptor_path(fd, where, sizeof where);                          \
			fault = should_fail(#name, where);                                 \
			if (fault == FAIL)                                                 \
				return -1;                                                     \
		}                                                                      \
		ret result = REAL(name) args;                                          \
		if (fault == KILL_AFTER)                                               \
			die();                                                             \
		return result;                                                         \
	}

PATH_CALL(setxattr, int,
          (const char* p, const char* n, const void* v, size_t s, int f),
          (p, n, v, s, f), p)
PATH_CALL(lsetxattr, int,
          (const char* p, const char* n, const void* v, size_t s, int f),
          (p, n, v, s, f), p)
FD_CALL(fsetxattr, int, (int fd, const char* n, const void* v, size_t s, int f),
        (fd, n, v, s, f), fd)
PATH_CALL(getxattr, ssize_t, (const char* p, const char* n, void* v, size_t s),
          (p, n, v, s), p)
PATH_CALL(lgetxattr, ssize_t, (const char* p, const char* n, void* v, size_t s),
          (p, n, v, s), p)
FD_CALL(fgetxattr, ssize_t, (int fd, const char* n, void* v, size_t s),
        (fd, n, v, s), fd)
PATH_CALL(removexattr, int, (const char* p, const char* n), (p, n), p)
PATH_CALL(lremovexattr, int, (const char* p, const char* n), (p, n), p)
FD_CALL(fremovexattr, int, (int fd, const char* n), (fd, n), fd)
PATH_CALL(listxattr, ssize_t, (const char* p, char* l, size_t s), (p, l, s), p)
PATH_CALL(llistxattr, ssize_t, (const char* p, char* l, size_t s), (p, l, s), p)
FD_CALL(flistxattr, ssize_t, (int fd, char* l, size_t s), (fd, l, s), fd)
PATH_CALL(rename, int, (const char* from, const char* to), (from, to), to)
PATH_CALL(unlink, int, (const char* p), (p), p)
PATH_CALL(mkdir, int, (const char* p, mode_t m), (p, m), p)

int renameat(int fromfd, const char* from, int tofd, const char* to)
{
	char where[PATH_MAX];
	if (call_chosen("renameat")) {
		absolute_path(tofd, to, where, sizeof where);
		if (should_fail("renameat", where) == FAIL)
			return -1;
	}
	return REAL(renameat)(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to,
              unsigned int flags)
{
	char where[PATH_MAX];
	if (call_chosen("renameat2")) {
		absolute_path(tofd, to, where, sizeof where);
		if (should_fail("renameat2", where) == FAIL)
			return -1;
	}
	return REAL(renameat2)(fromfd, from, tofd, to, flags);
}

/* Replace the entry at path by a link to FAULT_SWAP (through the real
 * calls, which the injector never sees). */
static void swap_for_link(const char* path)
{
	if (REAL(unlink)(path) == 0 || errno == ENOENT)
		(void)REAL(symlink)(getenv("FAULT_SWAP"), path);
}

/* open and openat take the mode only with O_CREAT or O_TMPFILE. */
static mode_t mode_argument(int flags, va_list args)
{
	if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
		return (mode_t)va_arg(args, int);
	return 0;
}

/*
 * The open calls, each failing as a call of its family (label) would for
 * the path it names relative to the folder dirfd.
 */
#define OPEN_CALL(name, label, dirfd, params, args)                            \
	int name params                                                            \
	{                                                                          \
		va_list more;                                                          \
		va_start(more, flags);                                                 \
		mode_t mode = mode_argument(flags, more);                              \
		va_end(more);                                                          \
		char where[PATH_MAX];                                                  \
		if (call_chosen(label)) {                                              \
			absolute_path(dirfd, path, where, sizeof where);                   \
			int fault = should_fail(label, where);                             \
			if (fault == FAIL)                                                 \
				return -1;                                                     \
			if (fault == SWAP_BEFORE)                                          \
				swap_for_link(where);                                          \
		}                                                                      \
		return REAL(name) args;                                                \
	}

OPEN_CALL(open, "open", AT_FDCWD, (const char* path, int flags, ...),
          (path, flags, mode))
OPEN_CALL(openat, "openat", dirfd,
          (int dirfd, const char* path, int flags, ...),
          (dirfd, path, flags, mode))
/* With large-file names, glibc's headers may route calls to the 64 forms. */
OPEN_CALL(open64, "open", AT_FDCWD, (const char* path, int flags, ...),
          (path, flags, mode))
OPEN_CALL(openat64, "openat", dirfd,
          (int dirfd, const char* path, int flags, ...),
          (dirfd, path, flags, mode))

/*
 * The extended-attribute calls by folder and name (setxattrat and its
 * kin) have no C library wrapper yet and are made through syscall(); they
 * fail as their wrapped kin do. Every other call passes straight on.
 */
long syscall(long number, ...)
{
	va_list args;
	va_start(args, number);
	long a[6];
	for (int i = 0; i < 6; i++)
		a[i] = va_arg(args, long);
	va_end(args);
	static const struct {
		long number;
		const char* name;
	} at_calls[] = {
	    {463, "setxattrat"},
	    {464, "getxattrat"},
	    {465, "listxattrat"},
	    {466, "removexattrat"},
	};
	int fault = PASS;
	for (size_t i = 0; i < sizeof at_calls / sizeof at_calls[0]; i++) {
		if (number != at_calls[i].number || !call_chosen(at_calls[i].name))
			continue;
		char where[PATH_MAX];
		absolute_path((int)a[0], (const char*)a[1], where, sizeof where);
		fault = should_fail(at_calls[i].name, where);
		if (fault == FAIL)
			return -1;
		break;
	}
	long result = REAL(syscall)(number, a[0], a[1], a[2], a[3], a[4], a[5]);
	if (fault == KILL_AFTER)
		die();
	return result;
}
