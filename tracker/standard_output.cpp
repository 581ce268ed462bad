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

bool sOutputClosed = false;
bool sReported = false; // told once, however often it is checked

bool is_closed(int fd)
{
	return fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

} // namespace

void guard_standard_streams()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (!is_closed(fd))
			continue;
		if (fd == 1)
			sOutputClosed = true;
		// open() takes the lowest free number: this one.
		int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
		if (null >= 0 && null != fd)
			close(null);
	}
}

int finish_output(int status)
{
	if (sReported)
		return kExitFailed;
	errno = 0;
	bool flushed = fflush(stdout) == 0;
	int error = errno;
	if (sOutputClosed) {
		error = EBADF;
		flushed = false;
	}
	if (flushed && !ferror(stdout))
		return status;
	sReported = true;
	if (error != 0)
		fprintf(stderr, "tracker: standard output: %s\n", errno_text(error));
	else
		fprintf(stderr,
		        "tracker: standard output: a write failed; the output is "
		        "incomplete\n");
	return kExitFailed;
}
