/*
 * Starts an app_info with zero ids, flags and signature bytes.
 */
#include <Roster.h>

#include <string.h>

app_info::app_info() : thread(0), team(0), port(0), flags(0)
{
	memset(signature, 0, sizeof(signature));
}

app_info::~app_info() {}
