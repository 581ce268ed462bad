// Shows one alert and prints the index that Go returned.
//   appkit_alert_go TITLE TEXT BUTTON1 [BUTTON2 [BUTTON3]]
#include <stdio.h>

#include <Alert.h>

int main(int argc, char** argv)
{
	if (argc < 4 || argc > 6) {
		fputs("usage: appkit_alert_go TITLE TEXT BUTTON1 [BUTTON2 [BUTTON3]]\n",
		      stderr);
		return 2;
	}
	BAlert* alert =
	    new BAlert(argv[1], argv[2], argv[3], argc > 4 ? argv[4] : NULL,
	               argc > 5 ? argv[5] : NULL);
	printf("%d\n", (int)alert->Go());
	return 0;
}
