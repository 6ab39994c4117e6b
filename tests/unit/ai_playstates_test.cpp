// The computer side's turn seen from the play loop: its result codes turned
// into play states, the quit menu of a computer turn, and the hand-over to
// the next side.
#include <gtest/gtest.h>

#include "opponent/ai.h"
#include "opponent/ai_types.h"
#include "presentation/mouse.h"
#include "play_support.h"

namespace {

class AiPlayStates : public playtest::Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    theai = defaultai;
    do_ai(0, true);
    player[0].controller = CTRL_COMPUTER;
    // Headquarters, so that neither side is out for want of buildings.
    worldmap.tiles[1][1].change_type(SET_BUILDINGS, 0);
    worldmap.tiles[10][8].change_type(SET_BUILDINGS, 1);
    make(0, UNIT_TANK, 3, 3);
    make(1, UNIT_TANK, 9, 7);
  }
  void TearDown() override {
    do_ai(0, true);
    Play::TearDown();
  }
  // Ticks until the computer turn has begun.
  void to_computer_turn() {
    global.newgame = 1;
    tick();
    ASSERT_TRUE(run_until(PS_AI, 50));
  }
};

TEST_F(AiPlayStates, ComputerTurnEndsAndTheNextSideMoves) {
  to_computer_turn();
  int n = 0;
  while (pturn == 0 && n < 3000) {
    tick();
    n++;
  }
  EXPECT_EQ(pturn, 1);
  tick();  // side 1's turn start
  // The tank found its enemy within reach of nothing: it moved towards it or
  // stayed, and its turn is over either way.
  EXPECT_EQ(unit(0, 0).ready, 1);  // readied again by side 1's turn start
  EXPECT_NE(var.state, PS_AI);     // side 1 is human
}

TEST_F(AiPlayStates, FullPowerMeterStartsThePowerAnimation) {
  player[0].power = officer[0].powneeded;
  global.newgame = 1;
  tick();
  bool flashed = false;
  for (int n = 0; n < 50 && !flashed; n++) {
    tick();
    flashed = var.state == PS_AI_POWERFLASH;
  }
  EXPECT_TRUE(flashed);
  EXPECT_EQ(player[0].powered, 1);
  EXPECT_EQ(player[0].power, 0);
  EXPECT_TRUE(run_until(PS_AI, 400));
}

TEST_F(AiPlayStates, NewGameAfterOneWonInAComputerTurnStartsItsTurnAfresh) {
  to_computer_turn();
  ticks(60);
  ASSERT_EQ(var.state, PS_AI);
  // The front end starts the next game; the first side is computer again.
  player[0].power = officer[0].powneeded;
  global.newgame = 1;
  bool flashed = false;
  for (int n = 0; n < 60 && !flashed; n++) {
    tick();
    flashed = var.state == PS_AI_POWERFLASH;
  }
  EXPECT_TRUE(flashed) << "the new game's computer turn did not start with its turn start";
}

TEST_F(AiPlayStates, RightClickOpensTheQuitMenuAndCancelGoesBack) {
  to_computer_turn();
  ticks(3);
  rclick(100, 100);
  ASSERT_EQ(var.state, PS_AI_MENU);
  // The menu stays until answered, and the turn waits for it: a turn of one
  // unit would be long over after 400 ticks.
  ticks(400);
  EXPECT_EQ(var.state, PS_AI_MENU);
  EXPECT_EQ(pturn, 0);
  std::vector<std::string> entries = menu_entries(500, 639);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], "Quit to Menu");
  EXPECT_EQ(entries[1], "Cancel");
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_AI);
}

TEST_F(AiPlayStates, QuitToMenuResetsTheComputerTurn) {
  to_computer_turn();
  ticks(40);
  rclick(100, 100);
  ASSERT_EQ(var.state, PS_AI_MENU);
  click_entry("Quit to Menu");
  EXPECT_EQ(var.state, PS_QUIT);
  // A fresh computer turn: with no units it ends on its 100th call.
  for (_player& p : player) p.clear_units();
  boom.clear();  // the explosions of the cleared units would hold the turn
  int n = 1;
  while (do_ai(0) != AIRET_TURNOVER && n < 500) n++;
  EXPECT_EQ(n, 100);
}

// The infantry stands on side 1's headquarters with one capture step left.
class AiPlayStatesCapture : public AiPlayStates {
 protected:
  void SetUp() override {
    AiPlayStates::SetUp();
    const int s = make(0, UNIT_INFANTRY, 10, 8);
    unit(0, s).capturing = 10;
  }
  // Ticks of the computer turn until the capture sets the defeat state, with
  // a right click released in tick `click` (0: none); -1 when it never does.
  int ticks_to_defeat(int click) {
    global.newgame = 1;
    for (int n = 1; n < 3000; n++) {
      feed_buttons((click > 0 && n == click - 1) ? 2 : 0);
      tick();
      if (var.state == PS_DEFEATED) return n;
    }
    return -1;
  }
};

TEST_F(AiPlayStatesCapture, RightClickInTheCaptureTickLeavesTheDefeatToRun) {
  const int n = ticks_to_defeat(0);
  ASSERT_GT(n, 0);
  EXPECT_EQ(player[1].playing, 0);
  // The same game again, with a click released in the capture's tick.
  TearDown();
  SetUp();
  EXPECT_EQ(ticks_to_defeat(n), n);
  // The defeat sequence runs, and with one side left the game is won.
  EXPECT_TRUE(run_until(PS_WINDELAY, 2000)) << "state " << var.state;
  EXPECT_EQ(player[1].units_in_play(), 0);
}

}  // namespace
