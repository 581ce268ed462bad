// tracker attr: list, read, write and remove the attributes of a file.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <Entry.h>
#include <Node.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include "commands.h"
#include "status_text.h"
#include "tool_support.h"
#include "visible_text.h"

namespace
{

// The largest value the kernel keeps in one extended attribute.
const size_t kLargestValue = 65536;

int fail(const char* file, status_t status)
{
	fprintf(stderr, "tracker: %s: %s\n", visible_text(file).c_str(),
	        status_text(status));
	return kExitFailed;
}

// A failure of an attribute call on a node that is open: a missing
// attribute is told apart from a missing file, as getfattr does.
int fail_attr(const char* file, const char* name, status_t status)
{
	if (status == B_ENTRY_NOT_FOUND) {
		fprintf(stderr, "tracker: %s: %s: No such attribute\n",
		        visible_text(file).c_str(), visible_text(name).c_str());
		return kExitFailed;
	}
	return fail(file, status);
}

// Open the node of file (a host path), following links: a link itself
// cannot carry user attributes on Linux, and tools that name a file mean
// its content.
status_t open_node(const char* file, BNode* node)
{
	entry_ref ref;
	status_t status = BPrivate::get_ref_for_host_path(file, &ref);
	BEntry entry;
	if (status == B_OK)
		status = entry.SetTo(&ref, true);
	if (status == B_OK && !entry.Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status == B_OK)
		status = node->SetTo(&entry);
	return status;
}

// The whole content of a file, or of standard input for "-": at most what
// one attribute can hold, and one byte more to tell that it is too much.
bool read_value_file(const char* name, std::string* value)
{
	bool isStdin = strcmp(name, "-") == 0;
	FILE* file = isStdin ? stdin : fopen(name, "rb");
	if (file == NULL) {
		fprintf(stderr, "tracker: %s: %s\n", visible_text(name).c_str(),
		        errno_text(errno));
		return false;
	}
	value->resize(kLargestValue + 1);
	size_t got = fread(value->data(), 1, value->size(), file);
	value->resize(got);
	bool ok = !ferror(file);
	if (!ok)
		fprintf(stderr, "tracker: %s: %s\n", visible_text(name).c_str(),
		        errno_text(errno));
	else if (got > kLargestValue) {
		fprintf(stderr,
		        "tracker: %s: more than %zu bytes; an attribute holds at "
		        "most 64 KiB\n",
		        visible_text(name).c_str(), kLargestValue);
		ok = false;
	}
	if (!isStdin)
		fclose(file);
	return ok;
}

} // namespace

int attr_list_command(const char* file, bool longForm)
{
	BNode node;
	status_t status = open_node(file, &node);
	if (status != B_OK)
		return fail(file, status);
	char name[B_ATTR_NAME_LENGTH];
	while ((status = node.GetNextAttrName(name)) == B_OK) {
		// Names are whoever wrote the file's: shown, never obeyed.
		if (!longForm) {
			printf("%s\n", visible_text(name).c_str());
			continue;
		}
		attr_info info;
		status = node.GetAttrInfo(name, &info);
		if (status != B_OK)
			return fail_attr(file, name, status);
		printf("%s\t%lld\t%s\n", BPrivate::type_code_text(info.type).c_str(),
		       (long long)info.size, visible_text(name).c_str());
	}
	if (status != B_ENTRY_NOT_FOUND)
		return fail(file, status);
	return kExitOK;
}

int attr_get_command(const char* file, const char* name)
{
	BNode node;
	status_t status = open_node(file, &node);
	if (status != B_OK)
		return fail(file, status);
	attr_info info;
	status = node.GetAttrInfo(name, &info);
	if (status != B_OK)
		return fail_attr(file, name, status);
	std::vector<char> buffer(info.size);
	size_t done = 0;
	while (done < buffer.size()) {
		ssize_t read = node.ReadAttr(
		    name, info.type, done, buffer.data() + done, buffer.size() - done);
		if (read < 0)
			return fail_attr(file, name, read);
		if (read == 0)
			break; // it shrank meanwhile
		done += read;
	}
	if (done > 0) // an empty value has no buffer to hand fwrite
		fwrite(buffer.data(), 1, done, stdout);
	return kExitOK;
}

int attr_set_command(const char* file, const char* name, type_code type,
                     const void* data, size_t size)
{
	// The layer keeps no code beside the bytes: a code asked for that they
	// do not say would be lost. Raw data, the code of bytes given as they
	// are, is what any bytes may be taken as.
	type_code said = size > 0 && ((const char*)data)[size - 1] == '\0'
	                     ? B_STRING_TYPE
	                     : B_RAW_TYPE;
	if (type != said && type != B_RAW_TYPE) {
		fprintf(stderr,
		        "tracker: %s: %s: the code %s cannot be kept; a value's code "
		        "is what its bytes say (CSTR for text with its NUL, RAWT for "
		        "any other)\n",
		        visible_text(file).c_str(), visible_text(name).c_str(),
		        BPrivate::type_code_text(type).c_str());
		return kExitFailed;
	}
	BNode node;
	status_t status = open_node(file, &node);
	if (status != B_OK)
		return fail(file, status);
	// An empty value still needs a buffer to point at.
	static const char kNothing = '\0';
	ssize_t written =
	    node.WriteAttr(name, type, 0, size > 0 ? data : &kNothing, size);
	if (written < 0)
		return fail(file, written);
	if ((size_t)written != size) {
		fprintf(stderr, "tracker: %s: wrote %zd of %zu bytes of %s\n",
		        visible_text(file).c_str(), written, size,
		        visible_text(name).c_str());
		return kExitFailed;
	}
	return kExitOK;
}

int attr_rm_command(const char* file, const char* name)
{
	BNode node;
	status_t status = open_node(file, &node);
	if (status != B_OK)
		return fail(file, status);
	status = node.RemoveAttr(name);
	if (status != B_OK)
		return fail_attr(file, name, status);
	return kExitOK;
}

int attr_set_from_command(const char* file, const char* name, type_code type,
                          const char* source)
{
	std::string bytes;
	if (!read_value_file(source, &bytes))
		return kExitFailed;
	return attr_set_command(file, name, type, bytes.data(), bytes.size());
}
