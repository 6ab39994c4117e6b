#include <cstdlib>
#include <string>
#include <vector>

#include "core/beaches.h"
#include "opponent/ai.h"
#include "opponent/ai_action_transport.h"
#include "world_support.h"

namespace {

// Side 0 plans, side 1 is the enemy. Maps are drawn one character a tile:
// '.' plain, 'M' mountain, 's' sea, 'b' beach, 'T' teleporter,
// 'c' neutral city, 'e' enemy city, 'E' enemy base.
class AiTransport : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    player[0].playing = player[1].playing = 1;
    player[0].team = 0;
    player[1].team = 1;
    need_transport.clear();
    lander.clear();
    clear_plan();
  }
  void TearDown() override {
    need_transport.clear();
    lander.clear();
    beaches.clear();
    teleports.clear();
    World::TearDown();
  }
  static void clear_plan() {
    for (_action& a : action) a = _action{};
  }
  static void load(const std::vector<std::string>& rows) {
    worldmap.height = (int)rows.size();
    worldmap.length = (int)rows[0].size();
    for (int y = 0; y < worldmap.height; y++)
      for (int x = 0; x < worldmap.length; x++) {
        switch (rows[y][x]) {
          case 'M': paint(x, y, SET_LAND, 4); break;
          case 's': paint(x, y, SET_SEA, 0); break;
          case 'b': paint(x, y, SET_SHOAL, (x + y) % 25); break;
          case 'T': paint(x, y, SET_SPECIAL, 0); break;
          case 'c': paint(x, y, SET_BUILDINGS, 4); break;
          case 'e': paint(x, y, SET_BUILDINGS, 6); break;
          case 'E': paint(x, y, SET_BUILDINGS, 11); break;
          default: paint(x, y, SET_LAND, 3); break;
        }
      }
    get_connected_beaches();
    get_teleports();
  }
  static _unit* make(int p, int type, int x, int y) {
    const int slot = player[p].create_unit(type, x, y, p);
    return slot < 0 ? nullptr : &player[p].units[slot];
  }
  static void carry(_unit* t, int slot, int type) {
    t->load[slot].loaded = 1;
    t->load[slot].type = (short)type;
    t->load[slot].gas = 99;
    t->load[slot].ammo = 9;
    t->load[slot].health = 10.0f;
  }
  static void pathmap(_unit* u) { worldmap.create_pathmap(u->color, u->movetype, u->tilex, u->tiley); }
  static void expect_action(int i, int type, int x, int y, const char* what = "") {
    EXPECT_EQ(action[i].type, type) << what << " action " << i;
    EXPECT_EQ(action[i].x, x) << what << " action " << i;
    EXPECT_EQ(action[i].y, y) << what << " action " << i;
  }
  static void expect_goal(int x, int y) {
    EXPECT_EQ(action[0].goalx, x);
    EXPECT_EQ(action[0].goaly, y);
  }
};

const std::vector<std::string> plain10 = {
    "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........",
};

TEST_F(AiTransport, SoldierBoardsAWaitingApc) {
  load(plain10);
  _unit* full = make(0, UNIT_APC, 1, 2);  // carrying already: not a ride
  carry(full, 0, UNIT_MECH);
  make(1, UNIT_APC, 2, 3);                 // the enemy's
  make(0, UNIT_APC, 4, 2);
  _unit* inf = make(0, UNIT_INFANTRY, 2, 2);
  pathmap(inf);
  check_convenient_APC(inf);
  expect_action(0, ACTION_MOVE, 4, 2);
  expect_goal(4, 2);
  expect_action(1, ACTION_LOAD, 4, 2);
  expect_action(2, ACTION_NONE, -1, -1);

  // An APC four tiles away is beyond the soldier's 3 points.
  SetUp();
  load(plain10);
  make(0, UNIT_APC, 6, 2);
  inf = make(0, UNIT_INFANTRY, 2, 2);
  pathmap(inf);
  check_convenient_APC(inf);
  expect_action(0, ACTION_NONE, -1, -1);
}

TEST_F(AiTransport, ApcReplacesALongWalkOnlyWhenItCanDriveThere) {
  struct row {
    const char* what;
    std::vector<std::string> map;
    bool replaced;
  };
  const row rows[] = {
      {"open plain", {"...............", "...............", "...............", "..............."}, true},
      {"a wall of mountains the APC cannot cross",
       {"..........M....", "..........M....", "..........M....", "..........M...."}, false},
  };
  for (const row& r : rows) {
    SetUp();
    load(r.map);
    make(0, UNIT_APC, 4, 2);
    _unit* inf = make(0, UNIT_INFANTRY, 2, 2);
    pathmap(inf);
    // The soldier's own plan walks toward (14, 2), 12 steps away.
    action[0] = _action{ACTION_MOVE, 5, 2, 14, 2};
    check_convenient_APC(inf);
    if (r.replaced) {
      expect_action(0, ACTION_MOVE, 4, 2, r.what);
      expect_action(1, ACTION_LOAD, 4, 2, r.what);
    } else {
      expect_action(0, ACTION_MOVE, 5, 2, r.what);
      expect_goal(14, 2);
      expect_action(1, ACTION_NONE, -1, -1, r.what);
    }
    // The soldier's own path map is back in place afterwards.
    EXPECT_EQ(worldmap.tiles[5][2].get_step(), 3) << r.what;
  }
}

TEST_F(AiTransport, ApcSuppliesAndDrops) {
  // An empty APC short of fuel is the neediest unit itself.
  load(plain10);
  _unit* apc = make(0, UNIT_APC, 5, 5);
  apc->gas = 20;
  pathmap(apc);
  check_APC_options(apc);
  expect_action(0, ACTION_SUPPLY, 5, 5, "needy APC");
  expect_action(1, ACTION_SUPPLY, 5, 5, "needy APC");

  // With nothing to do it still ends its plan with a supply.
  SetUp();
  load(plain10);
  apc = make(0, UNIT_APC, 5, 5);
  make(0, UNIT_TANK, 1, 1);
  pathmap(apc);
  check_APC_options(apc);
  expect_action(0, ACTION_NONE, -1, -1, "idle APC");
  expect_action(1, ACTION_SUPPLY, 5, 5, "idle APC");

  // A needy tank across the map: drive toward it.
  SetUp();
  load(plain10);
  apc = make(0, UNIT_APC, 0, 0);
  _unit* tank = make(0, UNIT_TANK, 3, 0);
  tank->ammo = 2;
  pathmap(apc);
  check_APC_options(apc);
  expect_action(0, ACTION_MOVE, 2, 0, "needy tank");
  expect_goal(3, 0);
  expect_action(1, ACTION_SUPPLY, 2, 0, "needy tank");
}

TEST_F(AiTransport, CarryingApcWithNowhereToGoDropsOnTheFirstFreeNeighbour) {
  load({"..........", "....s.....", "...s.s....", "..........", ".........."});
  paint(4, 1, SET_LAND, 3);  // up is the only land neighbour of (4, 2)
  _unit* apc = make(0, UNIT_APC, 4, 2);
  carry(apc, 0, UNIT_INFANTRY);
  make(0, UNIT_TANK, 4, 3);  // down is taken
  pathmap(apc);
  check_APC_options(apc);
  expect_action(0, ACTION_UNLOAD1, 4, 1);
  expect_action(1, ACTION_SUPPLY, 4, 2);
}

TEST_F(AiTransport, CarryingApcHeadsForAnEnemyBuildingAndPutsItsSoldierOnIt) {
  load(plain10);
  paint(6, 5, SET_BUILDINGS, 11);
  _unit* apc = make(0, UNIT_APC, 2, 5);
  carry(apc, 0, UNIT_INFANTRY);
  pathmap(apc);
  check_APC_options(apc);
  expect_action(0, ACTION_MOVE, 5, 5);
  expect_goal(6, 5);
  expect_action(1, ACTION_UNLOAD1, 6, 5);
  expect_action(2, ACTION_NONE, -1, -1);
}

TEST_F(AiTransport, CopterLiftsASoldierAndDropsItOnTheBuilding) {
  load(plain10);
  paint(8, 2, SET_BUILDINGS, 6);
  paint(0, 9, SET_BUILDINGS, 4);  // a neutral city further away
  _unit* cop = make(0, UNIT_T_COPTER, 2, 2);
  carry(cop, 0, UNIT_INFANTRY);
  pathmap(cop);
  check_tcopter_options(cop);
  expect_action(0, ACTION_MOVE, 7, 2);
  expect_goal(8, 2);
  expect_action(1, ACTION_UNLOAD1, 8, 2);

  // Empty, it flies to the side of a soldier that found nothing to do.
  SetUp();
  load(plain10);
  cop = make(0, UNIT_T_COPTER, 0, 0);
  _unit* tank = make(0, UNIT_TANK, 2, 2);
  _unit* inf = make(0, UNIT_INFANTRY, 9, 5);
  need_transport = {tank, inf};
  pathmap(cop);
  check_tcopter_options(cop);
  // Of (8, 5), (9, 4), (9, 6) the left one has the smallest step, 13.
  EXPECT_EQ(action[0].type, ACTION_MOVE);
  expect_goal(8, 5);
  EXPECT_EQ(tile_distance(0, 0, action[0].x, action[0].y), 6);
  EXPECT_EQ(tile_distance(8, 5, action[0].x, action[0].y), 7);
  expect_action(1, ACTION_NONE, -1, -1);

  // The soldier then boards the copter standing next to it.
  SetUp();
  load(plain10);
  cop = make(0, UNIT_T_COPTER, 8, 5);
  inf = make(0, UNIT_INFANTRY, 9, 5);
  pathmap(inf);
  check_available_copter(inf);
  expect_action(0, ACTION_MOVE, 8, 5);
  expect_action(1, ACTION_LOAD, 8, 5);
}

// Two islands: the own one on the left, the enemy's city on the right.
const std::vector<std::string> islands = {
    "...bssssssb....",
    "...bssssssb....",
    "...bssssssb....",
    "...bssssssb..e.",
    "...bssssssb....",
};

TEST_F(AiTransport, LanderFetchesASoldierFromTheBeach) {
  load(islands);
  _unit* boat = make(0, UNIT_LANDER, 6, 3);
  _unit* inf = make(0, UNIT_INFANTRY, 1, 3);
  need_transport = {inf};
  pathmap(boat);
  check_lander_options(boat);
  expect_action(0, ACTION_MOVE, 3, 3);
  expect_goal(3, 3);
  expect_action(1, ACTION_NONE, -1, -1);

  // Once it waits on the beach, the soldier walks aboard.
  SetUp();
  load(islands);
  boat = make(0, UNIT_LANDER, 3, 3);
  inf = make(0, UNIT_INFANTRY, 1, 3);
  lander = {boat};
  pathmap(inf);
  check_available_lander(inf);
  expect_action(0, ACTION_MOVE, 3, 3);
  expect_goal(3, 3);
  expect_action(1, ACTION_LOAD, 3, 3);
}

TEST_F(AiTransport, FullLanderCrossesAndUnloadsBothOnDifferentTiles) {
  load(islands);
  _unit* boat = make(0, UNIT_LANDER, 6, 3);
  carry(boat, 0, UNIT_INFANTRY);
  carry(boat, 1, UNIT_TANK);
  pathmap(boat);
  check_lander_options(boat);
  expect_action(0, ACTION_MOVE, 10, 3);
  expect_goal(10, 3);
  // Left of (10, 3) is sea; the soldier goes right, the Tank up the beach.
  expect_action(1, ACTION_UNLOAD1, 11, 3);
  expect_action(2, ACTION_UNLOAD2, 10, 2);
}

TEST_F(AiTransport, LanderWithOneUnitDropsItOnlyWhereItCanReachAnEnemyBuilding) {
  struct row {
    const char* what;
    int x;
    bool dropped;
  };
  const row rows[] = {{"enemy shore", 10, true}, {"own shore", 3, false}};
  for (const row& r : rows) {
    SetUp();
    load(islands);
    _unit* boat = make(0, UNIT_LANDER, r.x, 3);
    carry(boat, 0, UNIT_MECH);
    pathmap(boat);
    check_lander_options(boat);
    // Set down where it stands, so the unload is the plan's first step.
    if (r.dropped)
      expect_action(0, ACTION_UNLOAD1, 11, 3, r.what);
    else
      expect_action(0, ACTION_NONE, -1, -1, r.what);
    expect_action(1, ACTION_NONE, -1, -1, r.what);
  }

  // Out on the open sea beside the enemy's beach nothing comes down where it
  // floats, as a human's Lander cannot unload there: it lands on the beach.
  SetUp();
  load(islands);
  _unit* boat = make(0, UNIT_LANDER, 9, 3);
  carry(boat, 0, UNIT_MECH);
  pathmap(boat);
  check_lander_options(boat);
  expect_action(0, ACTION_MOVE, 10, 3, "open sea");
  expect_goal(10, 3);
  expect_action(1, ACTION_UNLOAD1, 11, 3, "open sea");
}

// The enemy's city on a coast, the copter coming over the sea: the tile
// beside the city nearest to it is open sea (4, 2), from where a soldier
// cannot come down.
const std::vector<std::string> coast = {
    "..sss.....", "..sss.....", "..ssse....", "..sss.....", "..sss.....",
};

TEST_F(AiTransport, CarryingCopterSetsItsSoldierDownFromLandNeverFromTheSea) {
  // From (1, 2), alone or with every tile beside the city on land taken.
  const auto plan = [this](int x, bool crowded) {
    SetUp();
    load(coast);
    _unit* cop = make(0, UNIT_T_COPTER, x, 2);
    carry(cop, 0, UNIT_INFANTRY);
    if (crowded)
      for (const _loc& l : {_loc(5, 1), _loc(5, 3), _loc(6, 2)}) make(0, UNIT_TANK, l.x, l.y);
    pathmap(cop);
    check_tcopter_options(cop);
  };
  plan(1, false);
  expect_action(0, ACTION_MOVE, 5, 1);
  expect_goal(5, 2);
  expect_action(1, ACTION_UNLOAD1, 5, 2);

  // Crowded out, it closes in over the sea and keeps its soldier aboard.
  plan(1, true);
  expect_action(0, ACTION_MOVE, 4, 2);
  expect_action(1, ACTION_NONE, -1, -1);

  // Already hovering there, it still does not drop it.
  plan(4, true);
  for (int i = 0; i < 3; i++) EXPECT_NE(action[i].type, ACTION_UNLOAD1) << "action " << i;
}

TEST_F(AiTransport, TeleportShortcutForALongMove) {
  struct row {
    const char* what;
    int gx, gy;          // the goal of the soldier's move
    bool second_teleporter;
    bool shortcut;
  };
  // Soldier at (1, 5), teleporters at (2, 5) and (6, 3).
  const row rows[] = {
      {"goal 4 steps away: 3 points reach n = 3", 5, 5, true, false},
      {"goal 5 steps away, exit 2 from it", 6, 5, true, true},
      {"a single teleporter", 6, 5, false, false},
  };
  for (const row& r : rows) {
    SetUp();
    load(plain10);
    paint(2, 5, SET_SPECIAL, 0);
    if (r.second_teleporter) paint(6, 3, SET_SPECIAL, 0);
    get_teleports();
    _unit* inf = make(0, UNIT_INFANTRY, 1, 5);
    pathmap(inf);
    action[0] = _action{ACTION_MOVE, 4, 5, r.gx, r.gy};
    action[1] = _action{ACTION_CAPTURE, 4, 5, -1, -1};
    check_teleports(inf);
    if (r.shortcut) {
      expect_action(0, ACTION_MOVE, 2, 5, r.what);
      expect_goal(r.gx, r.gy);
      expect_action(1, ACTION_TELEPORT, 6, 3, r.what);
    } else {
      expect_action(0, ACTION_MOVE, 4, 5, r.what);
      expect_action(1, ACTION_CAPTURE, 4, 5, r.what);
    }
    EXPECT_EQ(worldmap.tiles[4][5].get_step(), 3) << r.what;
  }
}

TEST_F(AiTransport, TeleportOffAnIslandWithNothingToDo) {
  const std::vector<std::string> map = {
      "...Tss....",
      "....ss..T.",
      "....ss...e",
      "....ss....",
  };
  struct row {
    const char* what;
    int x, y;
    int mx, my;  // expected move
    bool teleport;
  };
  const row rows[] = {{"next to the teleporter", 2, 0, 3, 0, true},
                      {"too far to reach it this turn", 0, 3, -1, -1, false}};
  for (const row& r : rows) {
    SetUp();
    load(map);
    _unit* inf = make(0, UNIT_INFANTRY, r.x, r.y);
    pathmap(inf);
    srand(7);
    check_teleports(inf);
    EXPECT_EQ(action[0].type, ACTION_MOVE) << r.what;
    expect_goal(3, 0);
    if (r.teleport) {
      expect_action(0, ACTION_MOVE, r.mx, r.my, r.what);
      expect_action(1, ACTION_TELEPORT, 8, 1, r.what);
    } else {
      EXPECT_EQ(tile_distance(r.x, r.y, action[0].x, action[0].y), 3) << r.what;
      expect_action(1, ACTION_NONE, -1, -1, r.what);
    }
  }
}

// One unit's turn as the driver runs it, without the pauses: its path map,
// its plan, then each action with any walk played out to the end.
void play_unit(_unit* u) {
  if (u->exists != 1) return;
  worldmap.create_pathmap(u->color, u->movetype, u->tilex, u->tiley);
  targets.clear();
  const std::vector<_action> plan = ponder_action(u);
  for (const _action& a : plan) {
    act(u, a);
    for (int guard = 0; guard < 2000 && ai_unit_animating; guard++) ai_teleport(u, _loc(a.x, a.y));
    for (int guard = 0; guard < 2000 && (u->is_moving() || !u->moves.empty()); guard++) u->do_movement();
    if (u->exists != 1) return;
  }
}

// A Lander with one unit aboard waits on its own shore for a second one, so
// the ferry is tried with two soldiers.
void play_turn() {
  need_transport.clear();
  lander.clear();
  for (_unit& u : player[0].units)
    if (u.exists == 1 && u.type == UNIT_LANDER) lander.push_back(&u);
  player[0].ready_units();
  // Move order: soldiers before transports.
  for (int pass = 0; pass < 2; pass++)
    for (_unit& u : player[0].units)
      if (u.exists == 1 && u.ready == 1 && (u.type == UNIT_LANDER) == (pass == 1)) {
        play_unit(&u);
        u.ready = 0;
      }
}

TEST_F(AiTransport, FerryCarriesTwoSoldiersToTheEnemyShoreWhereTheyCapture) {
  load(islands);
  make(0, UNIT_INFANTRY, 1, 3);
  make(0, UNIT_MECH, 0, 3);
  make(0, UNIT_LANDER, 6, 3);
  // Turn 1 the Lander comes to the beach at (3, 3) and the Infantry boards
  // on turn 2; the Mech (2 points) needs turns 2 and 3. Turn 3 the Lander
  // sails 6 of the 7 tiles, turn 4 it lands at (10, 3) and drops both.
  for (int turn = 1; turn <= 4; turn++) play_turn();
  int across = 0;
  for (const _unit& u : player[0].units)
    if (u.exists == 1 && (u.type == UNIT_INFANTRY || u.type == UNIT_MECH) && u.tilex >= 10) across++;
  EXPECT_EQ(across, 2);
  // Turn 5 the Infantry walks onto the enemy city and starts its capture.
  play_turn();
  const int code = any_unit_here(13, 3);
  ASSERT_GE(code, 0);
  EXPECT_EQ(code / 100, 0);
  EXPECT_EQ(player[0].units[code % 100].type, UNIT_INFANTRY);
  EXPECT_EQ(player[0].units[code % 100].capturing, 10);
}

TEST_F(AiTransport, SoldierTeleportsOffItsIslandAndCapturesBeyond) {
  load({"...Tss....", "....ss..T.", "....ss...e", "....ss...."});
  _unit* inf = make(0, UNIT_INFANTRY, 1, 0);
  play_turn();
  // Walked 2 tiles onto the teleporter at (3, 0) and came out at (8, 1).
  EXPECT_EQ(inf->exists, 1);
  EXPECT_EQ(inf->tilex, 8);
  EXPECT_EQ(inf->tiley, 1);
  EXPECT_EQ(any_unit_here(3, 0), -1);
  EXPECT_EQ(any_unit_here(8, 1), inf->code());
  EXPECT_FALSE(ai_unit_animating);
  play_turn();
  EXPECT_EQ(any_unit_here(9, 2), inf->code());
  EXPECT_EQ(inf->capturing, 10);
}

TEST_F(AiTransport, LanderBeachSearchGoesRingByRingInRowOrder) {
  load(plain10);
  for (int x = 0; x < 10; x++)
    for (int y = 0; y < 10; y++) worldmap.tiles[x][y].set_step(5);
  _unit* w = make(0, UNIT_TANK, 5, 5);
  EXPECT_EQ(closest_beach_for_lander(0, 5, 5, w), _loc());
  paint(3, 5, SET_SHOAL, 2);  // ring 2, row 5
  paint(6, 4, SET_SHOAL, 2);  // ring 2, row 4, right
  paint(4, 4, SET_SHOAL, 2);  // ring 2, row 4, left
  paint(5, 2, SET_SHOAL, 2);  // ring 3, row 2
  EXPECT_EQ(closest_beach_for_lander(0, 5, 5, w), _loc(4, 4));
  worldmap.tiles[4][4].set_step(999);  // the Lander cannot get there
  EXPECT_EQ(closest_beach_for_lander(0, 5, 5, w), _loc(6, 4));
  worldmap.tiles[6][4].set_step(999);
  worldmap.tiles[3][5].set_step(998);
  EXPECT_EQ(closest_beach_for_lander(0, 5, 5, w), _loc(3, 5));
  worldmap.tiles[3][5].set_step(999);
  EXPECT_EQ(closest_beach_for_lander(0, 5, 5, w), _loc(5, 2));
  // A soldier in the corner: the rings are clipped to the map.
  paint(0, 1, SET_SHOAL, 2);
  EXPECT_EQ(closest_beach_for_lander(0, 0, 0, w), _loc(0, 1));
}

TEST_F(AiTransport, NearestEnemyBuildingSkipsOnesAlreadyBeingTaken) {
  load(plain10);
  paint(4, 2, SET_BUILDINGS, 6);   // enemy city, 2 away
  paint(2, 6, SET_BUILDINGS, 4);   // neutral city, 4 away
  paint(9, 9, SET_BUILDINGS, 11);  // enemy base, 14 away
  paint(2, 3, SET_BUILDINGS, 5);   // own city, 1 away
  EXPECT_EQ(nearest_enemy_building(0, 2, 2), _loc(4, 2));
  _unit* taker = make(0, UNIT_INFANTRY, 4, 2);
  EXPECT_EQ(nearest_enemy_building(0, 2, 2), _loc(4, 2));  // standing there is not taking it
  taker->capturing = 10;
  EXPECT_EQ(nearest_enemy_building(0, 2, 2), _loc(2, 6));
  // The unit asking is not excluded by its own capture.
  EXPECT_EQ(nearest_enemy_building(0, 4, 2), _loc(4, 2));
  // An ally's buildings are not enemy buildings.
  player[1].team = 0;
  EXPECT_EQ(nearest_enemy_building(0, 9, 8), _loc(2, 6));
}

TEST_F(AiTransport, NeighbourQuestions) {
  load(plain10);
  _unit* a = make(0, UNIT_TANK, 5, 5);
  make(1, UNIT_TANK, 3, 5);
  EXPECT_FALSE(next_to_needy_friendly(0, 4, 5));  // only the enemy's is low
  player[1].units[0].gas = 1;
  EXPECT_FALSE(next_to_needy_friendly(0, 4, 5));
  a->gas = 24;
  EXPECT_TRUE(next_to_needy_friendly(0, 4, 5));
  EXPECT_FALSE(next_to_needy_friendly(0, 5, 5));  // a unit is not its own neighbour
  // Off the map's edge nothing is looked at.
  EXPECT_FALSE(next_to_needy_friendly(0, 0, 0));

  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  EXPECT_TRUE(reachable_within_one_tile(_loc(9, 9)));
  paint(8, 8, SET_SEA, 0);
  worldmap.create_limited_pathmap(0, MT_FOOT, 0, 0, 4);
  EXPECT_FALSE(reachable_within_one_tile(_loc(9, 9)));
  EXPECT_TRUE(reachable_within_one_tile(_loc(2, 3)));
  EXPECT_FALSE(reachable_within_one_tile(_loc(-5, -5)));
}

}  // namespace
