// Runs the real program straight into a two-side hot-seat game on the duel
// fixture map (or the map file given), with the default officers of the
// roster, as the front end would leave it.  Every change of play state or
// side to move is logged ("play: state S turn P"), and so is every change of
// the view's top-left tile ("view: X Y") and every start and end of a
// computer side's battle ("computer: battle 1", "computer: battle 0"), so a
// test can wait for what it caused.
//
//   play_harness [MAP]
//
// With PLAY_HARNESS_COMPUTER set to the sides' numbers ("1", "01"), those
// sides are the computer's.
#include <allegro.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "frontend/mapfile.h"
#include "opponent/ai.h"
#include "presentation/settings.h"
#include "program/modes.h"

static std::string map_file = std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/maps/duel.map";

static int logged_logic() {
  static int state = -1, turn = -1, viewx = -1, viewy = -1, battle = 0;
  const int r = logic();
  if (in_battle != battle) {
    battle = in_battle;
    dordebug("computer: battle " + std::to_string(battle));
  }
  if (var.state != state || pturn != turn) {
    state = var.state;
    turn = pturn;
    dordebug("play: state " + std::to_string(state) + " turn " + std::to_string(turn));
  }
  if (worldmap.scrollx != viewx || worldmap.scrolly != viewy) {
    viewx = worldmap.scrollx;
    viewy = worldmap.scrolly;
    dordebug("view: " + std::to_string(viewx) + " " + std::to_string(viewy));
  }
  return r;
}

// Takes the place of the intro: sets the match up once, then plays.
static int set_up_match() {
  if (!load_map_for_play(map_file, std::filesystem::path(map_file).stem().string())) {
    dordebug("play harness: the fixture map did not load");
    return LOOP_QUIT;
  }
  gameoptions.reset();
  const char* computer = std::getenv("PLAY_HARNESS_COMPUTER");
  const std::string computer_sides = computer ? computer : "";
  for (int p = 0; p < 2; p++) {
    player[p].number = p;
    player[p].team = p;
    player[p].controller = computer_sides.find(char('0' + p)) == std::string::npos ? CTRL_HUMAN : CTRL_COMPUTER;
    player[p].everplaying = 1;
    currentcharacter[p] = character.size() > (size_t)p ? character[p] : nullptr;
  }
  pturn = 0;
  global.loadedgame = 0;
  global.newgame = 1;
  dordebug("play harness: match set up");
  return LOOP_PLAY;
}

int main(int argc, char** argv) {
  if (argc > 1) map_file = argv[1];
  loop_modes[LOOP_INTRO] = set_up_match;
  loop_modes[LOOP_PLAY] = logged_logic;
  return dorvane_main();
}
END_OF_MAIN()
