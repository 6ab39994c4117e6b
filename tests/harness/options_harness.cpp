// Runs the real program with the options screen, as the main menu shows it,
// in place of the intro, so a test can click its buttons in a real window.
// Each change of the effect volume is logged ("options: effect volume V"), so
// a test can follow a held button tick by tick however slowly it reads the
// screen.
#include <allegro.h>

#include <string>

#include "core/dorvane.h"
#include "core/globals.h"
#include "presentation/gameoptions.h"
#include "presentation/settings.h"
#include "program/modes.h"

static int options_screen() {
  static int volume = global.sfxvolume;
  // "Back" only closes the screen for one tick; the next tick opens it again.
  do_gameoptions(false);
  if (global.sfxvolume != volume) {
    volume = global.sfxvolume;
    dordebug("options: effect volume " + std::to_string(volume));
  }
  return LOOP_INTRO;
}

int main() {
  loop_modes[LOOP_INTRO] = options_screen;
  return dorvane_main();
}
END_OF_MAIN()
