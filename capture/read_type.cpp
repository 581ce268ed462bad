#include "read_type.h"

#include <stdio.h>
#include <string.h>

#include <Errors.h>
#include <TypeConstants.h>

#include "capture_state.h"
#include "error_check.h"
#include "run_report.h"
#include "shared_state.h"
#include "type_names.h"

status_t read_type()
{
	status = file_node.GetAttrInfo(type_attribute_name, &file_attr_info);
	error_check("read_type() : file_node.GetAttrInfo : ", status);
	if (status != B_OK)
		report_probe_failed(status);
	if (status == B_ENTRY_NOT_FOUND) {
		fputs("Couldn't find TYPE-attribute of that file.\n", stdout);
		return -1;
	}
	if (status != B_OK) {
		fputs("Darn.. Somethings wrong the TYPE-attribute of that file.\n",
		      stdout);
		return -1;
	}

	// One read of at most 256 bytes, whatever size the probe found. The
	// buffer may be filled whole, so nothing beyond the bytes read is ever
	// looked at.
	char buffer[256];
	ssize_t read_bytes = file_node.ReadAttr(type_attribute_name, B_STRING_TYPE,
	                                        0, buffer, sizeof buffer);
	report_type_read(&file_node, type_attribute_name, read_bytes,
	                 file_attr_info.size, buffer);
	if (read_bytes <= 0)
		return -1;

	type.Truncate(0, true);
	type.Append(buffer, read_bytes);
	fputs("Storing type in BString type.\n", stdout);
	// A byte count matches no code name, so the caption runs on into the
	// type's line.
	error_check("read_type():", read_bytes);
	fputs("type : ", stdout);
	fputs(type.String(), stdout);
	fputs("\n", stdout);
	printf("read_bytes: %d\n", (int)read_bytes);
	printf("buffer length: %d\n", (int)strnlen(buffer, read_bytes));
	return 0;
}
