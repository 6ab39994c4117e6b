// The play loop and the human turn driven tick by tick with a faked pointer
// and keyboard: turn start, selection and moves, every action of the action
// menu, the build and general menus, the time limit, defeat and the end of
// the game.  Expected values come from the rules, worked out by hand.
#include "play_support.h"

#include "layout_support.h"
#include "core/battle.h"
#include "core/choices.h"
#include "core/humanturn.h"
#include "core/ingamemenu.h"
#include "core/moveselect.h"
#include "core/rules.h"
#include "presentation/mouse.h"

using playtest::Play;

namespace {

class PlayTurnStart : public Play {};

struct income_case {
  int cash, cities, funds, expected;
};

TEST_F(PlayTurnStart, IncomeCountsEveryOwnedBuildingAndStopsAtTheCap) {
  const income_case cases[] = {
      {0, 3, 1000, 3000},           // three buildings at 1000 each
      {999000, 5, 1000, 1000000},   // 1,004,000 is capped
      {1000000, 1, 1000, 1000000},  // already at the cap
      {500, 2, 0, 500},             // no funds, no income
  };
  for (const income_case& c : cases) {
    SetUp();
    for (int k = 0; k < c.cities; k++) paint(5 + k, 5, SET_BUILDINGS, building(BLD_CITY, 0));
    paint(7, 7, SET_BUILDINGS, building(BLD_CITY, 1));  // the other side's does not count
    gameoptions.funds = c.funds;
    player[0].cash = c.cash;
    start_game();
    EXPECT_EQ(player[0].cash, c.expected) << c.cash << " + " << c.cities << " x " << c.funds;
    EXPECT_EQ(player[1].cash, 0);
  }
}

TEST_F(PlayTurnStart, ReadiesEveryPlayingSideEndsThePowerAndGlidesFirst) {
  // A map larger than the view, with the headquarters far from the view.
  worldmap.length = 40;
  worldmap.height = 30;
  for (int x = 0; x < 40; x++)
    for (int y = 0; y < 30; y++) paint(x, y, SET_LAND, 3);
  paint(35, 25, SET_BUILDINGS, 0);
  const int a = make(0, UNIT_TANK, 2, 2);
  const int b = make(1, UNIT_TANK, 8, 8);
  const int c = player[2].create_unit(UNIT_TANK, 9, 9, 2);  // side 2 does not play
  unit(0, a).ready = unit(1, b).ready = 0;
  player[0].powered = 1;
  global.newgame = 1;
  tick();
  EXPECT_EQ(var.state, PS_SCROLL_TO_HQ);
  EXPECT_EQ(unit(0, a).ready, 1);
  EXPECT_EQ(unit(1, b).ready, 1);
  EXPECT_EQ(unit(2, c).ready, 0);
  EXPECT_EQ(player[0].powered, 0);
  EXPECT_FALSE(var.newturn);
  EXPECT_TRUE(run_until(PS_NOTHING_HAPPENING));
}

TEST_F(PlayTurnStart, ALoadedGameResumesWithoutASecondIncome) {
  paint(5, 5, SET_BUILDINGS, building(BLD_CITY, 0));
  const int a = make(0, UNIT_TANK, 2, 2);
  unit(0, a).ready = 0;  // saved as done
  unit(0, a).gas = 30;
  make(1, UNIT_TANK, 8, 8);
  player[0].cash = 1234;
  player[0].powered = 1;
  gameoptions.timelimit = 3000;
  global.loadedgame = 1;
  loaded_time = 777;
  global.newgame = 1;
  tick();
  EXPECT_EQ(player[0].cash, 1234);
  EXPECT_EQ(player[0].powered, 1);
  EXPECT_EQ(unit(0, a).ready, 0);
  EXPECT_EQ(unit(0, a).gas, 30);
  EXPECT_EQ(var.timeleft, 777);
  EXPECT_EQ(global.loadedgame, 0);
}

struct pass_case {
  int playing[4];
  int from, to;
};

TEST_F(PlayTurnStart, PassingTheTurnVisitsThePlayingSidesInTurn) {
  const pass_case cases[] = {
      {{1, 0, 1, 0}, 2, 0}, {{1, 0, 1, 0}, 0, 2}, {{1, 1, 1, 1}, 3, 0},
      {{0, 0, 1, 0}, 2, 2},  // the only side keeps the turn
      {{0, 0, 0, 0}, 1, 1},  // nobody plays: no endless search
  };
  for (const pass_case& c : cases) {
    for (int p = 0; p < 4; p++) player[p].playing = c.playing[p];
    pturn = c.from;
    pass_turn();
    EXPECT_EQ(pturn, c.to) << "from " << c.from;
  }
}

TEST_F(PlayTurnStart, EndTurnHandsOverWithIncomeForTheNextSide) {
  paint(9, 9, SET_BUILDINGS, building(BLD_CITY, 1));
  make(0, UNIT_TANK, 2, 2);
  make(1, UNIT_TANK, 8, 8);
  start_game();
  rclick(300, 300);
  ASSERT_EQ(var.state, PS_GENERAL_MENU);
  click_entry("End Turn");
  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(player[1].cash, 0);
  tick();  // the turn start comes with the next tick
  EXPECT_EQ(player[1].cash, 1000);
  EXPECT_TRUE(run_until(PS_NOTHING_HAPPENING));
}

class PlayHumanTurn : public Play {};

TEST_F(PlayHumanTurn, SelectMoveAndStandby) {
  const int t = make(0, UNIT_TANK, 2, 2);
  make(1, UNIT_TANK, 10, 8);
  start_game();
  click_tile(2, 2);
  ASSERT_EQ(var.state, PS_UNIT_SELECTED);
  EXPECT_EQ(var.selected, t);
  // The path is drawn as the pointer goes: along the row, then down.
  point(sx(3), sy(2));
  tick();
  point(sx(4), sy(2));
  tick();
  point(sx(4), sy(3));
  tick();
  click_tile(4, 3);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  EXPECT_EQ(var.moved, 1);
  EXPECT_EQ(unit(0, t).tilex, 4);
  EXPECT_EQ(unit(0, t).tiley, 3);
  EXPECT_EQ(worldmap.tiles[4][3].unit_here(), t);
  EXPECT_EQ(worldmap.tiles[2][2].unit_here(), -1);
  const std::vector<std::string> entries = menu_entries(499, 639);
  EXPECT_EQ(entries, (std::vector<std::string>{"Standby", "Cancel"}));
  click_entry("Standby");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(unit(0, t).ready, 0);
  // A unit that is done is not selected again.
  click_tile(4, 3);
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
}

TEST_F(PlayHumanTurn, OwnTileEndsTheMoveAndCancelGivesTheUnitBack) {
  const int t = make(0, UNIT_INFANTRY, 3, 3);
  make(1, UNIT_TANK, 10, 8);
  unit(0, t).capturing = 12;
  start_game();
  click_tile(3, 3);
  click_tile(3, 3);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  EXPECT_EQ(var.moved, 0);
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(unit(0, t).ready, 1);
  EXPECT_EQ(unit(0, t).capturing, 12);
  click_tile(3, 3);
  EXPECT_EQ(var.state, PS_UNIT_SELECTED);
}

TEST_F(PlayHumanTurn, DestinationsBeyondFuelOrHeldByAnEnemyAreRefused) {
  // Six moves on treads, one a plain tile, but only two of fuel.
  const int t = make(0, UNIT_TANK, 1, 1);
  unit(0, t).gas = 2;
  make(1, UNIT_TANK, 3, 1);
  make(1, UNIT_TANK, 10, 9);
  start_game();
  click_tile(1, 1);
  point(sx(1), sy(2));
  tick();
  point(sx(1), sy(3));
  tick();
  point(sx(1), sy(4));
  tick();
  click_tile(1, 4);  // cost 3 with 2 fuel
  EXPECT_EQ(var.state, PS_UNIT_SELECTED);
  point(sx(2), sy(1));
  tick();
  click_tile(3, 1);  // the enemy's tile
  EXPECT_EQ(var.state, PS_UNIT_SELECTED);
  point(sx(1), sy(2));
  tick();
  point(sx(1), sy(3));
  tick();
  click_tile(1, 3);  // cost 2: allowed
  EXPECT_TRUE(run_until(PS_ACTION_MENU));
  EXPECT_EQ(unit(0, t).tiley, 3);
}

TEST_F(PlayHumanTurn, AClickIsTakenOnlyWhereThePathDrawnLastEnds) {
  // The path last drawn ends on the unit next to the soldier; the click then
  // lands on an own APC far out of reach.  Whoever stands next to it, the
  // click is no destination and the soldier stays selected where it is.
  struct row {
    const char* what;
    int neighbour_side;  // -1: nobody next to the soldier
    bool point_at_neighbour;
  };
  const row rows[] = {
      {"own Tank", 0, true},
      {"allied Tank", 2, true},
      {"nothing drawn", -1, false},
  };
  for (const row& r : rows) {
    SetUp();
    if (r.neighbour_side == 2) {
      player[2].playing = player[2].everplaying = 1;
      player[2].team = 0;
    }
    const int inf = make(0, UNIT_INFANTRY, 1, 1);
    int tank = -1;
    if (r.neighbour_side >= 0) tank = make(r.neighbour_side, UNIT_TANK, 2, 1);
    const int apc = make(0, UNIT_APC, 9, 1);
    make(1, UNIT_TANK, 10, 9);
    start_game();
    click_tile(1, 1);
    ASSERT_EQ(var.state, PS_UNIT_SELECTED) << r.what;
    if (r.point_at_neighbour) {
      point(sx(2), sy(1));
      ticks(2);
      ASSERT_EQ(movelist, std::vector<int>{DIR_RIGHT}) << r.what;
    }
    click_tile(9, 1);
    ticks(20);
    EXPECT_EQ(var.state, PS_UNIT_SELECTED) << r.what;
    EXPECT_EQ(unit(0, inf).tilex, 1) << r.what;
    EXPECT_EQ(worldmap.tiles[1][1].unit_here(), inf) << r.what;
    EXPECT_EQ(worldmap.tiles[9][1].unit_here(), apc) << r.what;
    if (tank >= 0) {
      EXPECT_EQ(worldmap.tiles[2][1].unit_here(), r.neighbour_side * 100 + tank) << r.what;
    }
  }
}

TEST_F(PlayHumanTurn, AClickActsWhereItWasReleasedWhereverThePointerWentInTheTick) {
  const int t = make(0, UNIT_TANK, 2, 2);
  make(1, UNIT_TANK, 10, 8);
  start_game();
  // Pressed and released on the Tank, and the pointer on to an empty tile,
  // all before the tick looks.
  point(sx(2), sy(2));
  feed_buttons(1);
  feed_buttons(0);
  point(sx(6), sy(6));
  tick();
  ASSERT_EQ(var.state, PS_UNIT_SELECTED);
  EXPECT_EQ(var.selected, t);
  // Released on (4, 2), the pointer already on (2, 4): the Tank goes to (4, 2).
  point(sx(3), sy(2));
  tick();
  point(sx(4), sy(2));
  tick();
  feed_buttons(1);
  tick();
  feed_buttons(0);
  point(sx(2), sy(4));
  tick();
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  EXPECT_EQ(unit(0, t).tilex, 4);
  EXPECT_EQ(unit(0, t).tiley, 2);
}

TEST_F(PlayHumanTurn, AUnitOfAnotherTypeOnTheTileLeavesOnlyCancel) {
  // However the soldier came to stand on the Tank's tile, it may neither
  // merge with it nor stay: only going back is offered.
  const int tank = make(0, UNIT_TANK, 2, 1);
  const int inf = make(0, UNIT_INFANTRY, 1, 1);
  make(1, UNIT_TANK, 10, 9);
  unit(0, tank).health = 5.0f;
  unit(0, inf).health = 5.0f;
  start_game();
  unit(0, inf).set_tiles(2, 1);
  var.selected = inf;
  var.originx = 1;
  var.originy = 1;
  var.moved = 1;
  var.state = PS_ACTION_MENU;
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Cancel"}));
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(player[0].units_in_play(), 2);
  EXPECT_EQ(worldmap.tiles[2][1].unit_here(), tank);
  EXPECT_EQ(worldmap.tiles[1][1].unit_here(), inf);
}

TEST_F(PlayHumanTurn, OnATransportOnlyLoadOrCancelWhateverTheTileOffers) {
  // A soldier that steps onto an APC standing on a foreign city or on a
  // teleporter may neither capture nor teleport from there: either leaves
  // the APC under the soldier's code, lost to the map once the soldier goes.
  struct row {
    const char* what;
    int set, number;
  };
  const row rows[] = {
      {"enemy city", SET_BUILDINGS, building(BLD_CITY, 1)},
      {"teleporter", SET_SPECIAL, 0},
  };
  for (const row& r : rows) {
    SetUp();
    paint(4, 4, r.set, r.number);
    paint(9, 7, SET_SPECIAL, 0);
    const int apc = make(0, UNIT_APC, 4, 4);
    const int inf = make(0, UNIT_INFANTRY, 3, 4);
    make(1, UNIT_TANK, 10, 9);
    start_game();
    click_tile(3, 4);
    point(sx(4), sy(4));
    tick();
    click_tile(4, 4);
    ASSERT_TRUE(run_until(PS_ACTION_MENU)) << r.what;
    EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Load", "Cancel"})) << r.what;
    click_entry("Cancel");
    EXPECT_EQ(worldmap.tiles[4][4].unit_here(), apc) << r.what;
    EXPECT_EQ(worldmap.tiles[3][4].unit_here(), inf) << r.what;
  }
}

TEST_F(PlayHumanTurn, AttackShowsTheDamageAndStartsTheBattle) {
  const int t = make(0, UNIT_TANK, 4, 4);
  const int i = make(1, UNIT_INFANTRY, 5, 4);
  start_game();
  click_tile(4, 4);
  click_tile(4, 4);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Attack", "Standby", "Cancel"}));
  click_entry("Attack");
  ASSERT_EQ(var.state, PS_UNIT_ATTACKING);
  EXPECT_EQ(mouse_type, 1);
  // The target tile is the one 7 pixels right of and below the pointer.
  point(5 * 32 - 7, 4 * 32 + 4);
  tick();
  // The worked example of the damage formula: a Tank on an Infantry on
  // plain does 69.3, shown truncated.
  const drawthing* d = find_text("69%");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->x, 5 * 32 - 7 + 14);
  EXPECT_EQ(d->y, 4 * 32 + 4 + 14);
  gameoptions.showdamage = false;
  tick();
  EXPECT_FALSE(shown("69%"));
  click(5 * 32 - 7, 4 * 32 + 4);
  ASSERT_TRUE(var.state == PS_BATTLE || var.state == PS_NOTHING_HAPPENING);
  EXPECT_EQ(var.attacker, 0 * 100 + t);
  EXPECT_EQ(var.defender, 100 + i);
  EXPECT_EQ(var.selected, -1);
  EXPECT_EQ(mouse_type, 0);
  ASSERT_TRUE(run_until(PS_NOTHING_HAPPENING));
  EXPECT_LT(unit(1, i).health, 10.0f);
  EXPECT_EQ(unit(0, t).ready, 0);
}

TEST_F(PlayHumanTurn, CancelAttackPutsTheUnitBackReady) {
  const int t = make(0, UNIT_TANK, 4, 4);
  make(1, UNIT_INFANTRY, 6, 4);
  start_game();
  click_tile(4, 4);
  point(sx(5), sy(4));
  tick();
  click_tile(5, 4);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  click_entry("Attack");
  rclick(300, 300);
  ASSERT_TRUE(var.cancelattack);
  EXPECT_EQ(mouse_type, 0);
  click_entry("Continue Attack");
  EXPECT_FALSE(var.cancelattack);
  EXPECT_EQ(mouse_type, 1);
  rclick(300, 300);
  click_entry("Cancel Attack");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(unit(0, t).ready, 1);
  EXPECT_EQ(unit(0, t).tilex, 4);
  EXPECT_EQ(worldmap.tiles[4][4].unit_here(), t);
  EXPECT_EQ(worldmap.tiles[5][4].unit_here(), -1);
}

// A move taken back, by whichever cancel, leaves the unit as it stood
// before it: on its first tile, with the fuel and capture progress it had
// there, and ready.  Every tile of every path below costs its unit one
// point of fuel.
struct takeback_case {
  const char* what;
  int type;
  _loc from;
  std::vector<_loc> path;
  int capturing;       // progress on a neutral city under `from`, -1 none
  int cargo;           // the unit carried, -1 none
  int enemy;           // an enemy on `at` to attack, -1 none
  _loc at;
  const char* action;  // the action menu's entry
  const char* cancel;  // what takes the move back after it: a panel's cancel,
                       // "Cancel" of the unload menu, "" when the action does
};

void PrintTo(const takeback_case& c, std::ostream* os) { *os << c.what; }

// Land in columns 0-6, a beach in column 7, sea beyond, and teleporters
// at (2, 8) and (4, 8).
class PlayShore : public Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    for (int y = 0; y < 10; y++) {
      paint(7, y, SET_SHOAL, 0);
      for (int x = 8; x < 12; x++) paint(x, y, SET_SEA, 0);
    }
    paint(2, 8, SET_SPECIAL, 0);
    paint(4, 8, SET_SPECIAL, 0);
  }
  // Chooses the unit on `from` and sends it along `path`, drawn tile by tile
  // as a player points, to the action menu at its end.
  void move_along(_loc from, const std::vector<_loc>& path) {
    click_tile(from.x, from.y);
    for (const _loc& l : path) {
      point(sx(l.x), sy(l.y));
      tick();
    }
    click_tile(path.back().x, path.back().y);
    ASSERT_TRUE(run_until(PS_ACTION_MENU));
  }
};

class PlayTakeBack : public PlayShore, public ::testing::WithParamInterface<takeback_case> {};

TEST_P(PlayTakeBack, TheUnitStandsWhereItWasWithTheFuelItHad) {
  const takeback_case& c = GetParam();
  if (c.capturing >= 0) paint(c.from.x, c.from.y, SET_BUILDINGS, building(BLD_CITY, -1));
  const int s = make(0, c.type, c.from.x, c.from.y);
  _unit& u = unit(0, s);
  u.capturing = (short)c.capturing;
  if (c.cargo >= 0) u.load[0] = _loadslot{1, (short)c.cargo, 50, 0, 10.0f, 0, 0, 0, 0, 0.0f};
  if (c.enemy >= 0) make(1, c.enemy, c.at.x, c.at.y);
  make(1, UNIT_INFANTRY, 5, 9);
  start_game();
  const int fuel = u.gas;
  const _loc to = c.path.back();

  move_along(c.from, c.path);
  ASSERT_EQ(_loc(u.tilex, u.tiley), to);
  ASSERT_EQ(u.gas, fuel - (int)c.path.size()) << "the walk burns its fuel";
  click_entry(c.action);
  const std::string cancel = c.cancel;
  if (cancel == "Cancel Unload") click_entry(unit_name(c.cargo));
  if (cancel.rfind("Cancel ", 0) == 0) rclick(300, 300);
  if (!cancel.empty()) click_entry(cancel);

  ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(_loc(u.tilex, u.tiley), c.from);
  EXPECT_EQ(worldmap.tiles[c.from.x][c.from.y].unit_here(), s);
  EXPECT_EQ(worldmap.tiles[to.x][to.y].unit_here(), -1);
  EXPECT_EQ(u.gas, fuel);
  EXPECT_EQ(u.capturing, c.capturing);
  EXPECT_EQ(u.ready, 1);
  EXPECT_EQ(u.load[0].loaded, c.cargo >= 0 ? 1 : 0);
  // What the player reads over the unit, and that it may go again.
  point(sx(c.from.x), sy(c.from.y));
  tick();
  EXPECT_TRUE(shown("Fuel: " + std::to_string(fuel))) << "the panel shows another fuel";
  click_tile(c.from.x, c.from.y);
  EXPECT_EQ(var.state, PS_UNIT_SELECTED);
}

// Teleporting is for land units only, so air and sea have no row of it.
INSTANTIATE_TEST_SUITE_P(
    EveryCancel, PlayTakeBack,
    ::testing::Values(
        takeback_case{"TankCancel", UNIT_TANK, {1, 1}, {{2, 1}, {3, 1}}, -1, -1, -1, {0, 0}, "Cancel", ""},
        takeback_case{"CapturingInfantryCancelAttack", UNIT_INFANTRY, {1, 3}, {{2, 3}, {3, 3}}, 12, -1, UNIT_INFANTRY,
                      {4, 3}, "Attack", "Cancel Attack"},
        takeback_case{"ApcCancelUnload", UNIT_APC, {1, 5}, {{2, 5}, {3, 5}}, -1, UNIT_INFANTRY, -1, {0, 0}, "Unload",
                      "Cancel Unload"},
        takeback_case{"ApcUnloadMenuCancel", UNIT_APC, {1, 5}, {{2, 5}, {3, 5}}, -1, UNIT_INFANTRY, -1, {0, 0},
                      "Unload", "Cancel"},
        takeback_case{"CapturingInfantryCancelTeleport", UNIT_INFANTRY, {0, 8}, {{1, 8}, {2, 8}}, 12, -1, -1, {0, 0},
                      "Teleport", "Cancel Teleport"},
        takeback_case{"BCopterCancel", UNIT_B_COPTER, {5, 1}, {{6, 1}, {7, 1}, {8, 1}}, -1, -1, -1, {0, 0}, "Cancel",
                      ""},
        takeback_case{"BCopterCancelAttack", UNIT_B_COPTER, {9, 3}, {{8, 3}, {7, 3}, {6, 3}}, -1, -1, UNIT_TANK,
                      {5, 3}, "Attack", "Cancel Attack"},
        takeback_case{"TCopterCancelUnload", UNIT_T_COPTER, {9, 5}, {{8, 5}, {7, 5}, {6, 5}}, -1, UNIT_INFANTRY, -1,
                      {0, 0}, "Unload", "Cancel Unload"},
        takeback_case{"TCopterUnloadMenuCancel", UNIT_T_COPTER, {9, 5}, {{8, 5}, {7, 5}, {6, 5}}, -1, UNIT_INFANTRY,
                      -1, {0, 0}, "Unload", "Cancel"},
        takeback_case{"LanderCancel", UNIT_LANDER, {11, 1}, {{10, 1}, {9, 1}}, -1, -1, -1, {0, 0}, "Cancel", ""},
        takeback_case{"SubCancelAttack", UNIT_SUB, {11, 3}, {{10, 3}, {9, 3}}, -1, -1, UNIT_LANDER, {8, 3}, "Attack",
                      "Cancel Attack"},
        takeback_case{"LanderCancelUnload", UNIT_LANDER, {10, 7}, {{9, 7}, {8, 7}, {7, 7}}, -1, UNIT_TANK, -1, {0, 0},
                      "Unload", "Cancel Unload"},
        takeback_case{"LanderUnloadMenuCancel", UNIT_LANDER, {10, 7}, {{9, 7}, {8, 7}, {7, 7}}, -1, UNIT_TANK, -1,
                      {0, 0}, "Unload", "Cancel"}),
    [](const ::testing::TestParamInfo<takeback_case>& i) { return std::string(i.param.what); });

// Once a unit has come down, the transport's move stands, and so does the
// fuel it burned, however the rest of the unload is called off.
TEST_F(PlayShore, ATransportThatDroppedAUnitKeepsItsMoveAndTheFuelItBurned) {
  const int l = make(0, UNIT_LANDER, 10, 4);
  unit(0, l).load[0] = _loadslot{1, UNIT_TANK, 50, 5, 10.0f, 0, 0, 0, 0, 0.0f};
  unit(0, l).load[1] = _loadslot{1, UNIT_INFANTRY, 60, 9, 10.0f, 0, 0, 0, 0, 0.0f};
  make(1, UNIT_INFANTRY, 2, 9);
  start_game();
  const int fuel = unit(0, l).gas;
  move_along({10, 4}, {{9, 4}, {8, 4}, {7, 4}});
  click_entry("Unload");
  click_entry("Tank");
  click_tile(6, 4);
  ASSERT_EQ(var.state, PS_UNIT_UNLOADING);
  const int dropped = worldmap.tiles[6][4].unit_here();
  ASSERT_GE(dropped, 0);
  EXPECT_EQ(unit(0, dropped % 100).type, UNIT_TANK);
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(unit(0, l).tilex, 7);
  EXPECT_EQ(worldmap.tiles[7][4].unit_here(), l);
  EXPECT_EQ(unit(0, l).gas, fuel - 3);
  EXPECT_EQ(unit(0, l).ready, 0);
}

TEST_F(PlayHumanTurn, ARangedUnitThatMovedMayNotFire) {
  make(0, UNIT_ARTILLERY, 2, 4);
  make(1, UNIT_TANK, 5, 4);
  start_game();
  click_tile(2, 4);
  click_tile(2, 4);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Attack", "Standby", "Cancel"}));
  click_entry("Cancel");
  click_tile(2, 4);
  point(sx(2), sy(5));
  tick();
  click_tile(2, 5);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Standby", "Cancel"}));
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
}

TEST_F(PlayHumanTurn, CaptureTakesPointsAndMovingAwayLosesThem) {
  paint(5, 3, SET_BUILDINGS, building(BLD_CITY, -1));
  const int i = make(0, UNIT_INFANTRY, 4, 3);
  make(1, UNIT_TANK, 10, 9);
  start_game();
  click_tile(4, 3);
  point(sx(5), sy(3));
  tick();
  click_tile(5, 3);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Capture", "Standby", "Cancel"}));
  click_entry("Capture");
  // Twenty points less ten for a full-health soldier.
  EXPECT_EQ(unit(0, i).capturing, 10);
  EXPECT_EQ(unit(0, i).ready, 0);
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
}

TEST_F(PlayHumanTurn, LoadIntoAnApcAndUnloadBesideIt) {
  const int apc = make(0, UNIT_APC, 4, 4);
  const int inf = make(0, UNIT_INFANTRY, 3, 4);
  make(1, UNIT_TANK, 10, 9);
  unit(0, inf).health = 7.5f;
  unit(0, inf).gas = 40;  // one step onto the APC burns one
  start_game();
  click_tile(3, 4);
  point(sx(4), sy(4));
  tick();
  click_tile(4, 4);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Load", "Cancel"}));
  click_entry("Load");
  EXPECT_EQ(unit(0, inf).exists, 0);
  EXPECT_EQ(unit(0, apc).load[0].loaded, 1);
  EXPECT_EQ(worldmap.tiles[4][4].unit_here(), apc);
  EXPECT_EQ(worldmap.tiles[3][4].unit_here(), -1);

  click_tile(4, 4);
  point(sx(5), sy(4));
  tick();
  click_tile(5, 4);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Unload", "Standby", "Cancel"}));
  click_entry("Unload");
  ASSERT_EQ(var.state, PS_UNIT_UNLOADING);
  EXPECT_EQ(menu_entries(500, 639), (std::vector<std::string>{"Infantry", "-", "Cancel"}));
  click_entry("Infantry");
  click_tile(5, 6);  // not beside the APC: ignored
  EXPECT_EQ(var.state, PS_UNIT_UNLOADING);
  click_tile(5, 5);
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  const int dropped = worldmap.tiles[5][5].unit_here();
  ASSERT_GE(dropped, 0);
  const _unit& d = unit(0, dropped % 100);
  EXPECT_EQ(d.type, UNIT_INFANTRY);
  EXPECT_FLOAT_EQ(d.health, 7.5f);
  EXPECT_EQ(d.gas, 39);
  EXPECT_EQ(d.ready, 0);
  EXPECT_EQ(unit(0, apc).ready, 0);
  EXPECT_EQ(unit(0, apc).load[0].loaded, 0);
}

TEST_F(PlayHumanTurn, AnUnloadWithAllFiftySlotsInPlayIsRefused) {
  const int apc = make(0, UNIT_APC, 4, 4);
  unit(0, apc).load[0] = _loadslot{1, UNIT_INFANTRY, 99, 0, 10.0f, 0, 0, 0, 0, 0.0f};
  for (int k = 1; k < 50; k++) player[0].create_unit(UNIT_INFANTRY, k % 12, 9 - (k / 12) % 3, 0);
  ASSERT_EQ(player[0].units_in_play(), 50);
  make(1, UNIT_TANK, 11, 0);
  start_game();
  click_tile(4, 4);
  click_tile(4, 4);
  run_until(PS_ACTION_MENU);
  click_entry("Unload");
  click_entry("Infantry");
  click_tile(4, 3);
  EXPECT_EQ(var.state, PS_UNIT_UNLOADING);
  EXPECT_EQ(unit(0, apc).load[0].loaded, 1);
  EXPECT_EQ(worldmap.tiles[4][3].unit_here(), -1);
  EXPECT_EQ(player[0].units_in_play(), 50);
  // The panel still lets the player give up.
  rclick(300, 300);
  click_entry("Cancel Unload");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(unit(0, apc).ready, 1);
}

TEST_F(PlayHumanTurn, MergeJoinsTwoDamagedSoldiers) {
  const int a = make(0, UNIT_INFANTRY, 3, 3);
  const int b = make(0, UNIT_INFANTRY, 4, 3);
  make(1, UNIT_TANK, 10, 9);
  unit(0, a).health = 4.0f;
  unit(0, b).health = 3.0f;
  start_game();
  click_tile(3, 3);
  point(sx(4), sy(3));
  tick();
  click_tile(4, 3);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Merge", "Cancel"}));
  click_entry("Merge");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(player[0].units_in_play(), 1);
  const int code = worldmap.tiles[4][3].unit_here();
  ASSERT_GE(code, 0);
  EXPECT_FLOAT_EQ(unit(0, code % 100).health, 7.0f);
}

TEST_F(PlayHumanTurn, ASubDivesAndSurfaces) {
  for (int x = 6; x < 12; x++)
    for (int y = 0; y < 10; y++) paint(x, y, SET_SEA, 0);
  const int s = make(0, UNIT_SUB, 8, 4);
  make(1, UNIT_TANK, 1, 9);
  start_game();
  click_tile(8, 4);
  click_tile(8, 4);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Dive", "Standby", "Cancel"}));
  click_entry("Dive");
  EXPECT_EQ(unit(0, s).submerged, 1);
  unit(0, s).ready = 1;
  click_tile(8, 4);
  click_tile(8, 4);
  run_until(PS_ACTION_MENU);
  click_entry("Surface");
  EXPECT_EQ(unit(0, s).submerged, 0);
}

TEST_F(PlayHumanTurn, TeleportWaitsHidesTheUnitAndLandsOnTheChosenTeleporter) {
  paint(3, 3, SET_SPECIAL, 0);
  paint(9, 7, SET_SPECIAL, 0);
  paint(9, 2, SET_SPECIAL, 0);
  const int i = make(0, UNIT_INFANTRY, 3, 3);
  make(1, UNIT_TANK, 9, 2);  // a teleporter with a unit on it is no destination
  start_game();
  click_tile(3, 3);
  click_tile(3, 3);
  run_until(PS_ACTION_MENU);
  EXPECT_EQ(menu_entries(499, 639), (std::vector<std::string>{"Teleport", "Standby", "Cancel"}));
  click_entry("Teleport");
  ASSERT_EQ(var.state, PS_UNIT_TELEPORTING);
  // Only the free teleporter other than its own is outlined.
  tick();
  int outlines = 0;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECT && d.x == 9 * 32 && d.y == 7 * 32) outlines++;
  EXPECT_EQ(outlines, 1);
  click_tile(9, 2);
  click_tile(3, 3);
  EXPECT_EQ(var.state, PS_UNIT_TELEPORTING);
  point(sx(9), sy(7));
  feed_buttons(1);
  tick();
  feed_buttons(0);
  tick();  // the choice
  int hidden = 0, calls = 0;
  while (var.state == PS_UNIT_TELEPORTING && calls < 300) {
    tick();
    calls++;
    if (unit(0, i).exists == 0) hidden++;
  }
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  // Steps 9 to 33 with the unit gone, 25 ticks; 52 ticks in all on a map
  // the view needs no glide for.
  EXPECT_EQ(hidden, 25);
  EXPECT_EQ(calls, 52);
  EXPECT_EQ(unit(0, i).tilex, 9);
  EXPECT_EQ(unit(0, i).tiley, 7);
  EXPECT_EQ(worldmap.tiles[9][7].unit_here(), i);
  EXPECT_EQ(worldmap.tiles[3][3].unit_here(), -1);
}

TEST_F(PlayHumanTurn, BuyingAtABase) {
  paint(2, 2, SET_BUILDINGS, building(BLD_BASE, 0));
  make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  player[0].cash = 0;
  gameoptions.funds = 0;
  start_game();
  player[0].cash = 999;
  click_tile(2, 2);
  ASSERT_EQ(var.state, PS_BUILD_MENU);
  const drawthing* inf = (tick(), find_text("Infantry"));
  ASSERT_NE(inf, nullptr);
  point(inf->x, inf->y + 3);
  tick();
  const drawthing* price = find_text("Price: 1000");
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->color, makecol(255, 0, 0));  // one short
  click_entry("Infantry");
  EXPECT_EQ(var.state, PS_BUILD_MENU);
  EXPECT_EQ(worldmap.tiles[2][2].unit_here(), -1);
  player[0].cash = 1000;
  click_entry("Infantry");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(player[0].cash, 0);
  const int code = worldmap.tiles[2][2].unit_here();
  ASSERT_GE(code, 0);
  EXPECT_EQ(unit(0, code % 100).type, UNIT_INFANTRY);
  EXPECT_EQ(unit(0, code % 100).ready, 0);
}

TEST_F(PlayHumanTurn, FiftyUnitsInPlayLeaveOnlyCancel) {
  paint(2, 2, SET_BUILDINGS, building(BLD_BASE, 0));
  for (int k = 0; k < 50; k++) player[0].create_unit(UNIT_INFANTRY, k % 12, 9 - (k / 12) % 4, 0);
  make(1, UNIT_TANK, 11, 0);
  player[0].cash = 100000;
  gameoptions.funds = 0;
  start_game();
  click_tile(2, 2);
  ASSERT_EQ(var.state, PS_BUILD_MENU);
  tick();
  EXPECT_TRUE(shown("Unit Limit Reached"));
  EXPECT_FALSE(shown("Infantry"));
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(player[0].cash, 100000);
}

TEST_F(PlayHumanTurn, AFullMeterOffersThePowerAndFiringItRunsTheFlash) {
  make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  start_game();
  rclick(300, 300);
  EXPECT_EQ(menu_entries(500, 639), (std::vector<std::string>{"End Turn", "Quit to Menu", "Save Game", "Options", "Cancel"}));
  click_entry("Cancel");
  ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
  player[0].power = 50;
  rclick(300, 300);
  EXPECT_EQ(menu_entries(500, 639),
            (std::vector<std::string>{"End Turn", "Quit to Menu", "Power", "Save Game", "Options", "Cancel"}));
  click_entry("Power");
  EXPECT_EQ(player[0].powered, 1);
  EXPECT_EQ(player[0].power, 0);
  EXPECT_EQ(var.state, PS_POWERFLASH);
  EXPECT_TRUE(run_until(PS_NOTHING_HAPPENING));
}

TEST_F(PlayHumanTurn, KeysWhileIdle) {
  const int t = make(0, UNIT_ARTILLERY, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  start_game();
  point(sx(5), sy(5));
  key[KEY_LSHIFT] = 1;
  tick();
  const size_t with_range = drawqueue.size();
  key[KEY_LSHIFT] = 0;
  tick();
  EXPECT_GT(with_range, drawqueue.size());
  key[KEY_SPACE] = 1;
  ticks(5);
  EXPECT_GT(minimap.alpha, 0.1f);
  key[KEY_SPACE] = 0;
  key[KEY_ESC] = 1;
  tick();
  key[KEY_ESC] = 0;
  EXPECT_EQ(var.state, PS_GENERAL_MENU);
  (void)t;
}

class PlayTimeLimit : public Play {};

TEST_F(PlayTimeLimit, TheBannerCountsOnlyWhileTheSideChooses) {
  make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  gameoptions.timelimit = 1000;
  global.newgame = 1;
  tick();
  // The glide to the headquarters does not count.
  run_until(PS_NOTHING_HAPPENING);
  EXPECT_EQ(var.timeleft, 1000);
  point(300, 300);
  tick();
  EXPECT_EQ(var.timeleft, 999);
  const drawthing* b = find_text("Time Left: 20s");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->y, 0);  // the pointer is in the lower half
  point(300, 100);
  tick();
  b = find_text("Time Left: 19s");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->y, 468);
  rclick(300, 100);
  const int before = var.timeleft;
  ticks(30);
  EXPECT_EQ(var.timeleft, before);
  EXPECT_TRUE(shown("Time Left: 19s"));
  click_entry("Cancel");
  tick();
  EXPECT_LT(var.timeleft, before);
}

TEST_F(PlayTimeLimit, TimeUpPassesAtOnceAndTheNextTurnStartsAfterTheBanner) {
  const int t = make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  gameoptions.timelimit = 60;
  start_game();
  click_tile(5, 5);
  ASSERT_EQ(var.state, PS_UNIT_SELECTED);
  run_until(PS_TIME_UP, 100);
  ASSERT_EQ(var.state, PS_TIME_UP);
  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(var.selected, -1);
  EXPECT_TRUE(shown("TIME UP"));
  int shown_for = 1;
  while (var.state == PS_TIME_UP && shown_for < 100) {
    tick();
    if (shown("TIME UP")) shown_for++;
  }
  EXPECT_EQ(shown_for, 51);
  EXPECT_TRUE(var.newturn);
  tick();
  EXPECT_EQ(var.timeleft, 60);
  EXPECT_EQ(unit(0, t).tilex, 5);
}

TEST_F(PlayTimeLimit, AMenuLeftOpenByTheClockOpensAfreshWithTheNextSide) {
  paint(2, 2, SET_BUILDINGS, building(BLD_BASE, 0));
  paint(9, 8, SET_BUILDINGS, building(BLD_AIRPORT, 1));
  make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  gameoptions.timelimit = 40;
  start_game();
  click_tile(2, 2);
  ASSERT_EQ(var.state, PS_BUILD_MENU);
  run_until(PS_TIME_UP, 100);
  ASSERT_EQ(pturn, 1);
  ASSERT_TRUE(run_until(PS_NOTHING_HAPPENING));
  tick();  // side 1's turn start
  click_tile(9, 8);
  ASSERT_EQ(var.state, PS_BUILD_MENU);
  tick();
  EXPECT_TRUE(shown("Fighter"));
  EXPECT_FALSE(shown("Tank"));
  // Its own "Cancel" closes it and gives the pointer the whole screen back.
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  point(639, 479);
  EXPECT_EQ(pointer_x(), 639);
  EXPECT_EQ(pointer_y(), 479);
}

class PlayEnd : public Play {};

TEST_F(PlayEnd, ASideWithNothingLeftIsPutOutAndItsBuildingsTurnNeutral) {
  player[2].playing = player[2].everplaying = 1;
  paint(9, 9, SET_BUILDINGS, building(BLD_CITY, 1));
  make(0, UNIT_TANK, 5, 5);
  make(2, UNIT_TANK, 1, 9);
  global.newgame = 1;
  ASSERT_TRUE(run_until(PS_DEFEATED));
  EXPECT_EQ(player[1].playing, 0);
  EXPECT_EQ(player[1].everplaying, 1);
  EXPECT_EQ(var.defeated, 1);
  EXPECT_EQ(worldmap.tiles[9][9].owner(), OWNER_NEUTRAL);
  EXPECT_TRUE(run_until(PS_NOTHING_HAPPENING));
  EXPECT_EQ(pturn, 0);
}

TEST_F(PlayEnd, DefeatOfTheSideToMoveHandsTheTurnOnWithItsTurnStart) {
  player[2].playing = player[2].everplaying = 1;
  paint(9, 9, SET_BUILDINGS, building(BLD_CITY, 1));
  const int a = make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 1);
  make(2, UNIT_TANK, 1, 9);
  start_game();
  unit(0, a).exists = 0;
  worldmap.tiles[5][5].set_unit(-1, -1);
  tick();
  EXPECT_EQ(var.state, PS_DEFEATED);
  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(player[1].cash, 0);
  ASSERT_TRUE(run_until(PS_NOTHING_HAPPENING));
  // Only now, on the next tick, comes side 1's turn start.
  EXPECT_EQ(player[1].cash, 0);
  tick();
  EXPECT_EQ(player[1].cash, 1000);
  EXPECT_FALSE(turnstart_after_defeat);
}

TEST_F(PlayEnd, OneTeamLeftWaitsTwentyTicksThenHandsOverToTheWinnerScreen) {
  make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  player[1].team = 0;  // allies: one team from the start
  global.newgame = 1;
  tick();
  run_until(PS_NOTHING_HAPPENING);
  tick();
  ASSERT_EQ(var.state, PS_WINDELAY);
  EXPECT_EQ(var.wincount, 19);  // the first call of the delay ran in the same tick
  int calls = 1;
  while (var.state == PS_WINDELAY && calls < 50) {
    tick();
    calls++;
  }
  EXPECT_EQ(calls, 21);
  EXPECT_EQ(var.state, PS_WINNER);
  EXPECT_EQ(tick(), LOOP_WINNER);
  EXPECT_TRUE(var.newturn);
}

TEST_F(PlayEnd, QuitFadesOutAndReturnsToTheMenuOnTheTwentyFifthTick) {
  make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 10, 9);
  start_game();
  rclick(300, 300);
  click_entry("Quit to Menu");
  click_entry("Quit");
  ASSERT_EQ(var.state, PS_QUIT);
  EXPECT_EQ(tick(), LOOP_PLAY);  // PS_QUIT starts the fade
  int n = 0, r = LOOP_PLAY;
  while (r == LOOP_PLAY && n < 50) {
    r = tick();
    n++;
  }
  EXPECT_EQ(r, LOOP_MENU);
  EXPECT_EQ(n, 25);
  EXPECT_EQ(player[0].playing, 0);
  EXPECT_EQ(player[0].units_in_play(), 0);
  EXPECT_EQ(global.newgame, 1);
}

}  // namespace

namespace {

TEST_F(PlayHumanTurn, PointerTilesOffTheMapHoldNothing) {
  // A full-width map seen from its right edge: the attack choice's tile, 7
  // pixels right of the pointer, is one column past the map at x 639.
  worldmap.length = 50;
  for (int x = 0; x < 50; x++)
    for (int y = 0; y < 10; y++) paint(x, y, SET_LAND, 3);
  paint(40, 1, SET_BUILDINGS, 0);
  const int t = make(0, UNIT_TANK, 49, 4);
  make(1, UNIT_TANK, 48, 4);
  make(1, UNIT_TANK, 1, 1);
  start_game();
  worldmap.scrollx = 30;
  worldmap.scrolly = 0;
  click(19 * 32 + 16, 4 * 32 + 16);
  ASSERT_EQ(var.state, PS_UNIT_SELECTED);
  click(19 * 32 + 16, 4 * 32 + 16);
  run_until(PS_ACTION_MENU);
  // The unit stands in view column 19: the menu is on the left.
  EXPECT_EQ(menu_entries(0, 140), (std::vector<std::string>{"Attack", "Standby", "Cancel"}));
  click_entry("Attack");
  ASSERT_EQ(var.state, PS_UNIT_ATTACKING);
  click(639, 4 * 32 + 16);
  EXPECT_EQ(var.state, PS_UNIT_ATTACKING);
  // Left of and above the map while the view glides: no unit, no building.
  rclick(300, 300);
  click_entry("Cancel Attack");
  worldmap.scrollx = 0;
  worldmap.offsetx = 20;
  worldmap.offsety = 20;
  click(5, 5);
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(unit(0, t).ready, 1);
}

// Measured with the game's font: the panels and menus of a turn show every
// text whole, and the damage shown over a target fits the frame drawn round it.
TEST_F(PlayHumanTurn, MenusAndPanelsShowEveryTextWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  paint(2, 2, SET_BUILDINGS, building(BLD_BASE, 0));
  paint(6, 4, SET_BUILDINGS, building(BLD_CITY, -1));
  const int t = make(0, UNIT_TANK, 4, 4);
  make(0, UNIT_INFANTRY, 6, 3);
  const int apc = make(0, UNIT_APC, 8, 8);
  unit(0, apc).load[0] = _loadslot{1, UNIT_MECH, 99, 0, 10.0f, 0, 0, 0, 0, 0.0f};
  make(1, UNIT_INFANTRY, 5, 4);
  make(1, UNIT_TANK, 11, 9);
  player[0].cash = 999;
  start_game();
  point(sx(3), sy(7));
  tick();
  layouttest::expect_whole("idle play with the status panel", 2);

  player[0].power = 50;
  rclick(300, 300);
  tick();
  layouttest::ink_of("Power");
  layouttest::expect_whole("the general menu", 6);
  click_entry("Options");
  ASSERT_EQ(var.state, PS_OPTIONS);
  tick();
  layouttest::expect_whole("the options screen in play", 10);
  click(60, 465);  // "Back"
  ASSERT_EQ(var.state, PS_GENERAL_MENU);
  click_entry("Save Game");
  ASSERT_EQ(var.state, PS_SAVE_GAME);
  tick();
  layouttest::expect_whole("the save dialog", 11);
  click_entry("Cancel");
  ASSERT_TRUE(run_until(PS_NOTHING_HAPPENING, 5));

  // An infantry beside an enemy on a city it may take: a long action menu.
  click_tile(6, 3);
  click_tile(6, 4);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  tick();
  layouttest::ink_of("Capture");
  layouttest::expect_whole("the action menu", 4);
  click_entry("Cancel");

  click_tile(4, 4);
  click_tile(4, 4);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  click_entry("Attack");
  ASSERT_EQ(var.state, PS_UNIT_ATTACKING);
  point(5 * 32 - 7, 4 * 32 + 4);
  tick();
  layouttest::expect_whole("a target under the pointer", 1);
  // The frame is a 1-pixel outline from (x - 1, y) to (x + width, y + 10).
  const drawthing* d = find_text("69%");
  ASSERT_NE(d, nullptr);
  const layouttest::rect within{d->x, d->y + 1, d->x + normal.Width("69%"), d->y + 9};
  EXPECT_TRUE(layouttest::ink_of("69%").inside(within)) << layouttest::ink_of("69%");
  rclick(300, 300);
  tick();
  layouttest::expect_whole("the panel that continues or cancels an attack", 2);
  click_entry("Cancel Attack");
  ASSERT_EQ(unit(0, t).ready, 1);

  click_tile(8, 8);
  click_tile(8, 8);
  ASSERT_TRUE(run_until(PS_ACTION_MENU));
  click_entry("Unload");
  ASSERT_EQ(var.state, PS_UNIT_UNLOADING);
  tick();
  layouttest::expect_whole("the unload menu", 3);
  click_entry("Cancel");

  ASSERT_TRUE(run_until(PS_NOTHING_HAPPENING, 5));
  click_tile(2, 2);
  ASSERT_EQ(var.state, PS_BUILD_MENU);
  tick();
  const drawthing* inf = find_text("Infantry");
  ASSERT_NE(inf, nullptr);
  point(inf->x, inf->y + 3);
  tick();
  layouttest::ink_of("Price: 1000");
  layouttest::expect_whole("the build menu describing a unit", 14);
  click_entry("Cancel");
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
}

}  // namespace
