// Writes "saves/game0.sav" in the working folder with the game's own save
// writer: a duel on the fixture map, side 0 with 5432 in cash and a Tank
// on (5, 5), side 1 to move second, so an end-to-end test can load a save
// the game itself made.
#include <allegro.h>

#include <string>

#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/player.h"
#include "core/savegame.h"
#include "frontend/mapfile.h"
#include "presentation/settings.h"
#include "support/testdir.h"

int main() {
  testsupport::headless_allegro();
  const std::string map = std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/maps/duel.map";
  if (!load_map_for_play(map, "duel")) return 1;
  static _character officer[2];
  const char* names[2] = {"Ada", "Bruno"};
  for (int p = 0; p < 2; p++) {
    int powers[6] = {1, 0, 0, 0, 0, 0};
    officer[p].create(names[p], "Saved officer", CAT_NONE, CAT_NONE, powers, "Rally", nullptr);
    currentcharacter[p] = &officer[p];
    player[p].number = p;
    player[p].team = p + 1;
    player[p].controller = CTRL_HUMAN;
    player[p].everplaying = 1;
  }
  player[0].cash = 5432;
  player[0].create_unit(UNIT_TANK, 5, 5, 0);
  pturn = 0;
  gameoptions.reset();
  gameoptions.funds = 3000;
  var.timeleft = 0;
  return write_savegame("saves/game0.sav", "Duel") ? 0 : 1;
}
END_OF_MAIN()
