// The stand-alone entry: started as a program, the deliverable only checks
// where it lives and offers to move itself into the Tracker add-on folder.
#include <Application.h>
#include <Roster.h>

#include <cstdio>

#include "app_texts.h"
#include "shared_state.h"
#include "standalone.h"

int main()
{
	printf("%s", app_main_line);
	new BApplication(app_signature);
	// A failure here leaves the ref empty, so the node step below fails.
	be_app->GetAppInfo(&my_app_info);
	status = my_app_node.SetTo(&my_app_info.ref);
	if (status != B_OK) {
		// The application object is left to the end of the process.
		printf("%s", app_lost_message);
		return 1;
	}
	addon_is_at_home();
	delete be_app;
	return 0;
}
