// The map reader on the fixture map and on damaged files.
#include <sstream>
#include <string>
#include <vector>

#include "core/minimap.h"
#include "frontend/mapfile.h"
#include "frontend/mapunit.h"
#include "support/invariants.h"
#include "world_support.h"

namespace {

// A map of plain land with the given header and unit records; `end` adds the -1 marker.
std::string plain_map(int w, int h, int players, const std::vector<std::vector<int>>& records, bool end = true) {
  std::string s = std::to_string(w) + "\n" + std::to_string(h) + "\n" + std::to_string(players) + "\n";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) s += "3 ";
    s += "\n";
  }
  for (const auto& r : records)
    for (int v : r) s += std::to_string(v) + "\n";
  if (end) s += "-1\n";
  return s;
}

class MapFile : public worldtest::World {
 protected:
  void TearDown() override {
    minimap.destroy();
    // A preview keeps the map it last read by its name, and the next test's
    // file of that name is another.
    forget_minimap_preview();
    World::TearDown();
  }
  // A game already in memory, which a refused file must leave alone.
  static void previous_game() {
    worldmap.set_name("before");
    worldmap.length = 7;
    player[0].playing = 1;
    player[0].clear_units();
    player[0].create_unit(UNIT_TANK, 1, 1, 0);
    numplayers = 3;
  }
  // Slot `slot` of side p holds a unit of `type` on (x, y), and the tile carries its code.
  static void expect_unit(int p, int slot, int type, int x, int y) {
    SCOPED_TRACE(unit_name(type) + " in slot " + std::to_string(slot) + " of side " + std::to_string(p));
    const _unit& u = player[p].units[slot];
    EXPECT_EQ(u.exists, 1);
    EXPECT_EQ(u.type, type);
    EXPECT_EQ(u.tilex, x);
    EXPECT_EQ(u.tiley, y);
    EXPECT_EQ(worldmap.tiles[x][y].unit_here(), p * 100 + slot);
  }
  static void expect_previous_game() {
    EXPECT_EQ(worldmap.get_name(), "before");
    EXPECT_EQ(worldmap.length, 7);
    EXPECT_EQ(player[0].units_in_play(), 1);
    EXPECT_EQ(numplayers, 3);
  }
};

}  // namespace

TEST_F(MapFile, FixtureDuelLoadsAsAFreshGame) {
  player[3].playing = 1;
  player[3].cash = 500;
  ASSERT_TRUE(load_map_for_play(std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/maps/duel.map", "duel"));
  EXPECT_EQ(worldmap.get_name(), "duel");
  EXPECT_EQ(worldmap.length, 12);
  EXPECT_EQ(worldmap.height, 10);
  EXPECT_EQ(numplayers, 2);
  for (int p = 0; p < 4; p++) {
    EXPECT_EQ(player[p].playing, p < 2 ? 1 : 0);
    EXPECT_EQ(player[p].everplaying, p < 2 ? 1 : 0);
    EXPECT_EQ(player[p].cash, 0);
    EXPECT_EQ(player[p].power, 0);
  }
  EXPECT_TRUE(worldmap.tiles[1][1].is_HQ());
  EXPECT_TRUE(worldmap.tiles[1][1].owned_by(0));
  EXPECT_TRUE(worldmap.tiles[10][8].owned_by(1));
  EXPECT_TRUE(worldmap.tiles[1][2].is_building(BLD_BASE));
  EXPECT_TRUE(worldmap.tiles[3][4].owned_by(OWNER_NEUTRAL));
  EXPECT_EQ(worldmap.tiles[5][3].get_number(), 4);
  struct row {
    int p, slot, type, x, y;
  };
  const row units[] = {{0, 0, UNIT_INFANTRY, 3, 1}, {0, 1, UNIT_TANK, 2, 3}, {0, 2, UNIT_MECH, 3, 2},
                       {1, 0, UNIT_INFANTRY, 8, 8}, {1, 1, UNIT_TANK, 7, 5}, {1, 2, UNIT_MECH, 8, 7}};
  for (const row& r : units) expect_unit(r.p, r.slot, r.type, r.x, r.y);
  EXPECT_EQ(player[0].units_in_play(), 3);
  EXPECT_EQ(player[1].units_in_play(), 3);
  ASSERT_NE(minimap.bmp, nullptr);
  EXPECT_EQ(minimap.bmp->Width(), 48);
  EXPECT_EQ(minimap.bmp->Height(), 40);
  // Outside the size the tiles are as a reset leaves them.
  EXPECT_EQ(worldmap.tiles[12][0].unit_here(), -1);
}

TEST_F(MapFile, HeadersOutsideTheGridOrThePlayerRangeAreRefusedWhole) {
  struct row {
    std::string text;
    std::string log;
  };
  const row table[] = {
      {"0\n10\n2\n", "does not fit"},  {"51\n10\n2\n", "does not fit"}, {"12\n0\n2\n", "does not fit"},
      {"12\n60\n2\n", "does not fit"}, {"-4\n10\n2\n", "does not fit"}, {"12\n10\n1\n", "2 to 4 can play"},
      {"12\n10\n5\n", "2 to 4 can play"}, {"12\n10\n", "ends before its size"}, {"twelve\n", "ends before its size"},
  };
  for (const row& r : table) {
    previous_game();
    testsupport::write_file("bad.map", r.text);
    EXPECT_FALSE(load_map_for_play("bad.map", "bad")) << r.text;
    expect_previous_game();
    EXPECT_GE(worldtest::log_lines_containing(r.log), 1) << r.text;
  }
  EXPECT_FALSE(load_map_for_play("missing.map", "missing"));
  EXPECT_GE(worldtest::log_lines_containing("Unable to open the map missing.map"), 1);
}

TEST_F(MapFile, UnknownTileCodesAndShortTileBlocksRefuseTheFile) {
  for (const std::string code : {"150", "424", "599", "699", "-3", "799", "12345"}) {
    previous_game();
    std::string text = plain_map(4, 3, 2, {});
    text.replace(text.find("3 ", 6), 1, code);  // the first tile
    testsupport::write_file("bad.map", text);
    EXPECT_FALSE(load_map_for_play("bad.map", "bad")) << code;
    expect_previous_game();
    EXPECT_GE(worldtest::log_lines_containing("has code " + code + ", which names no tile"), 1) << code;
  }
  previous_game();
  testsupport::write_file("short.map", "4\n3\n2\n3 3 3 3\n3 3 3\n");
  EXPECT_FALSE(load_map_for_play("short.map", "short"));
  expect_previous_game();
  for (int code : {0, 4, 215, 315, 400, 423, 600, 601}) EXPECT_TRUE(tile_code_known(code)) << code;
}

TEST_F(MapFile, UnitRecordsOffTheMapOrNamingNoSideOrTypeAreSkipped) {
  const std::vector<std::vector<int>> records = {
      {4, 0, UNIT_TANK, 0},     // off the map: column 4 of a 4-wide map
      {0, 3, UNIT_TANK, 0},     // row 3 of 3
      {-2, 1, UNIT_TANK, 0},
      {1, 1, UNIT_TANK, 4},     // owner outside 0-3
      {1, 1, UNIT_TANK, -1},
      {1, 1, 18, 0},            // type outside 0-17
      {1, 1, -1, 0},
      {2, 2, UNIT_RECON, 1},    // the only sound record
  };
  testsupport::write_file("units.map", plain_map(4, 3, 2, records));
  ASSERT_TRUE(load_map_for_play("units.map", "units"));
  EXPECT_EQ(player[0].units_in_play(), 0);
  EXPECT_EQ(player[1].units_in_play(), 1);
  EXPECT_EQ(player[1].units[0].type, UNIT_RECON);
  EXPECT_EQ(worldtest::log_lines_containing("lies off the map; it is skipped"), 3);
  EXPECT_EQ(worldtest::log_lines_containing("names no player; it is skipped"), 2);
  EXPECT_EQ(worldtest::log_lines_containing("names no unit type; it is skipped"), 2);
}

// One tile, one unit: play keeps the first record on a tile, the rules
// watch finds nothing amiss, and the preview shows the same units.
TEST_F(MapFile, FixtureTileTakenTwiceKeepsTheFirstUnitOfEachTile) {
  testsupport::write_file("taken.map", testsupport::fixture_map("tile-taken-twice-play.map"));
  ASSERT_TRUE(load_map_for_play("taken.map", "taken"));
  struct row {
    int p, slot, type, x, y;
  };
  const row kept[] = {{0, 0, UNIT_TANK, 1, 1}, {0, 1, UNIT_RECON, 2, 3}, {1, 0, UNIT_MECH, 4, 2}};
  for (const row& r : kept) expect_unit(r.p, r.slot, r.type, r.x, r.y);
  EXPECT_EQ(player[0].units_in_play(), 2);
  EXPECT_EQ(player[1].units_in_play(), 1);
  invariants::watch rules;
  EXPECT_EQ(rules.check(), "");
  for (const char* dropped : {"taken.map: unit record 1 (1, 1, type 8, owner 1), Infantry of player 2, stands on a "
                              "tile an earlier record took; it is dropped",
                              "taken.map: unit record 3 (4, 2, type 17, owner 1), Tank of player 2, stands on a "
                              "tile an earlier record took; it is dropped"})
    EXPECT_EQ(worldtest::log_count(dropped), 1) << dropped;

  draw_minimap(0, 0, "taken.map");
  EXPECT_EQ(find_free_unit(), 3);
  for (const row& r : kept) {
    SCOPED_TRACE(unit_name(r.type));
    const int i = check_for_unit(r.x, r.y);
    ASSERT_NE(i, -1);
    EXPECT_EQ(mapunit[i].type, r.type);
    EXPECT_EQ(mapunit[i].player, r.p);
    EXPECT_EQ(worldmap.tiles[r.x][r.y].unit_here(), r.p * 100 + r.type) << "the preview's blip";
  }
}

TEST_F(MapFile, RecordLimitFollowsThePlayerCount) {
  // 2 players: 110 records, the first 100 count, whoever owns them; side 0
  // stops at 50, and side 2, which does not play, gets none of its 40.
  std::vector<std::vector<int>> records;
  for (int i = 0; i < 60; i++) records.push_back({i % 10, i / 10, UNIT_INFANTRY, 0});
  for (int i = 0; i < 50; i++) records.push_back({i % 10, 6 + i / 10, UNIT_MECH, 2});
  testsupport::write_file("many.map", plain_map(10, 12, 2, records));
  ASSERT_TRUE(load_map_for_play("many.map", "many"));
  EXPECT_EQ(player[0].units_in_play(), 50);
  EXPECT_EQ(player[2].units_in_play(), 0);
  EXPECT_EQ(player[2].playing, 0);
  EXPECT_EQ(worldmap.tiles[0][6].unit_here(), -1);
  EXPECT_EQ(worldtest::log_lines_containing("belongs to no side of this 2-player map; it is skipped"), 40);
  EXPECT_EQ(worldtest::log_lines_containing("many.map: the unit of player 3 at (0, 6) belongs to no side"), 1);

  // 3 players: side 2 plays and gets its units, side 3 does not.
  records = {{1, 1, UNIT_TANK, 2}, {2, 1, UNIT_TANK, 3}, {3, 1, UNIT_TANK, 1}};
  testsupport::write_file("three.map", plain_map(10, 12, 3, records));
  ASSERT_TRUE(load_map_for_play("three.map", "three"));
  EXPECT_EQ(player[1].units_in_play(), 1);
  EXPECT_EQ(player[2].units_in_play(), 1);
  EXPECT_EQ(player[3].units_in_play(), 0);
  EXPECT_EQ(worldmap.tiles[2][1].unit_here(), -1);

  // 4 players and exactly 200 records with no end marker: all of them.
  records.clear();
  for (int i = 0; i < 200; i++) records.push_back({i % 20, i / 20, UNIT_TANK, i / 50});
  testsupport::write_file("full.map", plain_map(20, 10, 4, records, false));
  ASSERT_TRUE(load_map_for_play("full.map", "full"));
  for (int p = 0; p < 4; p++) EXPECT_EQ(player[p].units_in_play(), 50) << p;
  EXPECT_EQ(worldmap.tiles[19][9].unit_here(), 349);
}

TEST_F(MapFile, ReadersShareTheHeaderAndTileRules) {
  std::istringstream in("3 2 4\n0 1 2\n300 400 601\n");
  _mapheader h;
  ASSERT_TRUE(read_map_header(in, h, "stream"));
  EXPECT_EQ(h.width, 3);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.players, 4);
  std::vector<int> codes;
  ASSERT_TRUE(read_map_tiles(in, h, codes, "stream"));
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 300, 400, 601}));
  EXPECT_TRUE(read_map_units(in, h, 150, "stream").empty());
}
