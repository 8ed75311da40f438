// The demonstration's two contacts with the console that differ between
// Windows and POSIX systems. Each platform has its own implementation,
// console_windows.cpp or console_posix.cpp, chosen by demo/CMakeLists.txt.
#ifndef VECTEUR_DEMO_CONSOLE_H
#define VECTEUR_DEMO_CONSOLE_H

// Makes a failed write to standard output a plain stream error that the
// program can ignore (on POSIX, a pipe whose reader has gone would otherwise
// end the process with SIGPIPE). Call it before writing anything.
void preparerSortie();

// Waits for one key press on the console, without echo and without Enter, and
// returns once it is read; which key it was does not matter. Returns at once
// when the process has no console to read from, or, on POSIX, when a script
// started it in its background: the script may end before the key.
void attendreTouche();

#endif
