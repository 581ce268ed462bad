#include "integrate_report.h"

#include <stdio.h>

#include "visible_text.h"

void integrate_report::Note(const char* word, const std::string& entry)
{
	fOutcomes.push_back({word, entry});
}

void integrate_report::Fail(const std::string& path, const std::string& problem)
{
	FailShown(visible_text(path) + ": " + problem);
}

void integrate_report::Fail(const std::string& line)
{
	FailShown(visible_text(line));
}

void integrate_report::FailShown(const std::string& line)
{
	fprintf(stderr, "tracker: %s\n", line.c_str());
	fFailures++;
}

void integrate_report::PrintOutcomes() const
{
	for (const auto& [word, entry] : fOutcomes)
		printf("%s %s\n", word.c_str(), visible_text(entry).c_str());
}
