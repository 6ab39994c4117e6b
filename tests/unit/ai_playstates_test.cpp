// The computer side's turn seen from the play loop: its result codes turned
// into play states, the quit menu of a computer turn, and the hand-over to
// the next side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "opponent/ai.h"
#include "opponent/ai_types.h"
#include "presentation/mouse.h"
#include "play_support.h"
#include "support/invariants.h"

namespace {

// Side 0 computer-controlled on the plain map, side 1 human.
class ComputerSide : public playtest::Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    theai = defaultai;
    do_ai(0, true);
    player[0].controller = CTRL_COMPUTER;
  }
  void TearDown() override {
    do_ai(0, true);
    Play::TearDown();
  }
};

class AiPlayStates : public ComputerSide {
 protected:
  void SetUp() override {
    ComputerSide::SetUp();
    // Headquarters, so that neither side is out for want of buildings.
    worldmap.tiles[1][1].change_type(SET_BUILDINGS, 0);
    worldmap.tiles[10][8].change_type(SET_BUILDINGS, 1);
    make(0, UNIT_TANK, 3, 3);
    make(1, UNIT_TANK, 9, 7);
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

TEST_F(AiPlayStates, TheComputerTurnIsTheOneRegisteredAndWithoutOneTheSidePasses) {
  static std::vector<int> asked;
  asked.clear();
  set_computer_turn([](int p, bool reset) -> int {
    asked.push_back(reset ? -1 - p : p);
    return AIRET_CONTINUE;
  });
  global.newgame = 1;
  tick();
  ASSERT_TRUE(run_until(PS_AI, 50));
  ticks(3);
  EXPECT_EQ(pturn, 0);
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked.back(), 0) << "the play loop asks the registered turn for side 0";

  // No opponent at all: the computer side cannot move, so its turn passes,
  // and the log says why.
  set_computer_turn(nullptr);
  ticks(2);
  EXPECT_EQ(pturn, 1);
  EXPECT_NE(testsupport::read_file("dordebug.txt").find("No computer opponent is registered"), std::string::npos);
  register_computer_turn();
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

// A right press first seen in a tick in which the computer is busy (and the
// quit menu is not asked for) still opens the menu once it is let go.
TEST_F(AiPlayStates, ARightPressHeldThroughABusyTickOpensTheQuitMenu) {
  static int turns;
  turns = 0;
  set_computer_turn([](int, bool reset) -> int {
    if (reset) return AIRET_CONTINUE;
    return turns++ == 0 ? AIRET_BUSY : AIRET_CONTINUE;
  });
  global.newgame = 1;
  tick();
  ASSERT_TRUE(run_until(PS_AI, 50));
  ASSERT_EQ(turns, 0);
  point(100, 100);
  feed_buttons(2);
  tick();  // busy
  ASSERT_EQ(turns, 1);
  tick();  // going on, the button still held
  EXPECT_EQ(var.state, PS_AI);
  feed_buttons(0);
  tick();
  EXPECT_EQ(var.state, PS_AI_MENU);
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_AI);
  register_computer_turn();
}

// A computer turn that returns the codes given, one a call (going on past
// them); the hand may act inside a call, as it does while a step holds the
// loop up.
std::vector<int> turn_codes;
int turn_calls = 0;
std::function<void(int)> during_call;
int scripted_turn(int, bool reset) {
  if (reset) return AIRET_CONTINUE;
  const int k = turn_calls++;
  if (during_call) during_call(k);
  return k < (int)turn_codes.size() ? turn_codes[k] : AIRET_CONTINUE;
}

// A right click in any tick of a computer turn opens its menu: in a tick the
// computer spends on a battle, a scroll, an explosion or a power flash, the
// menu opens as soon as the turn can stop, and once.
TEST_F(AiPlayStates, ARightClickAtAnyMomentOfTheComputerTurnOpensItsMenu) {
  const int B = AIRET_BUSY;
  const std::vector<int> busy12(12, B);
  auto tap = [] {
    feed_buttons(2);
    feed_buttons(0);
  };
  struct row {
    const char* name;
    std::vector<int> codes;
    std::function<void(int)> before_tick;  // the hand before tick k of the turn
    std::function<void(int)> inside_call;  // the hand inside the turn's call k
    std::function<void()> setup;
  } rows[] = {
      {"a tap inside one tick of a battle", busy12, [&](int k) { if (k == 3) tap(); }, {}, {}},
      {"a press over three ticks, let go in a run of busy ticks longer than a click waits",
       std::vector<int>(20, B),
       [](int k) {
         if (k == 2) feed_buttons(2);
         if (k == 5) feed_buttons(0);
       },
       {}, {}},
      {"pressed and let go while a busy step holds the loop up", busy12, {},
       [&](int k) { if (k == 0) tap(); }, {}},
      {"a tap during the turn's explosion", {AIRET_EXPLODE}, [&](int k) { if (k == 2) tap(); },
       [](int k) { if (k == 0) init_explode(9, 7); }, {}},
      {"a tap during the turn's power flash", {AIRET_POWER}, [&](int k) { if (k == 2) tap(); }, {}, {}},
      {"a tap in the tick the turn passes to the next computer side", {AIRET_CONTINUE, AIRET_TURNOVER},
       [&](int k) { if (k == 1) tap(); }, {}, [] { player[1].controller = CTRL_COMPUTER; }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    if (r.setup) r.setup();
    turn_codes = r.codes;
    turn_calls = 0;
    during_call = r.inside_call;
    set_computer_turn(scripted_turn);
    global.newgame = 1;
    tick();
    ASSERT_TRUE(run_until(PS_AI, 50));
    testsupport::rest_hand();
    point(100, 100);
    turn_calls = 0;
    int opened = -1;  // the call count as the menu opened
    for (int k = 0; k < 300 && opened < 0; k++) {
      if (r.before_tick) r.before_tick(k);
      tick();
      if (var.state == PS_AI_MENU) opened = turn_calls;
    }
    during_call = nullptr;
    EXPECT_GE(opened, 0) << "the menu never opened";
    if (opened < 0) continue;
    // Busy steps run to their end: the menu stops the turn only where it can.
    int busy_left = 0;
    for (int k = opened; k < (int)r.codes.size(); k++) busy_left += r.codes[k] == B;
    EXPECT_EQ(busy_left, 0) << "opened in the middle of a busy step";
    click_entry("Cancel");
    EXPECT_EQ(var.state, PS_AI);
    // One click, one menu.
    for (int k = 0; k < 60 && var.state != PS_AI_MENU; k++) tick();
    EXPECT_NE(var.state, PS_AI_MENU) << "the menu opened again";
  }
  register_computer_turn();
}

// The real opponent's battle, played out tick by tick, with a tap in each
// of its ticks in turn: every tap opens the menu.
TEST_F(AiPlayStates, ARightTapInAnyTickOfTheComputersBattleOpensItsMenu) {
  // The ticks the battle held the computer in, and whether the menu opened,
  // with a tap in the battle's tick `tap_at` (-1 none).
  struct outcome {
    int battle_ticks = 0;
    bool tapped = false, menu = false;
  };
  auto play = [this](int tap_at) {
    TearDown();
    SetUp();
    // The same battle each time: its shots and volleys are drawn by lot.
    std::srand(41);
    global.battleanimation = 1;
    // An enemy tank beside the computer's: it attacks it.
    player[1].clear_units();
    worldmap.tiles[9][7].set_unit(-1, -1);
    make(1, UNIT_TANK, 4, 3);
    outcome o;
    global.newgame = 1;
    tick();
    if (!run_until(PS_AI, 50)) return o;
    testsupport::rest_hand();
    point(100, 100);
    for (int n = 0; n < 3000 && pturn == 0 && !o.menu; n++) {
      if (in_battle) {
        if (o.battle_ticks == tap_at) {
          feed_buttons(2);
          feed_buttons(0);
          o.tapped = true;
        }
        o.battle_ticks++;
      } else if (o.battle_ticks > 0 && tap_at < 0) {
        break;
      }
      tick();
      o.menu = var.state == PS_AI_MENU;
    }
    return o;
  };
  const int ticks = play(-1).battle_ticks;
  ASSERT_GT(ticks, 3) << "the computer never fought";
  for (int at = 0; at < ticks; at++) {
    SCOPED_TRACE("the tap in battle tick " + std::to_string(at));
    const outcome o = play(at);
    ASSERT_TRUE(o.tapped);
    EXPECT_TRUE(o.menu);
    if (o.menu) click_entry("Cancel");
  }
}

TEST_F(AiPlayStates, QuitToMenuResetsTheComputerTurn) {
  to_computer_turn();
  ticks(40);
  rclick(100, 100);
  ASSERT_EQ(var.state, PS_AI_MENU);
  click_entry("Quit to Menu");
  click_entry("Quit");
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

// A computer turn played through the play loop on a map of plain land, with
// the rules of play checked after every tick.
class AiTurn : public ComputerSide {
 protected:
  // Plays side 0's computer turn to its end; `each` runs after every tick.
  void play_turn(const std::function<void()>& each = {}) {
    invariants::watch rules;
    global.newgame = 1;
    for (int n = 0; n < 5000 && !(pturn == 1 && var.state != PS_AI); n++) {
      tick();
      if (each) each();
      const std::string e = rules.check();
      ASSERT_EQ(e, "") << "tick " << n;
    }
    ASSERT_EQ(pturn, 1) << "the computer turn did not end";
  }
};

TEST_F(AiTurn, AUnitDestroyedByTheCounterToItsOwnAttackLeavesTheNextUnitItsOwnPlan) {
  // A weakened soldier on a mountain reckons the counter-attack by the
  // mountain's cover, steps down beside the enemy Mech, attacks and is
  // destroyed.  The soldier after it in move order heads for a city.
  paint(4, 4, SET_LAND, 4);
  paint(1, 9, SET_BUILDINGS, building(BLD_CITY, OWNER_NEUTRAL));
  const int weak = make(0, UNIT_INFANTRY, 4, 4);
  make(0, UNIT_INFANTRY, 1, 7);
  unit(0, weak).health = 3.0f;
  const int mech = make(1, UNIT_MECH, 6, 4);
  bool fought = false;
  play_turn([&] { fought |= in_battle != 0; });
  EXPECT_TRUE(fought);
  EXPECT_LT(unit(1, mech).health, 10.0f);
  int alive = 0;
  for (const _unit& u : player[0].units)
    if (u.exists == 1) {
      alive++;
      EXPECT_EQ(u.tilex, 1);
      EXPECT_EQ(u.tiley, 9);
      EXPECT_NE(u.capturing, -1) << "the next soldier did not carry out its own plan";
    }
  EXPECT_EQ(alive, 1);
}

TEST_F(AiTurn, AUnitThatBoardsATransportEndsItsTurnThere) {
  // The soldier's walk to the enemy city is long, so it boards the APC two
  // tiles away; the APC, moving later in the turn, drives its five tiles to
  // the city's side and puts the soldier down on it.
  paint(9, 1, SET_BUILDINGS, building(BLD_CITY, 1));
  make(0, UNIT_INFANTRY, 1, 1);
  make(0, UNIT_APC, 3, 1);
  make(1, UNIT_TANK, 10, 9);
  bool boarded = false;
  int soldier_slot = -1;
  play_turn([&] {
    for (int i = 0; i < 50; i++) {
      const _unit& u = unit(0, i);
      if (u.type == UNIT_INFANTRY && u.exists == 1 && u.tilex == 1) soldier_slot = i;
    }
    // The turn start re-sorts the slots: the soldier is known by where it stands.
    const _unit* s = soldier_slot >= 0 ? &unit(0, soldier_slot) : nullptr;
    if (s && s->exists == 0 && !boarded) {
      boarded = true;
      // Done in the tick it boards: nothing more of its plan follows.
      EXPECT_EQ(s->ready, 0);
      EXPECT_EQ(s->tilex, 3);
    }
  });
  EXPECT_TRUE(boarded);
  const int dropped = worldmap.tiles[9][1].unit_here();
  ASSERT_GE(dropped, 0);
  EXPECT_EQ(unit(0, dropped % 100).type, UNIT_INFANTRY);
  const int carrier = worldmap.tiles[8][1].unit_here();
  ASSERT_GE(carrier, 0);
  EXPECT_EQ(unit(0, carrier % 100).type, UNIT_APC);
  EXPECT_EQ(unit(0, carrier % 100).load[0].loaded, 0);
}

}  // namespace
