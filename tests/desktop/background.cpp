/*
 * Binds a loopback socket to learn a free port, and polls a port with connects until a server
 * answers there.
 */
#include "background.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string.h>

namespace
{

void sleep_ms(long ms)
{
	timespec pause{ms / 1000, (ms % 1000) * 1000000};
	nanosleep(&pause, NULL);
}

} // namespace

int free_loopback_port()
{
	int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (s < 0)
		return -1;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t size = sizeof address;
	int port = -1;
	// The port is still 0 here, so bind picks a free one and getsockname reads it back.
	if (bind(s, (sockaddr*)&address, sizeof address) == 0 &&
	    getsockname(s, (sockaddr*)&address, &size) == 0)
		port = ntohs(address.sin_port);
	close(s);
	return port;
}

bool wait_for_port(int port, int seconds)
{
	// Tries are 50 ms apart: 3 seconds give 60 of them, 0 gives none and false.
	for (int i = 0; i < seconds * 20; i++) {
		// Each try needs a new socket, as one whose connect failed cannot portably be reused.
		int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons(port);
		bool up = connect(s, (sockaddr*)&address, sizeof address) == 0;
		close(s);
		if (up)
			return true;
		sleep_ms(50);
	}
	return false;
}
