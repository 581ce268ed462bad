// BAlert: a modal alert with up to three buttons.
#ifndef _ALERT_H
#define _ALERT_H

#include <SupportDefs.h>

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

// Where the alert shows: with BE_ALERT_CHOICE=N set, nowhere (Go returns N
// at once); on a graphical desktop with zenity, in a dialog; else on the
// controlling terminal (/dev/tty, never standard output); with none of
// these Go returns -1 at once.
class BAlert
{
public:
	// Create the alert. Create it with new: Go deletes it. button1 is index
	// 0; button2 and button3 may be NULL.
	BAlert(const char* title, const char* text, const char* button1,
	       const char* button2 = NULL, const char* button3 = NULL,
	       button_width width = B_WIDTH_AS_USUAL,
	       alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// Show the alert, wait until a button is pressed, delete the alert and
	// return the button's index; -1 when it could not be shown or was
	// closed without a choice.
	int32 Go();

	// The number of buttons (1 to 3).
	int32 CountButtons() const;

private:
	BAlert(const BAlert&);
	BAlert& operator=(const BAlert&);

	char* fTitle;
	char* fText;
	char* fButtons[3];
	button_width fWidth;
	alert_type fType;
};

#endif // _ALERT_H
