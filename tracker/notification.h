// The desktop notification of a run's outcome, through the freedesktop
// notification service on the session bus.
#ifndef TRACKER_NOTIFICATION_H
#define TRACKER_NOTIFICATION_H

#include <string>

// Show summary (plain text) with body under it, as a failure when failed.
// The call goes through notify-send, given each text as one argument and
// stopped after a few seconds. False, with nothing shown, when there is no
// session bus, no notify-send or no notification service.
bool send_notification(const std::string& summary, const std::string& body,
                       bool failed);

#endif
