// The desktop notification of a run's outcome, through the freedesktop
// notification service on the session bus.
#ifndef TRACKER_NOTIFICATION_H
#define TRACKER_NOTIFICATION_H

#include <string>

// Show summary (plain text) with body under it, as a failure when failed,
// in the place of the notification replaces when it is not 0. The call
// goes through notify-send, given each text as one argument and stopped
// after a few seconds. False, with nothing shown, when there is no session
// bus, no notify-send or no notification service. With id, the shown
// notification's id is stored there (0 when the server named none).
bool send_notification(const std::string& summary, const std::string& body,
                       bool failed, unsigned replaces = 0, unsigned* id = NULL);

#endif
