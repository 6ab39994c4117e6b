// Runs the real program with the options screen, as the main menu shows it,
// in place of the intro, so a test can click its buttons in a real window.
#include <allegro.h>

#include "core/dorvane.h"
#include "core/globals.h"
#include "presentation/gameoptions.h"
#include "program/modes.h"

static int options_screen() {
  // "Back" only closes the screen for one tick; the next tick opens it again.
  do_gameoptions(false);
  return LOOP_INTRO;
}

int main() {
  loop_modes[LOOP_INTRO] = options_screen;
  return dorvane_main();
}
END_OF_MAIN()
