// Runs the real program straight into a two-side hot-seat game on the duel
// fixture map, with the default officers of the roster, as the front end
// would leave it.  Every change of play state or side to move is logged
// ("play: state S turn P"), so a test can wait for what it caused.
#include <allegro.h>

#include <string>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/logic.h"
#include "core/player.h"
#include "frontend/ingameoptions.h"
#include "frontend/mapfile.h"
#include "presentation/settings.h"

static int logged_logic() {
  static int state = -1, turn = -1;
  const int r = logic();
  if (var.state != state || pturn != turn) {
    state = var.state;
    turn = pturn;
    dordebug("play: state " + std::to_string(state) + " turn " + std::to_string(turn));
  }
  return r;
}

// Takes the place of the intro: sets the match up once, then plays.
static int set_up_match() {
  const std::string map = std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/maps/duel.map";
  if (!load_map_for_play(map, "duel")) {
    dordebug("play harness: the fixture map did not load");
    return LOOP_QUIT;
  }
  gameoptions.reset();
  for (int p = 0; p < 2; p++) {
    player[p].number = p;
    player[p].team = p;
    player[p].controller = CTRL_HUMAN;
    player[p].everplaying = 1;
    currentcharacter[p] = character.size() > (size_t)p ? character[p] : nullptr;
  }
  pturn = 0;
  global.loadedgame = 0;
  global.newgame = 1;
  dordebug("play harness: match set up");
  return LOOP_PLAY;
}

int main() {
  loop_modes[LOOP_INTRO] = set_up_match;
  loop_modes[LOOP_PLAY] = logged_logic;
  return dorvane_main();
}
END_OF_MAIN()
