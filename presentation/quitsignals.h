// Ending the game from outside its window: SIGTERM (a logout, a system
// shut-down), SIGINT (Ctrl+C at a terminal) and SIGHUP (the terminal
// closed) ask the game to quit, as Left Ctrl+B does.  The handler only
// records the request; the main loop takes it on its next pass and ends the
// game through its normal shut-down, and a loop that waits on its own (the
// modal text box, the start-up failure screen) gives its wait up for it.
#pragma once

// First thing in the program, before any other thread starts: the three
// signals are held back in this thread, and so in every thread started from
// it (Allegro's, the mixer's, the GL driver's), and the game's handler is
// set for them.  Allegro, which sets its own for SIGTERM and SIGINT as it
// starts, keeps the game's to put back as it ends, so one that comes while
// the program shuts down still only asks to quit.
void hold_quit_signals();
// Once Allegro and the screen are up: the game's handler in place of
// Allegro's, the other signals Allegro took (SIGQUIT, SIGSEGV, SIGABRT,
// SIGFPE, SIGILL) back to their default meaning, and the three let through
// to this thread (the threads started meanwhile hold them on, so the handler
// interrupts this one).  One that came since hold_quit_signals is taken now.
void take_quit_signals();
// One of the three has come.
bool quit_requested();
