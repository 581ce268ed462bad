// Shared helpers of the stand-alone tests: a deliverable placed in a
// scratch boot volume, started on its own as a person would start it.
#ifndef TYPECLIP_STANDALONE_SUPPORT_H
#define TYPECLIP_STANDALONE_SUPPORT_H

#include <string>

#include "process.h"
#include "scratch.h"

// The host folder of the Tracker add-on folder, relative to the boot
// volume.
extern const char kTrackerFolder[];

class StandaloneTest : public ScratchTest
{
protected:
	// Copy the built deliverable name to folder (relative to root()) and
	// return its host path.
	std::string place(const std::string& name, const std::string& folder);

	// Start the executable at file with BE_ALERT_CHOICE=choice (none when
	// empty) and no display; extra environment in env.
	process_result start(const std::string& file, const std::string& choice,
	                     const std::vector<std::string>& env = {});

	// Start the executable at file with a controlling terminal of its own,
	// no BE_ALERT_CHOICE and no display; answer is typed on the terminal.
	// Standard output comes back in out, the terminal's text in terminal.
	process_result start_on_terminal(const std::string& file,
	                                 const std::string& answer,
	                                 std::string* terminal);
};

#endif
