/*
 * Prints a caption, then looks the status code up in a fixed table and prints the matching name.
 */
#include "error_check.h"

#include <stdio.h>

#include <Errors.h>

namespace
{

// Each line carries its own newline, since fputs adds none; a new entry needs one too.
struct code_name {
	status_t code;
	const char* line;
};

// The codes the trace names, in the order they are compared.
const code_name kCodeNames[] = {
    {B_OK, "B_OK \n"},
    {B_ERROR, "B_ERROR \n"},
    {B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND \n"},
    {B_FILE_ERROR, "B_FILE_ERROR \n"},
    {B_NOT_ALLOWED, "B_NOT_ALLOWED \n"},
    {B_DEVICE_FULL, "B_DEVICE_FULL \n"},
    {B_NO_MEMORY, "B_NO_MEMORY \n"},
    {B_BAD_VALUE, "B_BAD_VALUE \n"},
    {B_BUSY, "B_BUSY \n"},
    {B_NO_INIT, "B_NO_INIT \n"},
    {B_PERMISSION_DENIED, "B_PERMISSION_DENIED \n"},
    {B_FILE_EXISTS, "B_FILE_EXISTS \n"},
    {B_BAD_INDEX, "B_BAD_INDEX \n"},
    {B_BAD_TYPE, "B_BAD_TYPE \n"},
    {B_NAME_NOT_FOUND, "B_NAME_NOT_FOUND \n"},
};

} // namespace

void error_check(const char* caption, status_t code)
{
	fputs(caption, stdout);
	for (const code_name& entry : kCodeNames) {
		// The first match ends the search: caption "x: " with B_BUSY prints "x: B_BUSY " and a
		// newline.
		if (entry.code == code) {
			fputs(entry.line, stdout);
			return;
		}
	}
}
