#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/map.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "support/literal_pathmap.h"
#include "support/mixed_map.h"

namespace {

// A w x h map of plain land with no units; players 0 and 1 allied, 2 and 3 a
// second and third team.
void plain_map(int w, int h) {
  worldmap.reset();
  worldmap.length = w;
  worldmap.height = h;
  player[0].team = 0;
  player[1].team = 0;
  player[2].team = 1;
  player[3].team = 2;
}

void put(int x, int y, int set, int number) { worldmap.tiles[x][y].change_type(set, number); }
int step(int x, int y) { return worldmap.tiles[x][y].step; }

}  // namespace

TEST(PathMapTerrain, ClassesFollowSetAndNumber) {
  struct row {
    int set, number, ltype;
  };
  const row rows[] = {
      {4, 0, LT_BUILDING},   {4, 3, LT_BUILDING},  {4, 23, LT_BUILDING}, {0, 3, LT_PLAIN},
      {3, 0, LT_BEACH},      {3, 24, LT_BEACH},    {3, 25, LT_SEA},      {0, 2, LT_WOOD},
      {0, 4, LT_MOUNTAIN},   {1, 0, LT_RIVER},     {1, 17, LT_RIVER},    {0, 0, LT_ROAD},
      {0, 1, LT_ROAD},       {0, 5, LT_ROAD},      {0, 40, LT_ROAD},     {2, 0, LT_SEA},
      {2, 1, LT_SEA},        {6, 0, LT_TELEPORTER}, {6, 1, LT_BLOCKED},  {6, 2, LT_SEA},
      {6, 9, LT_SEA},        {5, 0, LT_SEA},       {7, 3, LT_SEA},       {-1, 3, LT_SEA},
  };
  plain_map(5, 5);
  for (const row& r : rows) {
    put(2, 3, r.set, r.number);
    EXPECT_EQ(get_ltype(2, 3), r.ltype) << "set " << r.set << " number " << r.number;
  }
  // Off the grid there is no terrain at all.
  EXPECT_EQ(get_ltype(-1, 0), -1);
  EXPECT_EQ(get_ltype(0, 50), -1);
  EXPECT_EQ(get_ltype(50, 49), -1);
}

TEST(PathMapTerrain, EntryCostPerTileAndMovementType) {
  struct row {
    int set, number;
    int cost[7];  // foot tires treads air boots sea lander
  };
  const row rows[] = {
      {4, 4, {1, 1, 1, 1, 1, 99, 99}},    // neutral city
      {4, 1, {1, 1, 1, 1, 1, 99, 99}},    // headquarters: not a port
      {4, 19, {1, 1, 1, 1, 1, 1, 1}},     // neutral port
      {4, 23, {1, 1, 1, 1, 1, 1, 1}},     // port of player 3
      {4, 18, {1, 1, 1, 1, 1, 99, 99}},   // airport
      {0, 3, {1, 2, 1, 1, 1, 99, 99}},    // plain
      {3, 7, {1, 1, 1, 1, 1, 99, 1}},     // beach
      {0, 2, {1, 3, 2, 1, 1, 99, 99}},    // wood
      {0, 4, {2, 99, 99, 1, 1, 99, 99}},  // mountain
      {1, 2, {2, 99, 99, 1, 1, 99, 99}},  // river
      {0, 0, {1, 1, 1, 1, 1, 99, 99}},    // road
      {2, 0, {99, 99, 99, 1, 99, 1, 1}},  // sea
      {3, 30, {99, 99, 99, 1, 99, 1, 1}}, // deep shoal counts as sea
      {6, 0, {1, 1, 1, 1, 1, 99, 99}},    // teleporter
      {6, 1, {99, 99, 99, 99, 99, 99, 99}},
  };
  plain_map(5, 5);
  for (const row& r : rows) {
    put(1, 1, r.set, r.number);
    for (int mt = 0; mt < 7; mt++)
      EXPECT_EQ(moves_needed(mt, 1, 1), r.cost[mt]) << "set " << r.set << " number " << r.number << " type " << mt;
  }
  // Questions that name no tile or no movement type get "impassable".
  EXPECT_EQ(moves_needed(MT_FOOT, -1, 0), 99);
  EXPECT_EQ(moves_needed(MT_FOOT, 0, 50), 99);
  EXPECT_EQ(moves_needed(-1, 1, 1), 99);
  EXPECT_EQ(moves_needed(7, 1, 1), 99);
}

TEST(PathMapSearch, AlliesArePassedThroughAndEnemiesBlock) {
  // A one-row corridor: start at 0, an ally on 2, an enemy on 4.
  plain_map(7, 1);
  worldmap.tiles[2][0].set_unit(1, 7);  // player 1: same team as 0
  worldmap.tiles[4][0].set_unit(2, 3);  // player 2: another team
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  const int expected[7] = {0, 1, 2, 3, 999, 999, 999};
  for (int x = 0; x < 7; x++) EXPECT_EQ(step(x, 0), expected[x]) << "x " << x;
  // For player 2 the roles swap: player 0's unit at the start is no obstacle
  // to itself, but player 1's unit on 2 now blocks.
  worldmap.tiles[0][0].set_unit(2, 0);
  worldmap.create_pathmap(2, MT_FOOT, 0, 0);
  EXPECT_EQ(step(1, 0), 1);
  EXPECT_EQ(step(2, 0), 999);
  EXPECT_EQ(step(3, 0), 999);
}

TEST(PathMapSearch, CostsAddUpPerMovementType) {
  // Row: start, mountain, river, wood, plain, port, sea.
  plain_map(7, 1);
  put(1, 0, 0, 4);
  put(2, 0, 1, 0);
  put(3, 0, 0, 2);
  put(5, 0, 4, 21);
  put(6, 0, 2, 0);
  struct row {
    int movetype;
    int steps[7];
  };
  const row rows[] = {
      {MT_FOOT, {0, 2, 4, 5, 6, 7, 999}},
      {MT_BOOTS, {0, 1, 2, 3, 4, 5, 999}},
      {MT_AIR, {0, 1, 2, 3, 4, 5, 6}},
      {MT_TIRES, {0, 999, 999, 999, 999, 999, 999}},
      {MT_SEA, {0, 999, 999, 999, 999, 999, 999}},
  };
  for (const row& r : rows) {
    worldmap.create_pathmap(0, r.movetype, 0, 0);
    for (int x = 0; x < 7; x++) EXPECT_EQ(step(x, 0), r.steps[x]) << "type " << r.movetype << " x " << x;
  }
  // Tires: road start, then plain (2) and wood (3).
  put(1, 0, 0, 3);
  put(2, 0, 0, 2);
  worldmap.create_pathmap(0, MT_TIRES, 0, 0);
  EXPECT_EQ(step(1, 0), 2);
  EXPECT_EQ(step(2, 0), 5);
  // A ship in a port's harbour enters the port, but no other building.
  plain_map(3, 1);
  put(0, 0, 2, 0);
  put(1, 0, 4, 19);
  put(2, 0, 4, 9);
  worldmap.create_pathmap(0, MT_SEA, 0, 0);
  EXPECT_EQ(step(1, 0), 1);
  EXPECT_EQ(step(2, 0), 999);
}

TEST(PathMapSearch, LimitStoredAndNotPassed) {
  plain_map(10, 1);
  worldmap.create_limited_pathmap(0, MT_FOOT, 2, 0, 4);
  EXPECT_EQ(worldmap.pathlimit, 4);
  const int expected[10] = {2, 1, 0, 1, 2, 3, 4, 999, 999, 999};
  for (int x = 0; x < 10; x++) EXPECT_EQ(step(x, 0), expected[x]) << "x " << x;
  // Limit 0 leaves only the start; a negative one too.
  worldmap.create_limited_pathmap(0, MT_FOOT, 2, 0, -3);
  EXPECT_EQ(step(2, 0), 0);
  EXPECT_EQ(step(1, 0), 999);
  EXPECT_EQ(step(3, 0), 999);
}

TEST(PathMapSearch, TotalsOf999AndMoreCountAsUnreached) {
  // A winding wood corridor on a 50 x 50 map for tires (3 a tile): even rows
  // open, odd rows walled except one gap at alternate ends.  Tile k of the
  // corridor costs 3k, so tile 332 is the last below 999.
  plain_map(50, 50);
  std::vector<std::pair<int, int>> corridor;
  for (int y = 0; y < 50; y++) {
    for (int x = 0; x < 50; x++) put(x, y, 6, 1);
  }
  for (int y = 0; y < 50; y += 2) {
    const bool rightward = (y / 2) % 2 == 0;
    for (int i = 0; i < 50; i++) {
      const int x = rightward ? i : 49 - i;
      put(x, y, 0, 2);
      corridor.push_back({x, y});
    }
    if (y + 1 < 50) {
      const int gx = rightward ? 49 : 0;
      put(gx, y + 1, 0, 2);
      corridor.push_back({gx, y + 1});
    }
  }
  worldmap.create_pathmap(0, MT_TIRES, 0, 0);
  for (size_t k = 0; k < corridor.size(); k++) {
    const int want = 3 * (int)k < 999 ? 3 * (int)k : 999;
    ASSERT_EQ(step(corridor[k].first, corridor[k].second), want) << "corridor tile " << k;
  }
}

TEST(PathMapSearch, BadStartsAndMovementTypesReachNothing) {
  plain_map(6, 6);
  worldmap.tiles[7][7].step = 555;  // beyond the map: never touched
  const std::pair<int, int> starts[] = {{-1, 2}, {6, 2}, {2, -1}, {2, 6}, {60, 60}, {-100, 3}};
  for (const auto& s : starts) {
    worldmap.create_pathmap(0, MT_FOOT, s.first, s.second);
    for (int x = 0; x < 6; x++)
      for (int y = 0; y < 6; y++) ASSERT_EQ(step(x, y), 999) << s.first << "," << s.second;
  }
  EXPECT_EQ(worldmap.tiles[7][7].step, 555);
  for (int mt : {-1, 7, 100}) {
    worldmap.create_pathmap(0, mt, 3, 3);
    EXPECT_EQ(step(3, 3), 0);
    EXPECT_EQ(step(3, 4), 999);
    EXPECT_EQ(step(0, 0), 999);
  }
  // A player number that names no side is everybody's enemy.
  worldmap.tiles[3][4].set_unit(0, 1);
  worldmap.create_pathmap(9, MT_FOOT, 3, 3);
  EXPECT_EQ(step(3, 4), 999);
  EXPECT_EQ(step(3, 2), 1);
}

TEST(PathMapSearch, DamagedMapSizeStaysOnTheGrid) {
  plain_map(50, 50);
  worldmap.length = 80;
  worldmap.height = 1000;
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  EXPECT_EQ(step(49, 49), 98);
  worldmap.backup_pathmap();
  worldmap.restore_pathmap();
  EXPECT_EQ(step(49, 49), 98);
  worldmap.length = -4;
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  EXPECT_EQ(step(49, 49), 98);  // nothing in use, nothing written
  EXPECT_EQ(step(1, 0), 1);
}

TEST(PathMapSearch, BackupAndRestoreBracketASecondMap) {
  plain_map(8, 8);
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  worldmap.backup_pathmap();
  EXPECT_EQ(worldmap.tiles[7][7].temp, 14);
  worldmap.create_pathmap(0, MT_FOOT, 7, 7);
  EXPECT_EQ(step(0, 0), 14);
  EXPECT_EQ(step(7, 7), 0);
  worldmap.restore_pathmap();
  EXPECT_EQ(step(0, 0), 0);
  EXPECT_EQ(step(7, 7), 14);
  EXPECT_EQ(step(3, 4), 7);
}

TEST(PathMapSearch, MatchesTheLiteralRelaxation) {
  std::mt19937 gen(20261215);
  std::vector<short> want(MAP_MAX_L * MAP_MAX_H);
  int compared = 0;
  for (int m = 0; m < 24; m++) {
    // Full-size maps and small ones, thin strips included.
    const int w = m < 6 ? 50 : 1 + (int)(gen() % 50);
    const int h = m < 6 ? 50 : 1 + (int)(gen() % 50);
    testsupport::make_mixed_map(1000 + m, w, h, w * h / 25 + 1);
    for (int mt = 0; mt < 7; mt++) {
      for (int trial = 0; trial < 2; trial++) {
        const int p = (int)(gen() % 4);
        const int sx = (int)(gen() % w), sy = (int)(gen() % h);
        const bool limited = trial == 1;
        const int limit = (int)(gen() % 12);
        literal::create_pathmap(p, mt, sx, sy, limited, limit);
        for (int x = 0; x < w; x++)
          for (int y = 0; y < h; y++) want[x * MAP_MAX_H + y] = worldmap.tiles[x][y].step;
        if (limited)
          worldmap.create_limited_pathmap(p, mt, sx, sy, limit);
        else
          worldmap.create_pathmap(p, mt, sx, sy);
        for (int x = 0; x < w; x++)
          for (int y = 0; y < h; y++)
            ASSERT_EQ(worldmap.tiles[x][y].step, want[x * MAP_MAX_H + y])
                << "map " << m << " (" << w << "x" << h << ") type " << mt << " player " << p << " start " << sx
                << "," << sy << (limited ? " limit " : " unlimited ") << limit << " tile " << x << "," << y;
        compared++;
      }
    }
  }
  EXPECT_EQ(compared, 24 * 7 * 2);
}
