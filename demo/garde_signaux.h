// The signal guard of the key wait (POSIX): while it is up, a signal that
// would end the process, or stop it, first lets the wait put the terminal
// back, then takes its default action; continuing lets the wait enter its
// mode again. When the guard is taken down, every action it replaced is back.
#ifndef VECTEUR_DEMO_GARDE_SIGNAUX_H
#define VECTEUR_DEMO_GARDE_SIGNAUX_H

namespace garde {

// What the wait does at each kind of signal; each is called from a signal
// handler, so it must be async-signal-safe.
struct Reactions {
    // Before an ending signal ends the process, and before a stop.
    void (*avantFinOuArret)();
    // Once continued, or when a stop did not happen (an orphaned process
    // group, which the kernel does not stop).
    void (*apresReprise)();
    // At `signalReveil`, which the wait asks the system to send it when the
    // process that started it ends.
    void (*surReveil)();
    int signalReveil;
};

void installer(const Reactions &reactions);
void retirer();

} // namespace garde

#endif
