// A notification for a run that takes long: a person who chose a menu
// entry on thousands of files sees that it is at work, and the run's
// outcome then takes its place.
#ifndef TRACKER_RUN_PROGRESS_H
#define TRACKER_RUN_PROGRESS_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <SupportDefs.h>

class run_progress
{
public:
	// With notify, "LABEL is at work on COUNT entries" is shown once the run
	// has gone on for a moment (2 seconds); a shorter run shows nothing.
	run_progress(bool notify, const std::string& label, int64 count);
	~run_progress();
	run_progress(const run_progress&) = delete;
	run_progress& operator=(const run_progress&) = delete;

	// The run is over: nothing is shown after this. The id of the
	// notification shown, for the outcome to replace, or 0.
	unsigned Stop();

private:
	std::mutex fLock;
	std::condition_variable fOver;
	bool fStopped = false;
	unsigned fId = 0;
	std::thread fThread;
};

#endif
