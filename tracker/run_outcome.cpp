#include "run_outcome.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <Path.h>
#include <TypeConstants.h>

#include "clipboard_refusal.h"
#include "folder_names.h"
#include "status_text.h"
#include "visible_text.h"

namespace
{

// The clipboard type record's field, which the copy and cut write and the
// paste reads.
const char kTypeField[] = "Tolvarin-Brasswold";
const char kTypeAttribute[] = "BEOS:TYPE";

// A path as the person gave it: relative to the current folder when it
// lies below it.
std::string shown_path(const std::string& path)
{
	std::string shown = path;
	char* cwd = getcwd(NULL, 0);
	if (cwd != NULL) {
		std::string prefix = std::string(cwd) + "/";
		if (shown.compare(0, prefix.size(), prefix) == 0)
			shown = shown.substr(prefix.size());
		free(cwd);
	}
	return visible_text(shown);
}

std::string leaf_name(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return visible_text(slash == std::string::npos ? path
	                                               : path.substr(slash + 1));
}

std::string ref_path(const entry_ref& ref)
{
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : "";
}

int32 ref_count(const BMessage& message)
{
	type_code type;
	int32 count = 0;
	if (message.GetInfo("refs", &type, &count) != B_OK || type != B_REF_TYPE)
		return 0;
	return count;
}

// The entry a copy reads: the first selected one, else the folder.
std::string source_path(const BMessage& message, const entry_ref& folder)
{
	entry_ref ref;
	if (message.FindRef("refs", &ref) == B_OK)
		return ref_path(ref);
	return ref_path(folder);
}

// The plain files of the selection, by the walk's rule: links followed.
int64 plain_files(const BMessage& message)
{
	int64 files = 0;
	int32 count = ref_count(message);
	for (int32 i = 0; i < count; i++) {
		entry_ref ref;
		if (message.FindRef("refs", i, &ref) != B_OK)
			continue;
		BEntry entry(&ref, true);
		if (entry.InitCheck() == B_OK && entry.IsFile())
			files++;
	}
	return files;
}

std::string files_text(int64 count)
{
	return std::to_string(count) + (count == 1 ? " file" : " files");
}

// The type record's text of a clipboard message, when it has one.
bool type_of(const BMessage& data, std::string* type)
{
	const char* text = NULL;
	if (data.FindString(kTypeField, &text) != B_OK || text == NULL)
		return false;
	*type = visible_text(text);
	return true;
}

bool has_field(const BMessage& data, const char* name)
{
	type_code type;
	return data.GetInfo(name, &type) == B_OK;
}

std::string what_of(const std::string& attribute)
{
	if (attribute == kTypeAttribute)
		return "its type";
	return "its attribute " + visible_text(attribute);
}

// Why a write or removal failed, in words, and the same said shortly.
void change_failure(status_t status, const std::string& attribute, bool removal,
                    std::string* why, std::string* brief)
{
	std::string what = what_of(attribute);
	switch (status) {
	case B_NOT_ALLOWED:
	case B_PERMISSION_DENIED:
		*why = "not allowed to change " + what;
		*brief = "not allowed";
		return;
	case B_NOT_SUPPORTED:
	case B_UNSUPPORTED:
		*why = "its file system keeps no attributes";
		*brief = "no attributes there";
		return;
	case B_READ_ONLY_DEVICE:
		*why = "on a read-only file system";
		*brief = "read-only";
		return;
	case B_DEVICE_FULL:
		*why = "no room left for " + what;
		*brief = "disk full";
		return;
	case B_ENTRY_NOT_FOUND:
		if (removal) {
			*why = attribute == kTypeAttribute
			           ? std::string("has no type")
			           : "has no attribute " + visible_text(attribute);
			*brief = *why;
			return;
		}
		break;
	}
	*why = "cannot change " + what + ": " + status_text(status);
	*brief = status_text(status);
}

run_outcome failed(const std::string& problem, const std::string& summary,
                   const std::string& body = "")
{
	return {1, problem, "", summary, body};
}

run_outcome describe_failure(const BPrivate::run_record& record,
                             const BMessage& message, const entry_ref& folder)
{
	const BPrivate::run_failure& failure = record.failure;
	std::string status = status_text(failure.status);
	if (failure.call == "Lock" && !clipboard_refusal().empty()) {
		return failed(clipboard_refusal() + "; nothing changed",
		              "Nothing done: the clipboard cannot be locked", status);
	}
	if (failure.call == "Lock") {
		// B_ERROR: the layer gave no reason.
		std::string reason =
		    failure.status != B_ERROR ? ": " + status : std::string();
		return failed("cannot lock the clipboard in " +
		                  clipboard_folder_text() + reason +
		                  "; nothing changed",
		              "Nothing done: the clipboard cannot be locked", status);
	}
	if (failure.call == "Commit") {
		return failed("cannot store the clipboard in " +
		                  clipboard_folder_text() + ": " + status +
		                  "; nothing copied",
		              "Nothing copied: the clipboard cannot be stored", status);
	}

	std::string entry = failure.entry;
	status_t code = failure.status;
	if (entry.empty()) {
		// The node was never set: the entry the copy meant to read.
		entry = source_path(message, folder);
		if (access(entry.c_str(), F_OK) != 0)
			code = B_ENTRY_NOT_FOUND;
	}
	std::string where = shown_path(entry);
	std::string leaf = leaf_name(entry);
	if (failure.call == "GetAttrInfo") {
		if (code == B_ENTRY_NOT_FOUND && !failure.entry.empty())
			return failed(where + ": has no type; nothing copied",
			              "Nothing copied: " + leaf + " has no type");
		return failed(where + ": cannot read its type: " + status_text(code) +
		                  "; nothing copied",
		              "Nothing copied from " + leaf, status_text(code));
	}

	bool removal = failure.call == "RemoveAttr";
	std::string why;
	std::string brief;
	change_failure(code, failure.attribute, removal, &why, &brief);
	int64 total = plain_files(message);
	std::string progress;
	if (removal) {
		progress = "type removed from " + std::to_string(record.removed) +
		           " of " + files_text(total);
		if (record.commits > 0)
			progress = "type copied, " + progress.substr(5);
	} else {
		progress = std::to_string(record.written) + " of " + files_text(total) +
		           " typed";
	}
	return failed(where + ": " + why + "; " + progress,
	              "Stopped at " + leaf + ": " + brief, progress);
}

} // namespace

run_outcome describe_run(const std::string& addon,
                         const BPrivate::run_record& record,
                         const BMessage& message, const entry_ref& folder)
{
	if (record.failed)
		return describe_failure(record, message, folder);

	std::string type;
	if (record.commits > 0) {
		type_of(record.committedData, &type);
		std::string source = leaf_name(source_path(message, folder));
		if (record.removed > 0)
			return {0, "", "", "Cut " + type + " from " + source,
			        "Type removed from " + files_text(record.removed)};
		return {0, "", "", "Copied " + type + " from " + source, ""};
	}
	if (record.written > 0) {
		std::string value = record.writtenValue;
		if (record.writtenName == kTypeAttribute)
			value = value.substr(0, value.find('\0'));
		return {0, "", "",
		        "Pasted " + visible_text(value) + " onto " +
		            files_text(record.written),
		        ""};
	}
	if (record.locks > 0) {
		// The clipboard was read and nothing written.
		if (type_of(record.lockedData, &type)) {
			return {0, "", "no plain file in the selection; nothing typed",
			        "Nothing pasted: no plain file selected", ""};
		}
		if (has_field(record.lockedData, "text/plain"))
			return failed(
			    "the clipboard holds text, not a type; nothing typed",
			    "Nothing pasted: the clipboard holds text, not a type");
		return failed("the clipboard holds no type; nothing typed",
		              "Nothing pasted: the clipboard holds no type");
	}
	if (record.infos > 0) {
		// A type was found but never reached the clipboard: the copy read
		// nothing of it.
		return failed(shown_path(record.infoEntry) +
		                  ": its type is empty or cannot be read; nothing "
		                  "copied",
		              "Nothing copied: " + leaf_name(record.infoEntry) +
		                  " has an empty type");
	}
	return {0, "", "", visible_text(addon) + " ran; nothing changed", ""};
}
