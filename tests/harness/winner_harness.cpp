// Runs the real program straight into the winner screen of a finished
// three-side game: red still plays, blue and green took part and lost.  The
// winner screen is the real one; Enter leads on into the front end.
#include <allegro.h>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/player.h"
#include "presentation/settings.h"
#include "program/modes.h"

static int finished_game() {
  for (_player& p : player) p.reset();
  for (int p = 0; p < 3; p++) {
    player[p].everplaying = 1;
    player[p].playing = p == 0 ? 1 : 0;
    currentcharacter[p] = p < (int)character.size() ? character[p] : nullptr;
  }
  dordebug("winner harness: game over set up");
  return LOOP_WINNER;
}

int main() {
  loop_modes[LOOP_INTRO] = finished_game;
  return dorvane_main();
}
END_OF_MAIN()
