#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

#include "core/aipath.h"
#include "core/map.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "presentation/draw.h"
#include "support/testdir.h"

namespace {

void plain_map(int w, int h) {
  worldmap.reset();
  worldmap.length = w;
  worldmap.height = h;
  for (int p = 0; p < 4; p++) player[p].team = p;
}

void put(int x, int y, int set, int number) { worldmap.tiles[x][y].change_type(set, number); }

std::vector<int> dirs(const std::vector<_aipath>& path) {
  std::vector<int> d;
  for (const _aipath& a : path) d.push_back(a.direction);
  return d;
}

// Where a list of directions leads from (x, y).
std::pair<int, int> walk(int x, int y, const std::vector<int>& d) {
  for (int s : d) {
    if (s == DIR_RIGHT) x++;
    if (s == DIR_DOWN) y++;
    if (s == DIR_UP) y--;
    if (s == DIR_LEFT) x--;
  }
  return {x, y};
}

}  // namespace

TEST(MoveSelectPath, NoPathEmptyPathAndUniqueShortestPath) {
  plain_map(6, 6);
  put(3, 0, 6, 1);
  put(3, 1, 6, 1);
  put(3, 2, 6, 1);
  put(3, 3, 6, 1);
  put(3, 4, 6, 1);
  put(3, 5, 6, 1);  // a wall down column 3
  worldmap.create_pathmap(0, MT_FOOT, 1, 1);
  // Beyond the wall, off the map, and the wall itself: one "no path" step.
  for (auto d : std::vector<std::pair<int, int>>{{4, 1}, {3, 3}, {-1, 0}, {6, 0}, {0, 6}}) {
    const std::vector<_aipath> path = best_aipath(0, MT_FOOT, 1, 1, d.first, d.second);
    ASSERT_EQ(path.size(), 1u) << d.first << "," << d.second;
    EXPECT_EQ(path[0].direction, DIR_NONE);
    EXPECT_EQ(path[0].step, 0);
  }
  EXPECT_TRUE(best_aipath(0, MT_FOOT, 1, 1, 1, 1).empty());
  // Straight lines have one shortest path each.
  EXPECT_EQ(dirs(best_aipath(0, MT_FOOT, 1, 1, 1, 5)), (std::vector<int>{DIR_DOWN, DIR_DOWN, DIR_DOWN, DIR_DOWN}));
  EXPECT_EQ(dirs(best_aipath(0, MT_FOOT, 1, 1, 1, 0)), (std::vector<int>{DIR_UP}));
  EXPECT_EQ(dirs(best_aipath(0, MT_FOOT, 1, 1, 0, 1)), (std::vector<int>{DIR_LEFT}));
  EXPECT_EQ(dirs(best_aipath(0, MT_FOOT, 1, 1, 2, 1)), (std::vector<int>{DIR_RIGHT}));
}

TEST(MoveSelectPath, WalksRoundEnemiesAndThroughAllies) {
  // 5 x 3: start (0, 1), goal (4, 1); an enemy on (2, 1) and a block on
  // (2, 2) leave only the way over the top, through an ally on (2, 0).
  plain_map(5, 3);
  put(2, 2, 6, 1);
  worldmap.tiles[2][1].set_unit(1, 0);
  player[2].team = 0;
  worldmap.tiles[2][0].set_unit(2, 0);
  worldmap.create_pathmap(0, MT_FOOT, 0, 1);
  const std::vector<int> path = dirs(best_aipath(0, MT_FOOT, 0, 1, 4, 1));
  ASSERT_EQ(path.size(), 6u);
  EXPECT_EQ(walk(0, 1, path), std::make_pair(4, 1));
  // Every tile on the way is open to player 0.
  int x = 0, y = 1;
  for (int s : path) {
    std::tie(x, y) = walk(x, y, {s});
    EXPECT_FALSE(x == 2 && y == 1);
    EXPECT_FALSE(x == 2 && y == 2);
  }
}

TEST(MoveSelectPath, StaleOrForeignPathMapGivesNoPathInsteadOfWandering) {
  plain_map(6, 6);
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  // Read as if the map had been built for another start: the walk reaches
  // (0, 0), where nothing is lower, and never stands on (5, 5).
  const std::vector<_aipath> path = best_aipath(0, MT_FOOT, 5, 5, 3, 3);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].direction, DIR_NONE);
  // An enemy that stepped next to the goal after the build walls it in.
  plain_map(3, 1);
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  worldmap.tiles[1][0].set_unit(3, 0);
  ASSERT_EQ(best_aipath(0, MT_FOOT, 0, 0, 2, 0).size(), 1u);
  EXPECT_EQ(best_aipath(0, MT_FOOT, 0, 0, 2, 0)[0].direction, DIR_NONE);
}

TEST(MoveSelectPath, TwoWayTieSplitsEvenly) {
  // From (0, 0) to (1, 1) on open plain: the walk leaves (1, 1) up or left
  // with equal steps, so the path is right-down or down-right.
  plain_map(3, 3);
  worldmap.create_pathmap(0, MT_FOOT, 0, 0);
  srand(4242);
  const int runs = 40000;
  int right_first = 0, down_first = 0;
  for (int i = 0; i < runs; i++) {
    const std::vector<int> d = dirs(best_aipath(0, MT_FOOT, 0, 0, 1, 1));
    ASSERT_EQ(d.size(), 2u);
    if (d == std::vector<int>{DIR_RIGHT, DIR_DOWN}) right_first++;
    if (d == std::vector<int>{DIR_DOWN, DIR_RIGHT}) down_first++;
  }
  EXPECT_EQ(right_first + down_first, runs);
  EXPECT_NEAR(right_first / (double)runs, 0.5, 0.015);
}

TEST(MoveSelectPath, ThreeWayTieFavoursTheLastNeighbour) {
  // Tires on road from (2, 0); (2, 1) is wood (3).  The goal (2, 2) then has
  // three neighbours at step 3: right (3, 2), up (2, 1) and left (1, 2),
  // examined in that order, with the one below at 5.  The last of the three
  // wins with 1/2, the other two with 1/4 each.
  plain_map(5, 5);
  for (int x = 0; x < 5; x++)
    for (int y = 0; y < 5; y++) put(x, y, 0, 0);
  put(2, 1, 0, 2);
  worldmap.create_pathmap(0, MT_TIRES, 2, 0);
  ASSERT_EQ(worldmap.tiles[3][2].step, 3);
  ASSERT_EQ(worldmap.tiles[2][1].step, 3);
  ASSERT_EQ(worldmap.tiles[1][2].step, 3);
  ASSERT_EQ(worldmap.tiles[2][3].step, 5);
  ASSERT_EQ(worldmap.tiles[2][2].step, 4);
  srand(99);
  const int runs = 40000;
  int from_right = 0, from_above = 0, from_left = 0;
  for (int i = 0; i < runs; i++) {
    const std::vector<int> d = dirs(best_aipath(0, MT_TIRES, 2, 0, 2, 2));
    ASSERT_FALSE(d.empty());
    ASSERT_EQ(walk(2, 0, d), std::make_pair(2, 2));
    // The last step tells which neighbour the walk left the goal through.
    if (d.back() == DIR_LEFT) from_right++;
    if (d.back() == DIR_DOWN) from_above++;
    if (d.back() == DIR_RIGHT) from_left++;
  }
  EXPECT_EQ(from_right + from_above + from_left, runs);
  EXPECT_NEAR(from_left / (double)runs, 0.5, 0.015);
  EXPECT_NEAR(from_above / (double)runs, 0.25, 0.015);
  EXPECT_NEAR(from_right / (double)runs, 0.25, 0.015);
}

namespace {
// A 10 x 10 plain map with one foot unit of player 0 at (5, 5) and its
// limited path map built the way the human turn builds it.
class MoveSelectHand : public ::testing::Test {
 protected:
  _unit* u = nullptr;
  void SetUp() override {
    testsupport::headless_allegro();
    plain_map(10, 10);
    u = &player[0].units[0];
    *u = _unit();
    u->type = UNIT_INFANTRY;
    u->color = 0;
    u->number = 0;
    u->exists = 1;
    u->tilex = 5;
    u->tiley = 5;
    u->pixelx = 5 * 32;
    u->pixely = 5 * 32;
    u->direction = DIR_RIGHT;
    u->angle = 0;
    u->health = 10;
    u->movetype = MT_FOOT;
    budget(6, 99);
    do_moveselect(-1, -1, -1, -1);
    point(5, 5);  // the first call only notes the unit's tile
  }
  void TearDown() override {
    do_moveselect(-1, -1, -1, -1);
    drawqueue.clear();
  }
  void budget(int move, int gas) {
    u->move = (short)move;
    u->gas = (short)gas;
    worldmap.create_limited_pathmap(0, MT_FOOT, 5, 5, move + 1);
  }
  void point(int x, int y) {
    drawqueue.clear();
    EXPECT_EQ(do_moveselect(0, 0, x, y), 0);
  }
  void trace(const std::vector<std::pair<int, int>>& tiles) {
    for (const auto& t : tiles) point(t.first, t.second);
  }
};
}  // namespace

TEST_F(MoveSelectHand, DrawsADetourTileByTile) {
  EXPECT_TRUE(movelist.empty());
  trace({{5, 4}, {6, 4}, {6, 5}, {6, 6}});
  EXPECT_EQ(movelist, (std::vector<int>{DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_DOWN}));
  EXPECT_EQ(list_distance(u), 4);
  EXPECT_FALSE(move_overlap(u));
}

TEST_F(MoveSelectHand, BackOnTheUnitEmptiesTheList) {
  trace({{6, 5}, {6, 6}, {5, 6}});
  EXPECT_EQ(movelist.size(), 3u);
  point(5, 5);
  EXPECT_TRUE(movelist.empty());
  // And drawing starts again from there.
  point(4, 5);
  EXPECT_EQ(movelist, (std::vector<int>{DIR_LEFT}));
}

TEST_F(MoveSelectHand, CrossingJumpAndOverdrawFallBackToTheShortestPath) {
  // A loop back onto (6, 5) crosses the path: replaced by the one step there.
  trace({{6, 5}, {7, 5}, {7, 6}, {6, 6}, {6, 5}});
  EXPECT_EQ(movelist, (std::vector<int>{DIR_RIGHT}));
  // A jump of two tiles: the straight line is the only shortest path.
  point(8, 5);
  EXPECT_EQ(movelist, (std::vector<int>{DIR_RIGHT, DIR_RIGHT, DIR_RIGHT}));
  // Spend the budget of 6 on a detour, then one more tile overdraws it.
  do_moveselect(-1, -1, -1, -1);
  point(5, 5);
  trace({{5, 4}, {5, 3}, {6, 3}, {7, 3}, {7, 4}, {7, 5}});
  EXPECT_EQ(list_distance(u), 6);
  point(8, 5);
  EXPECT_EQ(movelist, (std::vector<int>{DIR_RIGHT, DIR_RIGHT, DIR_RIGHT}));
}

TEST_F(MoveSelectHand, TilesBeyondTheBudgetLeaveThePathAlone) {
  budget(4, 3);  // fuel is the tighter budget
  trace({{5, 4}, {6, 4}});
  const std::vector<int> before = movelist;
  point(9, 5);  // step 4: within the movement points but not the fuel
  EXPECT_EQ(movelist, before);
  point(9, 9);  // beyond the limited map: 999
  EXPECT_EQ(movelist, before);
  point(-1, 5);  // off the map
  point(5, 50);
  EXPECT_EQ(movelist, before);
  // The last accepted tile is still (6, 4): its neighbour extends the detour
  // instead of jumping back to the shortest path.
  point(6, 5);
  EXPECT_EQ(movelist, (std::vector<int>{DIR_UP, DIR_RIGHT, DIR_DOWN}));
}

TEST_F(MoveSelectHand, BadSidesAndSlotsChangeNothing) {
  trace({{6, 5}});
  EXPECT_EQ(do_moveselect(4, 0, 7, 5), 0);
  EXPECT_EQ(do_moveselect(0, 50, 7, 5), 50);
  EXPECT_EQ(do_moveselect(-2, -7, 7, 5), -7);
  EXPECT_EQ(movelist, (std::vector<int>{DIR_RIGHT}));
}

TEST_F(MoveSelectHand, OverlaysShowReachableTilesAndThePath) {
  budget(2, 99);
  point(5, 5);
  trace({{6, 5}, {6, 6}});
  drawqueue.clear();
  show_movable_tiles(u);
  // A diamond of radius 2: 1 + 4 + 8 tiles, rows top to bottom.
  ASSERT_EQ(drawqueue.size(), 13u);
  EXPECT_EQ(drawqueue[0].x, 5 * 32);
  EXPECT_EQ(drawqueue[0].y, 3 * 32);
  for (const drawthing& d : drawqueue) {
    EXPECT_EQ(d.type, DQ_RECTFILL);
    EXPECT_EQ(d.w, 32);
    EXPECT_EQ(d.color, makecol(255, 255, 255));
    EXPECT_FLOAT_EQ(d.alpha, 0.66f);
  }
  drawqueue.clear();
  worldmap.scrollx = 2;
  worldmap.offsety = 5;
  draw_path(u);
  ASSERT_EQ(drawqueue.size(), 3u);
  const int want[3][2] = {{5, 5}, {6, 5}, {6, 6}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(drawqueue[i].x, (want[i][0] - 2) * 32);
    EXPECT_EQ(drawqueue[i].y, want[i][1] * 32 + 5);
    EXPECT_EQ(drawqueue[i].color, makecol(255, 255, 0));
    EXPECT_FLOAT_EQ(drawqueue[i].alpha, i == 0 ? 0.66f : 0.47f);
  }
}

TEST_F(MoveSelectHand, ReachableOverlayStaysInsideTheMapAtTheCorner) {
  u->tilex = 0;
  u->tiley = 0;
  u->move = 2;
  worldmap.create_limited_pathmap(0, MT_FOOT, 0, 0, 3);
  drawqueue.clear();
  show_movable_tiles(u);
  // (0,0) (1,0) (2,0) (0,1) (1,1) (0,2)
  ASSERT_EQ(drawqueue.size(), 6u);
  for (const drawthing& d : drawqueue) {
    EXPECT_GE(d.x, 0);
    EXPECT_GE(d.y, 0);
  }
}

TEST(MoveSelectWalk, DistanceAndOverlapOfAList) {
  plain_map(10, 10);
  put(4, 3, 0, 4);  // mountain: 2 for foot
  _unit u;
  u.tilex = 3;
  u.tiley = 3;
  u.movetype = MT_FOOT;
  struct row {
    std::vector<int> list;
    int distance;
    bool overlap;
  };
  const row rows[] = {
      {{}, 0, false},
      {{DIR_RIGHT}, 2, false},
      {{DIR_RIGHT, DIR_DOWN, DIR_LEFT, DIR_UP}, 5, false},  // back on the unit's own tile
      {{DIR_RIGHT, DIR_LEFT, DIR_RIGHT}, 5, true},         // the mountain twice
      {{DIR_DOWN, DIR_DOWN, DIR_UP}, 3, true},
      {{DIR_LEFT, DIR_LEFT, DIR_LEFT, DIR_LEFT}, 102, false},  // the last step leaves the map
  };
  for (const row& r : rows) {
    movelist = r.list;
    EXPECT_EQ(list_distance(&u), r.distance) << r.list.size();
    EXPECT_EQ(move_overlap(&u), r.overlap) << r.list.size();
  }
  movelist.clear();
}
