// What the desktop tests need around the servers they start themselves
// (a web server): a port of their own.
#ifndef TYPECLIP_TEST_DESKTOP_BACKGROUND_H
#define TYPECLIP_TEST_DESKTOP_BACKGROUND_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "process.h"

// A TCP port on 127.0.0.1 that nothing listens on right now.
int free_loopback_port();

// Wait until something accepts connections on 127.0.0.1:port.
bool wait_for_port(int port, int seconds);

#endif
