// Runs the real program straight into the winner screen of a finished
// three-side game: red still plays, blue and green took part and lost.  The
// winner screen is the real one; Enter leads on into the front end.
//
// The shutters close within about a second, less than a loaded machine may
// take to read one frame, so the harness holds the screen on its 30th tick,
// halfway through the shutters, showing that tick's frame again and logging
// "winner harness: shutters held", until the file "winner_go" appears.
#include <allegro.h>

#include <vector>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/player.h"
#include "frontend/intro.h"
#include "presentation/draw.h"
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

static int held_winner() {
  static int ticks = 0;
  static std::vector<drawthing> held;
  if (ticks < 30) {
    const int r = show_winner();
    if (++ticks == 30) {
      held = drawqueue;
      dordebug("winner harness: shutters held");
    }
    return r;
  }
  if (!held.empty() && !exists("winner_go")) {
    drawqueue = held;
    return LOOP_WINNER;
  }
  held.clear();
  return show_winner();
}

int main() {
  loop_modes[LOOP_INTRO] = finished_game;
  loop_modes[LOOP_WINNER] = held_winner;
  return dorvane_main();
}
END_OF_MAIN()
