// BApplication: the application object of a program. The app kit's
// application module owns be_app and the running executable's app_info.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <SupportDefs.h>

struct app_info;

class BApplication
{
public:
	// Create the application object with its signature and make be_app
	// point to it. The signature must be a MIME type of the form
	// "application/..."; InitCheck tells whether it was.
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	// B_OK, or B_BAD_VALUE for a missing or malformed signature.
	status_t InitCheck() const;

	// Fill info for this application: its signature, its process ids and,
	// in ref, the running executable. B_OK; B_BAD_VALUE for NULL; or the
	// status of looking the executable up.
	status_t GetAppInfo(app_info* info) const;

	const char* Signature() const;

	// Run the message loop until Quit. This layer has no messages to
	// deliver, so it returns at once.
	virtual int32 Run();
	virtual void Quit();

private:
	BApplication(const BApplication&);
	BApplication& operator=(const BApplication&);

	char* fSignature;
	status_t fInitError;
};

// The application object, or NULL when there is none.
extern BApplication* be_app;

#endif // _APPLICATION_H
