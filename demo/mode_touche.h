// The controlling terminal's one-key mode (POSIX): the user's settings saved,
// the mode entered, the settings put back, each only from the foreground.
// Every function here may be called from a signal handler.
#ifndef VECTEUR_DEMO_MODE_TOUCHE_H
#define VECTEUR_DEMO_MODE_TOUCHE_H

#include <termios.h>

namespace modeTouche {

// Opens the controlling terminal; false if the process has none.
bool ouvrirTerminal();
// The terminal opened, or -1.
int terminal();
void fermerTerminal();

// This process group is the terminal's foreground job.
bool auPremierPlan();

// The settings of the one-key mode made from `reglages`: no line editing, no
// echo, Ctrl-C, Ctrl-Z, Ctrl-S or Ctrl-V arriving as keys rather than acting
// on the terminal, and all eight bits of a byte.
termios reglagesUneTouche(const termios &reglages);

// Enters the one-key mode if the process group is in the foreground; false if
// it is not. The user's settings are saved the first time, and again after a
// restore (the user may have changed them meanwhile); after a stop that could
// not put them back (SIGSTOP), the saved ones stay.
bool entrer();

// Puts the user's settings back if they were changed, from the foreground
// only: in the background the shell has the terminal, with its own settings.
void restaurer();

// For a group that lost the terminal while it waited, its shell gone: puts
// the user's settings back if the terminal still holds the one-key mode this
// process wrote. Nobody has set anything since, so what the terminal holds is
// what the shell takes as its state when it reads it.
void restaurerApresAbandon();

// The wait is over: the saved settings are not to be written any more.
void oublierReglages();

} // namespace modeTouche

#endif
