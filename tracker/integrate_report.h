// What a run of tracker integrate did: each entry and what became of it,
// told one a line at the end, and each failure on standard error as it
// comes. One is made for each run; nothing of it outlives the run.
#ifndef TRACKER_INTEGRATE_REPORT_H
#define TRACKER_INTEGRATE_REPORT_H

#include <string>
#include <utility>
#include <vector>

class integrate_report
{
public:
	// entry (a path, with what in it) became word: "made", "changed",
	// "unchanged" or "removed".
	void Note(const char* word, const std::string& entry);
	// "tracker: PATH: problem" on standard error; the path is shown
	// escaped, the problem is the command's own text.
	void Fail(const std::string& path, const std::string& problem);
	// A line that names its path itself, shown escaped.
	void Fail(const std::string& line);
	// A line whose outside texts are escaped already.
	void FailShown(const std::string& line);

	// Each entry noted, one a line, "WORD ENTRY", on standard output.
	void PrintOutcomes() const;
	bool Failed() const
	{
		return fFailures > 0;
	}

private:
	std::vector<std::pair<std::string, std::string>> fOutcomes;
	int fFailures = 0;
};

#endif
