// The computer turn driver tick by tick, and the carrying out of each kind of
// planned step, on small maps built in code.
#include <allegro.h>
#include <gtest/gtest.h>

#include "core/beaches.h"
#include "core/moveselect.h"
#include "core/rules.h"
#include "opponent/ai.h"
#include "opponent/ai_types.h"
#include "world_support.h"

namespace {

class AiDriver : public worldtest::World {
 protected:
  _character officer[4];

  void SetUp() override {
    World::SetUp();
    global.sound = false;
    global.battleanimation = 0;
    global.aiscrolldivider = 1;
    worldmap.length = 12;
    worldmap.height = 10;
    for (int x = 0; x < 12; x++)
      for (int y = 0; y < 10; y++) worldmap.tiles[x][y].change_type(SET_LAND, 3);
    for (int p = 0; p < 4; p++) {
      int none[6] = {0, 0, 0, 0, 0, 0};
      officer[p].create("Officer", "Plain", CAT_NONE, CAT_NONE, none, "None", nullptr);
      officer[p].powneeded = 50;
      currentcharacter[p] = &officer[p];
      player[p].team = p;
      player[p].controller = CTRL_COMPUTER;
    }
    player[0].playing = player[1].playing = 1;
    theai = defaultai;
    pturn = 0;
    var.state = PS_AI;
    do_ai(0, true);
    in_battle = 0;
    atk = def = -1;
    // The driver's lists of units from a turn before point into a world
    // that is gone (any test that ran a computer turn leaves them filled).
    clear_unit_lists();
  }
  void TearDown() override {
    for (int p = 0; p < 4; p++) currentcharacter[p] = nullptr;
    clear_unit_lists();
    World::TearDown();
  }
  static void clear_unit_lists() {
    need_transport.clear();
    lander.clear();
    base.clear();
  }
  // Calls the driver for side p until it ends the turn; the number of calls.
  int calls_to_turnover(int p, int limit = 5000) {
    for (int n = 1; n <= limit; n++)
      if (do_ai(p) == AIRET_TURNOVER) return n;
    return -1;
  }
  _unit& add(int p, int type, int x, int y) {
    const int i = player[p].create_unit(type, x, y, p);
    EXPECT_GE(i, 0);
    player[p].units[i].ready = 1;
    return player[p].units[i];
  }
};

TEST_F(AiDriver, SideWithoutUnitsEndsOnItsHundredthCall) {
  EXPECT_EQ(calls_to_turnover(0), 100);
  // The next call starts a new turn that again takes 100.
  EXPECT_EQ(calls_to_turnover(0), 100);
}

TEST_F(AiDriver, ResetInTheMiddleOfATurnStartsAfresh) {
  for (int n = 0; n < 40; n++) ASSERT_EQ(do_ai(0), AIRET_CONTINUE);
  EXPECT_EQ(do_ai(0, true), AIRET_TURNOVER);
  EXPECT_EQ(calls_to_turnover(0), 100);
}

TEST_F(AiDriver, NextSideAfterOneOutInItsOwnTurnStartsItsOwnTurn) {
  for (int n = 0; n < 40; n++) ASSERT_EQ(do_ai(0), AIRET_CONTINUE);
  // Side 0 is put out here; side 1, also computer-controlled, moves next.
  player[1].power = officer[1].powneeded;
  EXPECT_EQ(do_ai(1), AIRET_POWER);
  EXPECT_EQ(calls_to_turnover(1), 99);
}

TEST_F(AiDriver, PowerFiresOnlyWhenTheMeterEqualsItsCost) {
  struct row {
    int needed, meter;
    bool fires;
  };
  const row rows[] = {{50, 50, true}, {50, 49, false}, {50, 51, false}, {0, 0, true}};
  for (const row& r : rows) {
    SCOPED_TRACE("cost " + std::to_string(r.needed) + ", meter " + std::to_string(r.meter));
    do_ai(0, true);
    officer[0].powneeded = r.needed;
    player[0].power = r.meter;
    player[0].powered = 0;
    EXPECT_EQ(do_ai(0), r.fires ? AIRET_POWER : AIRET_CONTINUE);
    EXPECT_EQ(player[0].powered, r.fires ? 1 : 0);
    EXPECT_EQ(player[0].power, r.fires ? 0 : r.meter);
    // Only the first call of the turn reports the power.
    for (int n = 0; n < 20; n++) ASSERT_EQ(do_ai(0), AIRET_CONTINUE);
  }
  // A power that costs nothing fires at the start of every turn.
  do_ai(0, true);
  officer[0].powneeded = 0;
  player[0].power = 0;
  EXPECT_EQ(do_ai(0), AIRET_POWER);
  calls_to_turnover(0);
  player[0].power = 0;
  EXPECT_EQ(do_ai(0), AIRET_POWER);
}

TEST_F(AiDriver, TurnStartListsLandersBasesAndHeadquarters) {
  worldmap.tiles[2][2].change_type(SET_BUILDINGS, 0);       // headquarters of player 0
  worldmap.tiles[5][1].change_type(SET_BUILDINGS, 4 + 5 + 1);   // base of player 0
  worldmap.tiles[1][4].change_type(SET_BUILDINGS, 4 + 10 + 1);  // airport of player 0
  worldmap.tiles[7][7].change_type(SET_BUILDINGS, 4 + 5 + 2);   // base of player 1
  worldmap.tiles[3][3].change_type(SET_BUILDINGS, 4 + 0 + 1);   // a city: builds nothing
  for (int x = 8; x < 12; x++)
    for (int y = 0; y < 3; y++) worldmap.tiles[x][y].change_type(SET_SEA, 0);
  add(0, UNIT_LANDER, 9, 1);
  add(0, UNIT_TANK, 4, 4);
  add(1, UNIT_LANDER, 10, 1);
  do_ai(0);
  ASSERT_EQ(lander.size(), 1u);
  EXPECT_EQ(lander[0]->type, UNIT_LANDER);
  EXPECT_EQ(lander[0]->color, 0);
  // Row by row from the top: (5, 1) before (1, 4).
  ASSERT_EQ(base.size(), 2u);
  EXPECT_EQ(base[0], _loc(5, 1));
  EXPECT_EQ(base[1], _loc(1, 4));
  EXPECT_EQ(capital, _loc(2, 2));
  EXPECT_TRUE(need_transport.empty());

  // A side without a headquarters keeps the last one seen.
  do_ai(0, true);
  worldmap.tiles[2][2].change_type(SET_LAND, 3);
  do_ai(0);
  EXPECT_EQ(capital, _loc(2, 2));
}

// One unit with nothing to do on an empty plain, the view already in place:
// 15 ticks of pause, 16 of waiting, the camera tick that arrives returns
// busy, then the path map, the plan and 25 ticks of highlight; three steps of
// a plan of nothing, one tick each, and the tick that takes the unit off.
TEST_F(AiDriver, TicksOfOneUnitThroughItsStages) {
  _unit& u = add(0, UNIT_TANK, 4, 4);
  action[0].type = ACTION_MERGE;  // a value no plan on this map can leave
  for (int n = 1; n <= 31; n++) ASSERT_EQ(do_ai(0), AIRET_CONTINUE) << "call " << n;
  EXPECT_EQ(do_ai(0), AIRET_BUSY);  // call 32: the view is there
  EXPECT_EQ(action[0].type, ACTION_MERGE) << "planned in the camera tick";
  EXPECT_EQ(do_ai(0), AIRET_CONTINUE);  // 33: path map
  EXPECT_EQ(worldmap.tiles[4][4].get_step(), 0);
  EXPECT_EQ(worldmap.tiles[5][4].get_step(), 1);
  EXPECT_EQ(action[0].type, ACTION_MERGE);
  drawqueue.clear();
  EXPECT_EQ(do_ai(0), AIRET_CONTINUE);  // 34: plan
  EXPECT_NE(action[0].type, ACTION_MERGE);
  // The outline of side 0's unit on tile (4, 4), the view at (0, 0).
  int outlines = 0;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECT && d.x == 129 && d.y == 129 && d.w == 30 && d.h == 30 && d.color == makecol(255, 128, 0) &&
        d.alpha == 1.0f)
      outlines++;
  EXPECT_EQ(outlines, 1);
  EXPECT_EQ(u.ready, 1);
  // 25 highlight, 3 steps, 1 finishing tick, 1 passing the slot.
  int n = 34;
  while (u.ready == 1 && n < 400) {
    do_ai(0);
    n++;
  }
  // A tank with no enemy, building or transport anywhere keeps still.
  EXPECT_EQ(u.tilex, 4);
  EXPECT_EQ(u.tiley, 4);
  EXPECT_EQ(n, 34 + 25 + 3 + 1);
  // Slots 0 (done) and 1-49 (empty) are passed one a tick, then 35 more.
  EXPECT_EQ(calls_to_turnover(0), 50 + 35);
}

TEST_F(AiDriver, BattleTicksReturnBusyUntilTheBattleEnds) {
  _unit& a = add(0, UNIT_TANK, 4, 4);
  _unit& d = add(1, UNIT_INFANTRY, 5, 4);
  for (int n = 0; n < 15; n++) do_ai(0);
  in_battle = 1;
  atk = a.code();
  def = d.code();
  const float before = d.health;
  int busy = 0;
  while (in_battle && busy < 50) {
    ASSERT_EQ(do_ai(0), AIRET_BUSY);
    busy++;
  }
  // With the battle animation off the battle is over within a few ticks.
  EXPECT_LE(busy, 3);
  EXPECT_EQ(in_battle, 0);
  EXPECT_LT(d.health, before);
  // A battle whose unit codes name nothing ends at once.
  in_battle = 1;
  atk = 7777;
  EXPECT_EQ(do_ai(0), AIRET_BUSY);
  EXPECT_EQ(in_battle, 0);
}

TEST_F(AiDriver, PendingExplosionInterruptsTheTurn) {
  for (int n = 0; n < 15; n++) do_ai(0);
  init_explode(3, 3);
  EXPECT_EQ(do_ai(0), AIRET_EXPLODE);
  EXPECT_EQ(do_ai(0), AIRET_EXPLODE);
  boom.clear();
  EXPECT_EQ(do_ai(0), AIRET_CONTINUE);
}

class AiAct : public AiDriver {};

TEST_F(AiAct, MoveWalksThePathOfThePathMap) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  worldmap.create_pathmap(0, u.movetype, 2, 2);
  act(&u, _action{ACTION_MOVE, 5, 3, 5, 3});
  EXPECT_TRUE(u.is_moving());
  EXPECT_EQ(u.moves.size(), 4u);
  for (int n = 0; n < 200 && u.is_moving(); n++) u.do_movement();
  EXPECT_EQ(u.tilex, 5);
  EXPECT_EQ(u.tiley, 3);
  EXPECT_EQ(any_unit_here(5, 3), u.code());
  EXPECT_EQ(any_unit_here(2, 2), -1);
  EXPECT_EQ(u.gas, 70 - 4);
}

TEST_F(AiAct, MoveToItsOwnTileOrToNowhereLeavesTheUnit) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  worldmap.create_pathmap(0, u.movetype, 2, 2);
  act(&u, _action{ACTION_MOVE, 2, 2, 2, 2});
  EXPECT_FALSE(u.is_moving());
  EXPECT_TRUE(u.moves.empty());
  act(&u, _action{ACTION_MOVE, -1, -1, -1, -1});
  EXPECT_FALSE(u.is_moving());
  EXPECT_EQ(worldtest::log_count("Error: A Tank unit at (2, 2) tried to move to point (-1, -1)"), 1);
  EXPECT_EQ(any_unit_here(2, 2), u.code());
}

TEST_F(AiAct, AttackNamesBothUnitsOnlyWhenATargetStandsThere) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  _unit& t = add(1, UNIT_INFANTRY, 3, 2);
  act(&u, _action{ACTION_ATTACK, 4, 4, -1, -1});
  EXPECT_EQ(in_battle, 0);
  act(&u, _action{ACTION_ATTACK, 3, 2, -1, -1});
  EXPECT_EQ(in_battle, 1);
  EXPECT_EQ(atk, u.code());
  EXPECT_EQ(def, t.code());
}

TEST_F(AiAct, CaptureTakesOneStep) {
  worldmap.tiles[3][3].change_type(SET_BUILDINGS, 4);  // neutral city
  _unit& u = add(0, UNIT_INFANTRY, 3, 3);
  act(&u, _action{ACTION_CAPTURE, 3, 3, 3, 3});
  // A full-health soldier takes 10 of the 20 points.
  EXPECT_EQ(u.capturing, 10);
  act(&u, _action{ACTION_CAPTURE, 3, 3, 3, 3});
  EXPECT_TRUE(worldmap.tiles[3][3].owned_by(0));
}

TEST_F(AiAct, LoadBoardsTheTransportOnTheTile) {
  _unit& apc = add(0, UNIT_APC, 4, 4);
  _unit& s = add(0, UNIT_INFANTRY, 4, 4);  // as after walking onto the APC
  s.gas = 33;
  act(&s, _action{ACTION_LOAD, 4, 4, -1, -1});
  EXPECT_EQ(s.exists, 0);
  EXPECT_EQ(apc.load[0].loaded, 1);
  EXPECT_EQ(apc.load[0].type, UNIT_INFANTRY);
  EXPECT_EQ(apc.load[0].gas, 33);
  EXPECT_EQ(any_unit_here(4, 4), apc.code());

  // Nobody to board: the unit stays in play.
  _unit& alone = add(0, UNIT_MECH, 7, 7);
  act(&alone, _action{ACTION_LOAD, 7, 7, -1, -1});
  EXPECT_EQ(alone.exists, 1);
  EXPECT_EQ(any_unit_here(7, 7), alone.code());

  // A full APC refuses the second soldier, who stays in play.
  _unit& second = add(0, UNIT_INFANTRY, 4, 4);
  act(&second, _action{ACTION_LOAD, 4, 4, -1, -1});
  EXPECT_EQ(second.exists, 1);
}

TEST_F(AiAct, UnloadRecreatesTheCargoAndItsOwnCargo) {
  worldmap.tiles[6][5].change_type(SET_SHOAL, 0);
  _unit& l = add(0, UNIT_LANDER, 6, 5);
  _loadslot& s = l.load[1];
  s.loaded = 1;
  s.type = UNIT_APC;
  s.gas = 41;
  s.ammo = 0;
  s.health = 7.5f;
  s.subloaded = 1;
  s.subtype = UNIT_MECH;
  s.subgas = 12;
  s.subammo = 2;
  s.subhealth = 4.0f;
  act(&l, _action{ACTION_UNLOAD2, 5, 5, -1, -1});
  const int code = any_unit_here(5, 5);
  ASSERT_GE(code, 0);
  const _unit& n = player[0].units[code % 100];
  EXPECT_EQ(n.type, UNIT_APC);
  EXPECT_EQ(n.gas, 41);
  EXPECT_EQ(n.health, 7.5f);
  EXPECT_EQ(n.ready, 0);
  EXPECT_EQ(n.load[0].loaded, 1);
  EXPECT_EQ(n.load[0].type, UNIT_MECH);
  EXPECT_EQ(n.load[0].gas, 12);
  EXPECT_EQ(n.load[0].ammo, 2);
  EXPECT_EQ(n.load[0].health, 4.0f);
  EXPECT_EQ(l.load[1].loaded, 0);
  EXPECT_EQ(l.load[1].subloaded, 0);
}

TEST_F(AiAct, UnloadWithEveryUnitSlotInPlayKeepsTheCargoOnBoard) {
  _unit& apc = add(0, UNIT_APC, 0, 0);
  apc.load[0].loaded = 1;
  apc.load[0].type = UNIT_INFANTRY;
  apc.load[0].health = 10;
  for (int i = 1; i < 50; i++) add(0, UNIT_INFANTRY, i % 12, 2 + i / 12);
  ASSERT_EQ(player[0].units_in_play(), 50);
  act(&apc, _action{ACTION_UNLOAD1, 1, 0, -1, -1});
  EXPECT_EQ(apc.load[0].loaded, 1);
  EXPECT_EQ(any_unit_here(1, 0), -1);
  EXPECT_EQ(worldtest::log_lines_containing("no free unit slot"), 1);
}

TEST_F(AiAct, UnloadOntoATakenTileIsRefused) {
  _unit& apc = add(0, UNIT_APC, 3, 3);
  apc.load[0].loaded = 1;
  apc.load[0].type = UNIT_INFANTRY;
  apc.load[0].health = 10;
  _unit& other = add(1, UNIT_TANK, 4, 3);
  act(&apc, _action{ACTION_UNLOAD1, 4, 3, -1, -1});
  EXPECT_EQ(apc.load[0].loaded, 1);
  EXPECT_EQ(any_unit_here(4, 3), other.code());
  EXPECT_EQ(player[0].units_in_play(), 1);
}

TEST_F(AiAct, SupplyAndMergeActOnTheUnitsAround) {
  _unit& apc = add(0, UNIT_APC, 5, 5);
  _unit& t = add(0, UNIT_TANK, 5, 6);
  t.gas = 3;
  t.ammo = 1;
  act(&apc, _action{ACTION_SUPPLY, -1, -1, -1, -1});
  EXPECT_EQ(t.gas, 70);
  EXPECT_EQ(t.ammo, 9);

  _unit& a = add(0, UNIT_INFANTRY, 8, 8);
  _unit& b = add(0, UNIT_INFANTRY, 8, 8);
  a.health = 4;
  b.health = 3;
  act(&a, _action{ACTION_MERGE, -1, -1, -1, -1});
  EXPECT_EQ(a.health, 7.0f);
  EXPECT_EQ(b.exists, 0);
  EXPECT_EQ(any_unit_here(8, 8), a.code());
}

TEST_F(AiAct, KindsOutsideTheTableAndNoneDoNothing) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  const _unit before = u;
  const int kinds[] = {ACTION_NONE, -3, 10, 99};
  for (int kind : kinds) {
    act(&u, _action{kind, 3, 2, 3, 2});
    EXPECT_EQ(u.tilex, before.tilex);
    EXPECT_FALSE(u.is_moving());
    EXPECT_EQ(in_battle, 0);
    EXPECT_FALSE(ai_unit_animating);
  }
}

TEST_F(AiAct, TeleportVanishesAndComesBackAtTheDestination) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  act(&u, _action{ACTION_TELEPORT, 9, 8, 9, 8});
  ASSERT_TRUE(ai_unit_animating);
  // Both glides arrive at once on a map smaller than the view, so time
  // advances by one a call.
  int absent_from = -1, back_at = -1, moved_at = -1, over_at = -1;
  for (int t = 0; t < 80 && ai_unit_animating; t++) {
    ai_teleport(&u, _loc(ai_unit_animation.x, ai_unit_animation.y));
    if (u.exists == 0 && absent_from < 0) absent_from = t;
    if (u.exists == 1 && absent_from >= 0 && back_at < 0) back_at = t;
    if (u.tilex == 9 && moved_at < 0) moved_at = t;
    if (!ai_unit_animating) over_at = t;
  }
  EXPECT_EQ(absent_from, 9);
  EXPECT_EQ(moved_at, 26);
  EXPECT_EQ(back_at, 34);
  EXPECT_EQ(over_at, 51);
  EXPECT_EQ(any_unit_here(9, 8), u.code());
  EXPECT_EQ(any_unit_here(2, 2), -1);
}

TEST_F(AiAct, TeleportOntoATakenTileBringsTheUnitBack) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  _unit& other = add(1, UNIT_TANK, 9, 8);
  act(&u, _action{ACTION_TELEPORT, 9, 8, 9, 8});
  for (int t = 0; t < 80 && ai_unit_animating; t++) ai_teleport(&u, _loc(9, 8));
  EXPECT_FALSE(ai_unit_animating);
  EXPECT_EQ(u.exists, 1);
  EXPECT_EQ(any_unit_here(2, 2), u.code());
  EXPECT_EQ(any_unit_here(9, 8), other.code());
}

TEST_F(AiAct, ResetEndsATeleportUnderWay) {
  _unit& u = add(0, UNIT_TANK, 2, 2);
  act(&u, _action{ACTION_TELEPORT, 9, 8, 9, 8});
  for (int t = 0; t < 15; t++) ai_teleport(&u, _loc(9, 8));
  ASSERT_EQ(u.exists, 0);
  do_ai(0, true);
  EXPECT_FALSE(ai_unit_animating);
  // The next teleport starts from its beginning: the unit leaves at time 9.
  u.exists = 1;
  act(&u, _action{ACTION_TELEPORT, 9, 8, 9, 8});
  int absent_from = -1;
  for (int t = 0; t < 80 && ai_unit_animating; t++) {
    ai_teleport(&u, _loc(9, 8));
    if (u.exists == 0 && absent_from < 0) absent_from = t;
  }
  EXPECT_EQ(absent_from, 9);
}

class AiChain : public AiDriver {
 protected:
  // The plan of u as the driver makes it: its path map first, no targets left over.
  static std::vector<_action> plan_for(_unit& u) {
    worldmap.create_pathmap(u.color, u.movetype, u.tilex, u.tiley);
    targets.clear();
    return ponder_action(&u);
  }
};

TEST_F(AiChain, OnlyFuelledLandUnitsWithNothingToDoWaitForATransport) {
  _unit& idle = add(0, UNIT_TANK, 2, 2);
  _unit& dry = add(0, UNIT_TANK, 6, 6);
  _unit& apc = add(0, UNIT_APC, 9, 2);
  dry.gas = 0;
  // The APC may head for the tank without fuel to supply it; it never waits
  // for a transport itself.
  for (_unit* u : {&apc, &idle, &dry}) {
    worldmap.create_pathmap(0, u->movetype, u->tilex, u->tiley);
    targets.clear();
    const std::vector<_action> plan = ponder_action(u);
    ASSERT_EQ(plan.size(), 3u);
    if (u != &apc) {
      EXPECT_EQ(plan[0].type, ACTION_NONE) << unit_name(u->type);
    }
  }
  ASSERT_EQ(need_transport.size(), 1u);
  EXPECT_EQ(need_transport[0], &idle);
}

TEST_F(AiChain, CapturingSoldierKeepsCapturing) {
  worldmap.tiles[3][3].change_type(SET_BUILDINGS, 4);
  _unit& s = add(0, UNIT_INFANTRY, 3, 3);
  s.capturing = 10;
  add(1, UNIT_INFANTRY, 4, 3);  // an enemy right beside it
  const std::vector<_action> plan = plan_for(s);
  EXPECT_EQ(plan[0].type, ACTION_CAPTURE);
  EXPECT_EQ(plan[0].x, 3);
  EXPECT_EQ(plan[0].y, 3);
}

// A Lander on its own port at the coast with a Mech aboard; a neutral city
// inland for the Mech, and the one beach five rows down the coast.
TEST_F(AiChain, ALanderOnItsPortSetsItsCargoDownBesideIt) {
  for (int x = 0; x < 4; x++)
    for (int y = 0; y < 10; y++) worldmap.tiles[x][y].change_type(SET_SEA, 0);
  worldmap.tiles[4][3].change_type(SET_BUILDINGS, 4 + 15 + 1);  // side 0's port
  worldmap.tiles[4][8].change_type(SET_SHOAL, 0);
  worldmap.tiles[9][5].change_type(SET_BUILDINGS, 4);
  get_connected_beaches();
  _unit& boat = add(0, UNIT_LANDER, 4, 3);
  boat.load[0] = _loadslot{1, UNIT_MECH, 70, 3, 10.0f, 0, 0, 0, 0, 0.0f};
  add(1, UNIT_INFANTRY, 11, 9);
  const std::vector<_action> plan = plan_for(boat);
  // Where it stands, onto the land beside it; the plan is no longer empty,
  // so no move to the beach is added before it.
  EXPECT_EQ(plan[0].type, ACTION_UNLOAD1);
  EXPECT_EQ(plan[0].x, 5);
  EXPECT_EQ(plan[0].y, 3);
  EXPECT_EQ(plan[1].type, ACTION_NONE);
  beaches.clear();
}

TEST_F(AiAct, UnloadOnlyOntoAFreeTileBesideTheTransportThatTheCargoCanEnter) {
  struct row {
    const char* what;
    int type, x, y;
    bool dropped;
    int boat_set = SET_SHOAL;  // what the transport stands on
  };
  const row rows[] = {
      {"beside it", UNIT_TANK, 4, 4, true},
      {"two tiles off", UNIT_TANK, 6, 4, false},
      {"six tiles off", UNIT_TANK, 10, 4, false},
      {"its own tile", UNIT_TANK, 4, 3, false},
      {"a mountain for treads", UNIT_TANK, 5, 3, false},
      {"a mountain for boots", UNIT_MECH, 5, 3, true},
      {"open sea", UNIT_MECH, 3, 3, false},
      {"a teleporter", UNIT_MECH, 4, 2, false},
      {"from the open sea", UNIT_TANK, 4, 4, false, SET_SEA},
  };
  for (const row& r : rows) {
    SetUp();
    worldmap.tiles[5][3].change_type(SET_LAND, 4);  // a mountain
    worldmap.tiles[3][3].change_type(SET_SEA, 0);
    worldmap.tiles[4][2].change_type(SET_SPECIAL, 0);
    worldmap.tiles[4][3].change_type(r.boat_set, 0);
    _unit& boat = add(0, UNIT_LANDER, 4, 3);
    boat.load[0] = _loadslot{1, (short)r.type, 50, 3, 10.0f, 0, 0, 0, 0, 0.0f};
    act(&boat, _action{ACTION_UNLOAD1, r.x, r.y, -1, -1});
    const int code = worldmap.in_bounds(r.x, r.y) ? any_unit_here(r.x, r.y) : -1;
    if (r.dropped) {
      EXPECT_EQ(boat.load[0].loaded, 0) << r.what;
      ASSERT_GE(code, 0) << r.what;
      EXPECT_EQ(player[0].units[code % 100].type, r.type) << r.what;
    } else {
      EXPECT_EQ(boat.load[0].loaded, 1) << r.what;
      EXPECT_EQ(player[0].units_in_play(), 1) << r.what;
    }
  }
}

// Infantry at (0, 0) with 3 move points; an enemy soldier far along the top row.
TEST_F(AiChain, FootSoldierHeadsForABuildingBeforeAnEnemy) {
  _unit& s = add(0, UNIT_INFANTRY, 0, 0);
  add(1, UNIT_INFANTRY, 9, 0);
  struct row {
    bool city;
    int x, y;
  };
  // With a neutral city at (0, 9) the only shortest road runs down column 0;
  // without it the soldier walks along row 0 towards the enemy.
  const row rows[] = {{true, 0, 3}, {false, 3, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.city ? "city" : "no city");
    worldmap.tiles[0][9].change_type(r.city ? SET_BUILDINGS : SET_LAND, r.city ? 4 : 3);
    const std::vector<_action> plan = plan_for(s);
    EXPECT_EQ(plan[0].type, ACTION_MOVE);
    EXPECT_EQ(plan[0].x, r.x);
    EXPECT_EQ(plan[0].y, r.y);
  }
}

}  // namespace
