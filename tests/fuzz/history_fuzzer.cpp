// Feeds arbitrary bytes to the reader of a run's file of the history of
// types, as a damaged or hostile file would, and uses whatever it accepts
// the way an undo does: every folder and file record, by index.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "type_history_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BPrivate::history_contents contents;
	std::string problem;
	status_t status =
	    BPrivate::read_history((const char*)data, size, &contents, &problem);
	if (status != B_OK) {
		// Refused: with a reason, unless it is a file never begun.
		if (problem.empty() && status != B_ENTRY_NOT_FOUND)
			abort();
		return 0;
	}
	size_t total = 0;
	for (const BPrivate::history_file& file : contents.files) {
		// Every file names a folder the run recorded, by an absolute path.
		const BPrivate::history_folder& folder =
		    contents.folders.at(file.folder);
		if (folder.path.empty() || folder.path[0] != '/' || file.name.empty() ||
		    file.name.find('/') != std::string::npos)
			abort();
		const std::string& written =
		    file.newKind == 1 ? contents.header.value : file.newValue;
		total += folder.path.size() + file.name.size() + written.size() +
		         file.old.value.size();
	}
	return total == SIZE_MAX;
}
