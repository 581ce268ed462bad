// The stand-alone launch: where the executable lies, and its move into the
// Tracker add-on folder.
#ifndef TYPECLIP_STANDALONE_H
#define TYPECLIP_STANDALONE_H

// Print the executable's folder and whether it is the Tracker add-on
// folder; when it is not, offer to move the executable there.
void addon_is_at_home();

// Move the executable into the "Tracker" subfolder of the user add-on
// folder; print the move failure message on the first refused step.
void install_myself();

#endif
