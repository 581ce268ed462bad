// A small client of the system clipboard for the fault and concurrency
// tests, linked to the platform layer like any other application.
//
//     faults_clipboard_helper hold
//         lock the clipboard, print "locked", keep the lock until standard
//         input ends, then unlock and print "unlocked"; or print "lock
//         refused: PATH: REASON (STATUS)" when the lock fails
//     faults_clipboard_helper put FIELD FILE
//         replace the clipboard's content by one string field FIELD whose
//         value is the content of FILE, and commit
#include <Clipboard.h>
#include <Message.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "../libbe/private/clipboard_lock.h"

#include <fstream>
#include <sstream>
#include <string>

// Why the lock failed, as the layer keeps it for tools.
static void print_refusal()
{
	std::string where, why;
	status_t status = BPrivate::clipboard_lock_failure(&where, &why);
	printf("lock refused: %s: %s (%d)\n", where.c_str(), why.c_str(),
	       (int)status);
}

static int hold()
{
	if (!be_clipboard->Lock()) {
		print_refusal();
		return 1;
	}
	printf("locked\n");
	fflush(stdout);
	char buffer[256];
	while (read(0, buffer, sizeof buffer) > 0) {
	}
	be_clipboard->Unlock();
	printf("unlocked\n");
	return 0;
}

static int put(const char* field, const char* file)
{
	std::ifstream in(file, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	if (!be_clipboard->Lock()) {
		printf("lock refused\n");
		return 1;
	}
	be_clipboard->Clear();
	status_t status =
	    be_clipboard->Data()->AddString(field, content.str().c_str());
	if (status == B_OK)
		status = be_clipboard->Commit();
	be_clipboard->Unlock();
	printf("status %d\n", (int)status);
	return status == B_OK ? 0 : 1;
}

int main(int argc, char** argv)
{
	if (argc == 2 && strcmp(argv[1], "hold") == 0)
		return hold();
	if (argc == 4 && strcmp(argv[1], "put") == 0)
		return put(argv[2], argv[3]);
	fprintf(stderr, "usage: faults_clipboard_helper hold | put FIELD FILE\n");
	return 2;
}
