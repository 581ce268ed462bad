/*
 * A thread waits out the delay and then sends the notification, unless Stop() sets fStopped first;
 * both sides work under fLock.
 */
#include "run_progress.h"

#include <chrono>

#include "notification.h"

namespace
{

const std::chrono::seconds kDelay(2);

} // namespace

run_progress::run_progress(bool notify, const std::string& label, int64 count)
{
	if (!notify)
		return;
	std::string summary = label + " is at work on " + std::to_string(count) +
	                      (count == 1 ? " entry" : " entries");
	fThread = std::thread([this, summary]() {
		std::unique_lock<std::mutex> lock(fLock);
		if (fOver.wait_for(lock, kDelay, [this] { return fStopped; }))
			return;
		// The notification is sent with the lock held, so that Stop()
		// returns its id.
		unsigned id = 0;
		if (send_notification(summary,
		                      "Its outcome shows here when it is done.", false,
		                      0, &id))
			fId = id;
	});
}

run_progress::~run_progress()
{
	Stop();
}

unsigned run_progress::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopped = true;
	}
	fOver.notify_all();
	// Not joinable without notify, or on the destructor's call after an earlier Stop(). Once
	// joined, the thread can no longer write fId, so it is read without the lock.
	if (fThread.joinable())
		fThread.join();
	return fId;
}
