/*
 * Turns a failure code into words by searching one table from the top. An errno value is first
 * mapped to a status by BPrivate::status_from_errno and then takes the same path, so both entry
 * points share one wording. The returned pointer is never null and not the caller's to free: it
 * leads to a literal of the table, or to the one static buffer for codes the table lacks.
 */
#include "status_text.h"

#include <stdio.h>

#include "errno_status.h"

namespace
{

struct status_entry {
	status_t status;
	const char* text;
};

// The first row with an equal status wins, so where two constants have one value the upper row
// gives the text and the lower one has no effect. Equal case labels in a switch would not compile;
// here they do no harm.
const status_entry kTexts[] = {
    {B_OK, "No error"},
    {B_ERROR, "General error"},

    {B_NO_MEMORY, "Out of memory"},
    {B_IO_ERROR, "I/O error"},
    {B_PERMISSION_DENIED, "Permission denied"},
    {B_BAD_INDEX, "Index out of range"},
    {B_BAD_TYPE, "Bad type"},
    {B_BAD_VALUE, "Invalid argument"},
    {B_MISMATCHED_VALUES, "Mismatched values"},
    {B_NAME_NOT_FOUND, "Name not found"},
    {B_NAME_IN_USE, "Name in use"},
    {B_TIMED_OUT, "Operation timed out"},
    {B_INTERRUPTED, "Interrupted system call"},
    {B_WOULD_BLOCK, "Operation would block"},
    {B_CANCELED, "Operation canceled"},
    {B_NO_INIT, "Not initialized"},
    {B_BUSY, "Device or resource busy"},
    {B_NOT_ALLOWED, "Operation not allowed"},
    {B_BAD_DATA, "Bad data"},

    {B_BAD_IMAGE_ID, "Bad image ID"},
    {B_BAD_ADDRESS, "Bad address"},
    {B_NOT_AN_EXECUTABLE, "Not an executable"},
    {B_MISSING_LIBRARY, "Missing library"},
    {B_MISSING_SYMBOL, "Symbol not found"},

    {B_FILE_ERROR, "Bad file descriptor"},
    {B_FILE_NOT_FOUND, "File not found"},
    {B_FILE_EXISTS, "File exists"},
    {B_ENTRY_NOT_FOUND, "No such file or directory"},
    {B_NAME_TOO_LONG, "Name too long"},
    {B_NOT_A_DIRECTORY, "Not a directory"},
    {B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
    {B_DEVICE_FULL, "No space left on device"},
    {B_READ_ONLY_DEVICE, "Read-only file system"},
    {B_IS_A_DIRECTORY, "Is a directory"},
    {B_NO_MORE_FDS, "Too many open files"},
    {B_CROSS_DEVICE_LINK, "Cross-device link"},
    {B_LINK_LIMIT, "Too many symbolic links"},
    {B_BUSTED_PIPE, "Broken pipe"},
    {B_UNSUPPORTED, "Operation not supported"},

    {B_POSIX_ENOMEM, "Out of memory"},
    {B_TOO_MANY_ARGS, "Argument list too long"},
    {B_POSIX_ECHILD, "No child process"},
    {B_POSIX_EDEADLK, "Resource deadlock avoided"},
    {B_FILE_TOO_LARGE, "File too large"},
    {B_POSIX_EMLINK, "Too many links"},
    {B_POSIX_ENFILE, "Too many open files in system"},
    {B_DEVICE_NOT_FOUND, "No such device"},
    {B_POSIX_ENOLCK, "No locks available"},
    {B_POSIX_ENOSYS, "Function not implemented"},
    {B_POSIX_ENOTTY, "Not a terminal"},
    {B_POSIX_ENXIO, "No such device or address"},
    {B_POSIX_ESPIPE, "Illegal seek"},
    {B_POSIX_ESRCH, "No such process"},
    {B_POSIX_EDOM, "Numerical argument out of range"},
    {B_RESULT_NOT_REPRESENTABLE, "Result not representable"},
    {B_BUFFER_OVERFLOW, "Value too large"},
    {B_NOT_SUPPORTED, "Operation not supported"},
    {BPrivate::kNeedsProc, "needs /proc, which is not mounted here"},
};

} // namespace

const char* status_text(status_t status)
{
	for (const status_entry& entry : kTexts) {
		if (entry.status == status)
			return entry.text;
	}
	// With a 32-bit int the longest text, for -2147483648, takes 15 + 11 + 1 characters and a NUL:
	// 28 of the 40 bytes. Being static, the buffer outlives the return, but two unknown codes in
	// one printf would both show the text formatted last.
	static char unknown[40];
	snprintf(unknown, sizeof unknown, "Unknown error (%d)", (int)status);
	return unknown;
}

const char* errno_text(int error)
{
	return status_text(BPrivate::status_from_errno(error));
}
