#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/beaches.h"
#include "core/map.h"

namespace {

// One character a tile: '.' plain, 'b' beach, 'B' deep shoal (sea),
// 'P' a port of player 1, 'n' a neutral port, 'c' a city, 's' sea,
// 'T' teleporter, 'X' impassable block, 'q' a special tile counted as sea.
void load(const std::vector<std::string>& rows) {
  worldmap.reset();
  worldmap.height = (int)rows.size();
  worldmap.length = (int)rows[0].size();
  for (int y = 0; y < worldmap.height; y++) {
    for (int x = 0; x < worldmap.length; x++) {
      _tile& t = worldmap.tiles[x][y];
      switch (rows[y][x]) {
        case 'b': t.change_type(SET_SHOAL, (x + y) % 25); break;
        case 'B': t.change_type(SET_SHOAL, 25); break;
        case 'P': t.change_type(SET_BUILDINGS, 21); break;
        case 'n': t.change_type(SET_BUILDINGS, 19); break;
        case 'c': t.change_type(SET_BUILDINGS, 4); break;
        case 's': t.change_type(SET_SEA, 0); break;
        case 'T': t.change_type(SET_SPECIAL, 0); break;
        case 'X': t.change_type(SET_SPECIAL, 1); break;
        case 'q': t.change_type(SET_SPECIAL, 2); break;
        default: t.change_type(SET_LAND, 3); break;
      }
    }
  }
}

std::vector<_loc> locs(std::initializer_list<std::pair<int, int>> l) {
  std::vector<_loc> v;
  for (const auto& p : l) v.push_back(_loc(p.first, p.second));
  return v;
}

}  // namespace

TEST(Beaches, NoLandingTilesAndNoTeleportersGiveEmptyLists) {
  load({"..ss", "cXqB", "s..."});
  beaches.resize(3);
  teleports.resize(2);
  get_connected_beaches();
  get_teleports();
  EXPECT_TRUE(beaches.empty());
  EXPECT_TRUE(teleports.empty());
}

TEST(Beaches, GroupsInRowOrderPortsJoinCornersSplit) {
  load({".bb..T",
        "..b.b.",
        "P..b..",
        "b....T",
        "..T..."});
  get_connected_beaches();
  ASSERT_EQ(beaches.size(), 4u);
  EXPECT_EQ(beaches[0].locs, locs({{1, 0}, {2, 0}, {2, 1}}));
  EXPECT_EQ(beaches[1].locs, locs({{4, 1}}));  // touches (3, 2) only at a corner
  EXPECT_EQ(beaches[2].locs, locs({{0, 2}, {0, 3}}));  // the port leads its beach
  EXPECT_EQ(beaches[3].locs, locs({{3, 2}}));
  get_teleports();
  EXPECT_EQ(teleports, locs({{5, 0}, {5, 3}, {2, 4}}));
}

TEST(Beaches, FillIsDepthFirstFromTheFirstTileInRowOrder) {
  // From (1, 1) the fill follows (0, 1) down and round the whole bend before
  // it comes back for (2, 1); the neutral port on (3, 2) is part of the bend.
  load({".b..",
        "bbb.",
        "bb.n",
        ".bbb"});
  get_connected_beaches();
  ASSERT_EQ(beaches.size(), 1u);
  EXPECT_EQ(beaches[0].locs,
            locs({{1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {2, 1}}));
}

TEST(Beaches, LandingTileTests) {
  load({"bBPnc", "sTXq."});
  struct row {
    int x, y;
    bool beach;
  };
  const row rows[] = {{0, 0, true},  {1, 0, false}, {2, 0, true},  {3, 0, true},  {4, 0, false},
                      {0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 1, false},
                      {-1, 0, false}, {5, 0, false}, {0, 2, false}, {0, -1, false}};
  for (const row& r : rows) EXPECT_EQ(is_beach(r.x, r.y), r.beach) << r.x << "," << r.y;
  get_connected_beaches();
  EXPECT_TRUE(beach_already_listed(3, 0));
  EXPECT_FALSE(beach_already_listed(1, 0));
  EXPECT_FALSE(beach_already_listed(-1, -1));
  // A group number that names no group adds nothing.
  const size_t before = beaches.size();
  add_surrounding_beaches(7, 0, 0);
  add_surrounding_beaches(-1, 0, 0);
  EXPECT_EQ(beaches.size(), before);
}

TEST(Beaches, WholeMapBeachIsOneGroupAndADamagedSizeIsHeldToTheGrid) {
  load(std::vector<std::string>(50, std::string(50, 'b')));
  worldmap.length = 70;
  worldmap.height = 400;
  get_connected_beaches();
  ASSERT_EQ(beaches.size(), 1u);
  EXPECT_EQ(beaches[0].locs.size(), 2500u);
  EXPECT_EQ(beaches[0].locs[0], _loc(0, 0));
  // Depth first with left tried first: the fill runs right along row 0 to
  // the end before turning down.
  EXPECT_EQ(beaches[0].locs[49], _loc(49, 0));
  EXPECT_EQ(beaches[0].locs[50], _loc(49, 1));
}
