/*
 * Starts the program through dorvane_main, whose result becomes the exit status.
 */
#include <allegro.h>

#include "program/modes.h"

int main() { return dorvane_main(); }
END_OF_MAIN()
