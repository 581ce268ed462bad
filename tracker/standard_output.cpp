#include "standard_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "commands.h"
#include "status_text.h"

namespace
{

const size_t kOutputBuffer = 64 * 1024;

// The first failed write to descriptor 1, as an errno value; 0 while all
// went through.
int sWriteError = 0;
bool sReported = false; // told once, however often it is checked

bool is_closed(int fd)
{
	return fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

// The write of the stream that stands in for standard output. A failure is
// kept, and what follows is dropped rather than written after a gap; the
// stream itself is told that all went well, so that no caller (an add-on
// among them) changes its course for it.
ssize_t write_output(void*, const char* data, size_t size)
{
	size_t left = size;
	while (left > 0 && sWriteError == 0) {
		ssize_t written = write(STDOUT_FILENO, data, left);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			sWriteError = written < 0 ? errno : EIO;
			break;
		}
		data += written;
		left -= (size_t)written;
	}
	return (ssize_t)size;
}

} // namespace

void guard_standard_streams()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (!is_closed(fd))
			continue;
		if (fd == STDOUT_FILENO)
			sWriteError = EBADF;
		// open() takes the lowest free number: this one.
		int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
		if (null >= 0 && null != fd)
			close(null);
	}
	// Standard output through a stream that keeps the reason of a failed
	// write, which the C library's own stream forgets.
	cookie_io_functions_t functions = {NULL, write_output, NULL, NULL};
	FILE* output = fopencookie(NULL, "w", functions);
	if (output == NULL)
		return;
	// A terminal sees each line as it comes. Anything else gets the trace
	// in large writes: a walk prints lines for every file it types.
	setvbuf(output, NULL, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF,
	        kOutputBuffer);
	fflush(stdout);
	stdout = output;
}

int finish_output(int status)
{
	if (sReported)
		return kExitFailed;
	errno = 0;
	bool flushed = fflush(stdout) == 0 && !ferror(stdout);
	int error = sWriteError != 0 ? sWriteError : errno;
	if (flushed && sWriteError == 0)
		return status;
	sReported = true;
	if (error != 0)
		fprintf(stderr, "tracker: standard output: %s\n", errno_text(error));
	else
		fprintf(stderr, "tracker: standard output: a write failed; the output "
		                "is incomplete\n");
	return kExitFailed;
}
