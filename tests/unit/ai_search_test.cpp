// The computer opponent's move budget, destination searches and terrain
// floods on small hand-built maps, and the game's flood held against the
// plain recursive one on random maps.
#include <gtest/gtest.h>

#include <random>

#include "planner_support.h"
#include "support/literal_flood.h"
#include "support/mixed_map.h"

using namespace plannertest;

class AiSearchMove : public Planner {
 protected:
  // Closes every tile but row 5 from column x0 to x1.
  static void corridor(int x0, int x1) {
    fill(0, 0, 19, 19, SET_SPECIAL, 1);
    fill(x0, 5, x1, 5, SET_LAND, PLAIN);
  }
};

TEST_F(AiSearchMove, FreeDestinationWithinReachIsReached) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  pathmap(tank);
  EXPECT_EQ(closest_move(0, tank->number, MT_TREADS, 5, 5, 8, 7, -1), _loc(8, 7));
  EXPECT_EQ(closest_move(0, tank->number, MT_TREADS, 5, 5, 5, 5, -1), _loc(5, 5));
}

TEST_F(AiSearchMove, TakenEndTileGivesTheNearestFreeReachableTile) {
  // The Tank (6 points) reaches (5, 8) at a cost of 3, but own units hold it:
  // ring 1 around it in the order upper row, then left, right, lower row.
  struct row {
    std::vector<_loc> held;
    _loc want;
  } rows[] = {
      {{{5, 8}}, {5, 7}},
      {{{5, 8}, {5, 7}}, {4, 8}},
      {{{5, 8}, {5, 7}, {4, 8}}, {6, 8}},
      {{{5, 8}, {5, 7}, {4, 8}, {6, 8}}, {5, 9}},
      // Ring 1 full: ring 2 starts at the top, (5, 6).
      {{{5, 8}, {5, 7}, {4, 8}, {6, 8}, {5, 9}}, {5, 6}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.held.size() << " tiles held");
    for (_player& p : player)
      for (_unit& u : p.units) u = _unit();
    for (int x = 0; x < 20; x++)
      for (int y = 0; y < 20; y++) worldmap.tiles[x][y].unit = -1;
    _unit* tank = add(0, UNIT_TANK, 5, 5);
    for (const _loc& h : r.held) add(0, UNIT_INFANTRY, h.x, h.y);
    pathmap(tank);
    EXPECT_EQ(closest_move(0, tank->number, MT_TREADS, 5, 5, 5, 8, -1), r.want);
  }
}

TEST_F(AiSearchMove, WalkStopsAtTheFirstTileItCannotPayFor) {
  corridor(2, 8);
  paint(5, 5, SET_LAND, MOUNTAIN);
  _unit* inf = add(0, UNIT_INFANTRY, 2, 5);
  pathmap(inf);
  // Plain, plain, then the mountain's 2 with 1 point left.
  EXPECT_EQ(closest_move(0, inf->number, MT_FOOT, 2, 5, 6, 5, -1), _loc(4, 5));
  // The budget is the smaller of movement points and fuel.
  inf->gas = 1;
  EXPECT_EQ(closest_move(0, inf->number, MT_FOOT, 2, 5, 6, 5, -1), _loc(3, 5));
  inf->gas = 0;
  EXPECT_EQ(closest_move(0, inf->number, MT_FOOT, 2, 5, 6, 5, -1), _loc(2, 5));
}

TEST_F(AiSearchMove, NoFreeTileInReachKeepsTheUnitWhereItIs) {
  corridor(2, 4);
  _unit* inf = add(0, UNIT_INFANTRY, 2, 5);
  add(0, UNIT_MECH, 3, 5);
  add(0, UNIT_MECH, 4, 5);
  pathmap(inf);
  EXPECT_EQ(closest_move(0, inf->number, MT_FOOT, 2, 5, 4, 5, -1), _loc(2, 5));
  // An unreachable destination leaves the walk at the start.
  EXPECT_EQ(closest_move(0, inf->number, MT_FOOT, 2, 5, 10, 10, -1), _loc(2, 5));
}

TEST_F(AiSearchMove, SoldierBoardingATransportEndsOnItsTile) {
  _unit* inf = add(0, UNIT_INFANTRY, 5, 5);
  _unit* copter = add(0, UNIT_T_COPTER, 7, 5);
  add(0, UNIT_T_COPTER, 5, 7)->load[0].loaded = 1;  // nearer by nothing, and full
  pathmap(inf);
  _loc goal;
  EXPECT_EQ(closest_move_to_empty_copter(0, inf->number, MT_FOOT, 3, 5, 5, &goal), _loc(7, 5));
  EXPECT_EQ(goal, _loc(7, 5));
  // Without naming it as the occupant, the copter's tile is taken.
  EXPECT_FALSE(closest_move(0, inf->number, MT_FOOT, 5, 5, 7, 5, -1) == _loc(7, 5));
  EXPECT_EQ(closest_move(0, inf->number, MT_FOOT, 5, 5, 7, 5, copter->code()), _loc(7, 5));
}

class AiSearchDestination : public Planner {};

TEST_F(AiSearchDestination, BestPathmapLocStaysOnTheMap) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  pathmap(tank);
  EXPECT_EQ(best_pathmap_loc(8, 5), _loc(7, 5));
  // Left (6, 7) and up (7, 6) both 3: left comes first.
  EXPECT_EQ(best_pathmap_loc(7, 7), _loc(6, 7));
  // Tiles just outside the 20 x 20 map, in the grid, that a sloppy edge test
  // would take for the best.
  worldmap.tiles[20][5].step = 0;
  worldmap.tiles[5][20].step = 0;
  EXPECT_EQ(best_pathmap_loc(19, 5), _loc(18, 5));
  EXPECT_EQ(best_pathmap_loc(5, 19), _loc(5, 18));
  // Nothing reached around it: none.
  for (int x = 0; x < 20; x++)
    for (int y = 0; y < 20; y++) worldmap.tiles[x][y].step = 999;
  EXPECT_EQ(best_pathmap_loc(5, 5), _loc());
}

TEST_F(AiSearchDestination, EnemyUnitTiesGoToTheLowerPlayerThenSlot) {
  _unit* tank = add(0, UNIT_TANK, 10, 10);
  add(2, UNIT_INFANTRY, 10, 6);   // attack tile (10, 7), 3 steps
  add(1, UNIT_INFANTRY, 10, 14);  // attack tile (10, 13), 3 steps
  add(3, UNIT_MD_TANK, 11, 10);   // nearest, but it would answer with more
  pathmap(tank);
  _loc goal;
  EXPECT_EQ(closest_move_to_enemy_unit(0, tank->number, MT_TREADS, 6, 10, 10, &goal), _loc(10, 13));
  EXPECT_EQ(goal, _loc(10, 13));
  // A side out of play, or one of our team, offers nothing.
  player[1].playing = 0;
  EXPECT_EQ(closest_move_to_enemy_unit(0, tank->number, MT_TREADS, 6, 10, 10, &goal), _loc(10, 7));
  player[2].team = 0;
  goal = _loc(1, 1);
  EXPECT_EQ(closest_move_to_enemy_unit(0, tank->number, MT_TREADS, 6, 10, 10, &goal), _loc());
  EXPECT_EQ(goal, _loc(1, 1));

  // Same player, same step: the lower slot.
  player[1].playing = 1;
  player[2].team = 2;
  player[2].units[0].kill();
  worldmap.tiles[10][6].unit = -1;
  add(1, UNIT_INFANTRY, 10, 6);  // slot 1 of player 1
  EXPECT_EQ(player[1].units[1].tiley, 6);
  pathmap(tank);
  EXPECT_EQ(closest_move_to_enemy_unit(0, tank->number, MT_TREADS, 6, 10, 10, &goal), _loc(10, 13));
}

TEST_F(AiSearchDestination, EnemyBuildingsByPathAndKind) {
  _unit* inf = add(0, UNIT_INFANTRY, 10, 10);
  building(10, 14, city(-1));  // 4 steps
  building(16, 10, factory(1));   // 6 steps
  building(10, 12, city(0));   // ours
  _unit* mate = add(0, UNIT_MECH, 10, 14);
  pathmap(inf);
  _loc goal;
  closest_move_to_enemy_building(0, inf->number, MT_FOOT, 3, 10, 10, 1, &goal);
  EXPECT_EQ(goal, _loc(10, 14));
  // Held by an own soldier that is capturing it: left to that soldier.
  mate->capturing = 10;
  closest_move_to_enemy_building(0, inf->number, MT_FOOT, 3, 10, 10, 1, &goal);
  EXPECT_EQ(goal, _loc(16, 10));
  // Without capture, cities and neutral buildings never count.
  mate->capturing = -1;
  closest_move_to_enemy_building(0, inf->number, MT_FOOT, 3, 10, 10, 0, &goal);
  EXPECT_EQ(goal, _loc(16, 10));
}

TEST_F(AiSearchDestination, NeedyFriendlyNearestByDistance) {
  _unit* apc = add(0, UNIT_APC, 5, 5);
  add(0, UNIT_TANK, 9, 5)->gas = 20;   // 4 away
  add(0, UNIT_TANK, 5, 8)->ammo = 3;   // 3 away
  add(0, UNIT_APC, 5, 6)->ammo = 0;    // unarmed: ammunition does not count
  pathmap(apc);
  _loc goal;
  // (5, 8) is held by the needy Tank: the move ends beside it, ring 1 first.
  EXPECT_EQ(closest_move_to_needy_friendly(0, apc->number, MT_TREADS, 6, 5, 5, &goal), _loc(5, 7));
  EXPECT_EQ(goal, _loc(5, 8));
  EXPECT_TRUE(needy(player[0].units[1].code()));
  EXPECT_FALSE(needy(player[0].units[3].code()));
  EXPECT_FALSE(needy(-1));
  EXPECT_FALSE(needy(449));
  // An APC short of fuel finds itself and stays.
  apc->gas = 24;
  EXPECT_EQ(closest_move_to_needy_friendly(0, apc->number, MT_TREADS, 6, 5, 5, &goal), _loc(5, 5));
  EXPECT_EQ(goal, _loc(5, 5));
}

TEST_F(AiSearchDestination, TileAtADistanceFromAPoint) {
  _unit* tank = add(0, UNIT_TANK, 5, 10);
  pathmap(tank);
  EXPECT_EQ(closest_move_to_destination(0, tank->number, MT_TREADS, 6, 5, 10, _loc(10, 10), 1), _loc(9, 10));
  add(0, UNIT_INFANTRY, 9, 10);
  pathmap(tank);
  // Three tiles at 6 steps left: the upper row first.
  EXPECT_EQ(closest_move_to_destination(0, tank->number, MT_TREADS, 6, 5, 10, _loc(10, 10), 1), _loc(10, 9));
  // Radius 0 on a held tile: nothing.
  EXPECT_EQ(closest_move_to_destination(0, tank->number, MT_TREADS, 6, 5, 10, _loc(9, 10), 0), _loc());
}

TEST_F(AiSearchDestination, LanderWithRoomByPathStep) {
  paint(7, 5, SET_SHOAL, 0);
  paint(5, 7, SET_SHOAL, 0);
  paint(6, 5, SET_SHOAL, 0);
  _unit* inf = add(0, UNIT_INFANTRY, 5, 5);
  _unit* full = add(0, UNIT_LANDER, 7, 5);
  full->load[0].loaded = full->load[1].loaded = 1;
  _unit* sunk = add(0, UNIT_LANDER, 6, 5);
  _unit* room = add(0, UNIT_LANDER, 5, 7);
  room->load[0].loaded = 1;
  lander = {full, sunk, room};
  sunk->exists = 0;
  worldmap.tiles[6][5].unit = -1;
  pathmap(inf);
  _loc goal;
  EXPECT_EQ(closest_move_to_available_lander(0, inf->number, MT_FOOT, 3, 5, 5, &goal), _loc(5, 7));
  EXPECT_EQ(goal, _loc(5, 7));
  room->load[1].loaded = 1;
  EXPECT_EQ(closest_move_to_available_lander(0, inf->number, MT_FOOT, 3, 5, 5, &goal), _loc());
}

TEST_F(AiSearchDestination, UnloadPointsInOrderAndExclusion) {
  paint(4, 5, SET_SEA, 0);
  paint(5, 4, SET_LAND, MOUNTAIN);
  // Left is sea, right is free: right.
  EXPECT_EQ(unloadable_point(5, 5, 1), _loc(6, 5));
  add(1, UNIT_INFANTRY, 6, 5);
  // Up is a mountain: boots pass, treads do not.
  EXPECT_EQ(unloadable_point(5, 5, 1), _loc(5, 4));
  EXPECT_EQ(unloadable_point(5, 5, 0), _loc(5, 6));
  EXPECT_EQ(unloadable_point(5, 5, 1, _loc(5, 4)), _loc(5, 6));
  add(1, UNIT_INFANTRY, 5, 6);
  EXPECT_FALSE(can_unload_from_here(5, 5, 0));
  EXPECT_TRUE(can_unload_from_here(5, 5, 1));
  // At the map's corner the tiles off the map are never offered.
  EXPECT_EQ(unloadable_point(0, 0, 1), _loc(1, 0));
  // Nor is a teleporter, where a human's cargo cannot come down either.
  paint(7, 8, SET_SPECIAL, 0);
  EXPECT_EQ(unloadable_point(8, 8, 1), _loc(9, 8));
  EXPECT_EQ(unloadable_point(8, 8, 0), _loc(9, 8));
}

class AiSearchFlood : public Planner {};

TEST_F(AiSearchFlood, FirstBuildingDepthFirstNotTheNearest) {
  fill(0, 0, 19, 19, SET_LAND, PLAIN);
  building(15, 5, factory(1));
  building(3, 5, factory(1));
  EXPECT_EQ(reachable_enemy_building(0, MT_TREADS, 5, 5, 0, 0), _loc(15, 5));
  EXPECT_EQ(literal::reachable_enemy_building(0, MT_TREADS, 5, 5, 0, 0), _loc(15, 5));
  // Standing on one answers it.
  EXPECT_EQ(reachable_enemy_building(0, MT_TREADS, 3, 5, 0, 0), _loc(3, 5));
}

TEST_F(AiSearchFlood, UnitsNeverBlockIt) {
  fill(0, 0, 19, 19, SET_SPECIAL, 1);
  fill(2, 5, 12, 5, SET_LAND, ROAD);
  building(12, 5, hq(1));
  add(1, UNIT_TANK, 8, 5);
  add(3, UNIT_TANK, 9, 5);
  EXPECT_EQ(reachable_enemy_building(0, MT_TREADS, 2, 5, 0, 1), _loc(12, 5));
}

TEST_F(AiSearchFlood, SeaStopsLandMovementAndCarriesShips) {
  fill(0, 0, 19, 19, SET_SEA, 0);
  paint(5, 5, SET_LAND, ROAD);
  building(15, 5, port(1));
  EXPECT_EQ(reachable_enemy_building(0, MT_TREADS, 5, 5, 0, 0), _loc());
  EXPECT_EQ(reachable_enemy_building(0, MT_SEA, 5, 5, 0, 0), _loc(15, 5));
}

TEST_F(AiSearchFlood, WhichBuildingsCount) {
  player[2].team = 0;
  struct row {
    int number, neutral, skipcities;
    bool counts;
  } rows[] = {
      {city(-1), 0, 0, false}, {city(-1), 1, 0, true},  {factory(-1), 1, 1, true},  {city(1), 0, 1, false},
      {city(1), 0, 0, true},   {hq(1), 0, 1, true},     {port(3), 0, 1, true},   {airport(1), 0, 1, true},
      {factory(0), 1, 0, false},  {hq(0), 1, 0, false},    {factory(2), 1, 0, false},  {hq(2), 0, 0, false},
  };
  for (const row& r : rows) {
    building(4, 4, r.number);
    EXPECT_EQ(enemy_building(0, 4, 4, r.neutral, r.skipcities), r.counts)
        << "building " << r.number << " neutral " << r.neutral << " skipcities " << r.skipcities;
    EXPECT_EQ(friendly_building(0, 4, 4), r.number == factory(0) || r.number == hq(0)) << "building " << r.number;
  }
  paint(4, 4, SET_LAND, ROAD);
  EXPECT_FALSE(enemy_building(0, 4, 4, 1, 0));
  EXPECT_FALSE(enemy_building(0, 25, 4, 1, 0));  // off the map
}

TEST_F(AiSearchFlood, BeachesForLanders) {
  // Sea with two stretches of land: the upper one holds nothing, the lower
  // one a neutral city, which only a foot soldier's landing counts.
  fill(0, 0, 19, 19, SET_SEA, 0);
  fill(0, 0, 4, 4, SET_LAND, ROAD);
  paint(5, 2, SET_SHOAL, 0);
  fill(0, 14, 4, 19, SET_LAND, ROAD);
  building(1, 17, city(-1));
  paint(5, 16, SET_SHOAL, 0);
  get_connected_beaches();
  ASSERT_EQ(beaches.size(), 2u);
  _unit* l = add(0, UNIT_LANDER, 10, 2);
  pathmap(l);
  EXPECT_EQ(closest_enemy_beach(0, 10, 2, 1), _loc(5, 16));
  EXPECT_EQ(closest_enemy_beach(0, 10, 2, 0), _loc());
  // An enemy base on the upper stretch makes its nearer beach the answer.
  building(1, 1, factory(1));
  EXPECT_EQ(closest_enemy_beach(0, 10, 2, 0), _loc(5, 2));
  EXPECT_EQ(closest_enemy_beach(0, 10, 2, 1), _loc(5, 2));
  // A beach with a unit on it is no landing.
  add(1, UNIT_INFANTRY, 5, 2);
  EXPECT_EQ(closest_enemy_beach(0, 10, 2, 1), _loc(5, 16));
}

TEST_F(AiSearchFlood, FriendlyBeachNeverAPortNorATakenBeach) {
  // The beach lies away from the port, so the boots flood from it has only
  // the land behind it.
  fill(0, 0, 19, 19, SET_SEA, 0);
  fill(0, 0, 5, 19, SET_LAND, ROAD);
  paint(6, 8, SET_SHOAL, 0);
  building(7, 10, port(0));
  building(2, 10, city(0));
  get_connected_beaches();
  _unit* l = add(0, UNIT_LANDER, 7, 10);
  pathmap(l);
  // The port itself (step 0) is in a beach group but never the answer.
  EXPECT_EQ(reachable_friendly_beach(0, l->number, 7, 10, 6), _loc(6, 8));
  // The limit is the smaller of the points given and the Lander's fuel.
  EXPECT_EQ(reachable_friendly_beach(0, l->number, 7, 10, 2), _loc());
  l->gas = 2;
  EXPECT_EQ(reachable_friendly_beach(0, l->number, 7, 10, 6), _loc());
  l->gas = 99;
  add(1, UNIT_INFANTRY, 6, 8);
  pathmap(l);
  EXPECT_EQ(reachable_friendly_beach(0, l->number, 7, 10, 6), _loc());
  // No own building behind the beach: nothing either.
  worldmap.tiles[6][8].unit = -1;
  player[1].units[0].exists = 0;
  paint(2, 10, SET_LAND, ROAD);
  pathmap(l);
  EXPECT_EQ(reachable_friendly_beach(0, l->number, 7, 10, 6), _loc());
  building(2, 10, city(0));
  EXPECT_EQ(reachable_friendly_beach(0, l->number, 7, 10, 6), _loc(6, 8));
}

TEST_F(AiSearchFlood, MatchesThePlainFloodOnRandomMaps) {
  std::mt19937 gen(20261215);
  int found = 0, none = 0;
  for (int round = 0; round < 300; round++) {
    const int w = 5 + (int)(gen() % 36), h = 5 + (int)(gen() % 36);
    testsupport::make_mixed_map(gen(), w, h, (int)(gen() % 40));
    // Most maps keep few buildings, so that the flood often runs long or
    // finds nothing.
    const int keep = (int)(gen() % 4);
    for (int x = 0; x < w; x++)
      for (int y = 0; y < h; y++)
        if (worldmap.tiles[x][y].is_building() && (int)(gen() % 4) >= keep) paint(x, y, SET_LAND, PLAIN);
    const int p = (int)(gen() % 4), mt = (int)(gen() % 7), sx = (int)(gen() % w), sy = (int)(gen() % h);
    const int neutral = (int)(gen() % 2), skip = (int)(gen() % 2);
    SCOPED_TRACE(testing::Message() << "round " << round << " p " << p << " movetype " << mt << " from (" << sx << ", "
                                    << sy << ")");

    const _loc want = literal::reachable_enemy_building(p, mt, sx, sy, neutral, skip);
    short want_temp[MAP_MAX_L][MAP_MAX_H];
    for (int x = 0; x < w; x++)
      for (int y = 0; y < h; y++) want_temp[x][y] = worldmap.tiles[x][y].temp;
    const _loc got = reachable_enemy_building(p, mt, sx, sy, neutral, skip);
    ASSERT_EQ(got, want);
    if (got.x != -1) {
      found++;
      // Where the flood ran, it left the same costs behind.
      for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) ASSERT_EQ(worldmap.tiles[x][y].temp, want_temp[x][y]) << x << ", " << y;
    } else {
      none++;
    }
    ASSERT_EQ(reachable_friendly_building(p, mt, sx, sy), literal::reachable_friendly_building(p, mt, sx, sy));

    // The flood's step on its own, from a neighbour, on the scratch as the
    // plain flood leaves it after clearing.
    if (worldmap.in_bounds(sx + 1, sy)) {
      for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) worldmap.tiles[x][y].temp = 999;
      const _loc step_want = literal::flood_step(literal::flood_test{0, p, neutral, skip}, mt, sx + 1, sy, 0);
      for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) worldmap.tiles[x][y].temp = 999;
      ASSERT_EQ(reachable_enemy_building_recursive(p, mt, sx + 1, sy, neutral, skip, 0), step_want);
    }
  }
  // Both kinds of answer were exercised.
  EXPECT_GT(found, 30);
  EXPECT_GT(none, 30);
}

TEST_F(AiSearchFlood, BeachSearchesMatchTheRuleOnRandomMaps) {
  std::mt19937 gen(77);
  int landings = 0;
  for (int round = 0; round < 120; round++) {
    const int w = 10 + (int)(gen() % 31), h = 10 + (int)(gen() % 31);
    testsupport::make_mixed_map(gen(), w, h, 0);
    const int keep = (int)(gen() % 3);
    for (int x = 0; x < w; x++)
      for (int y = 0; y < h; y++)
        if (worldmap.tiles[x][y].is_building() && !worldmap.tiles[x][y].is_building(BLD_PORT) &&
            (int)(gen() % 3) >= keep)
          paint(x, y, SET_LAND, PLAIN);
    for (_player& pl : player)
      for (_unit& u : pl.units) u = _unit();
    // A Lander of player 0 on some tile it can float on, a few soldiers
    // of player 1 on the beaches.
    int lx = -1, ly = -1;
    for (int tries = 0; tries < 200 && lx == -1; tries++) {
      const int x = (int)(gen() % w), y = (int)(gen() % h);
      if (moves_needed(MT_LANDER, x, y) < 99) lx = x, ly = y;
    }
    if (lx == -1) continue;
    for (int x = 0; x < w; x++)
      for (int y = 0; y < h; y++) worldmap.tiles[x][y].unit = -1;
    _unit* l = add(0, UNIT_LANDER, lx, ly);
    get_connected_beaches();
    for (const _connectedlocs& g : beaches)
      for (const _loc& b : g.locs)
        if (gen() % 5 == 0 && any_unit_here(b.x, b.y) == -1) add(1, UNIT_INFANTRY, b.x, b.y);
    pathmap(l);
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (int foot = 0; foot < 2; foot++) {
      const _loc want = literal::closest_enemy_beach(0, foot);
      ASSERT_EQ(closest_enemy_beach(0, lx, ly, foot), want) << "foot " << foot;
      if (want.x != -1) landings++;
    }
    const int move = (int)(gen() % 12);
    ASSERT_EQ(reachable_friendly_beach(0, l->number, lx, ly, move), literal::reachable_friendly_beach(0, l->number, move));
  }
  EXPECT_GT(landings, 20);
}
