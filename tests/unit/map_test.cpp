/*
 * Tests how a map tile decodes its set and number into building kind, owner and production, and
 * how the world map bounds, queues and animates what it draws. The `_tile` cases build a bare tile
 * with `reset` then `change_type`, and check what it answers. The `MapWorld` cases work on the
 * shared `worldmap` and read the `drawqueue` entries that `draw` and `draw_tiles` leave behind.
 * Some of these cases also count log lines, to check that a bad tile or unit code is reported once
 * rather than on every pass.
 */
#include <gtest/gtest.h>

#include "world_support.h"

// Adds nothing to `worldtest::World`; it only names the fixture that the `TEST_F` cases below
// share.
class MapWorld : public worldtest::World {};

namespace {
// One row per building number, with what `_tile` should report for it. Numbers missing from the
// table (6, 7, 11, 15, 17, 20, 22) follow the same grouping.
struct building_case {
  int number;
  int kind;       // building_type
  int owner;      // owner()
  bool producing; // is_unit_producing
  bool hq;
};

// Worked out from the numbering: 0-3 headquarters of players 0-3, then
// groups of five (neutral, players 0-3) for city, base, airport, port.
const building_case buildings_table[] = {
    {0, BLD_HQ, 0, false, true},       {1, BLD_HQ, 1, false, true},        {2, BLD_HQ, 2, false, true},
    {3, BLD_HQ, 3, false, true},       {4, BLD_CITY, -1, false, false},    {5, BLD_CITY, 0, false, false},
    {8, BLD_CITY, 3, false, false},    {9, BLD_BASE, -1, true, false},     {10, BLD_BASE, 0, true, false},
    {12, BLD_BASE, 2, true, false},    {13, BLD_BASE, 3, true, false},     {14, BLD_AIRPORT, -1, true, false},
    {16, BLD_AIRPORT, 1, true, false}, {18, BLD_AIRPORT, 3, true, false},  {19, BLD_PORT, -1, true, false},
    {21, BLD_PORT, 1, true, false},    {23, BLD_PORT, 3, true, false},
};
}  // namespace

// Each row gets a fresh tile, so nothing left from the previous number can leak into the answers.
TEST(MapTiles, BuildingNumbersGiveKindOwnerAndProduction) {
  for (const building_case& c : buildings_table) {
    _tile t;
    t.reset();
    t.change_type(SET_BUILDINGS, c.number);
    SCOPED_TRACE("building number " + std::to_string(c.number));
    EXPECT_TRUE(t.is_building());
    EXPECT_EQ(t.building_type(), c.kind);
    EXPECT_EQ(t.owner(), c.owner);
    EXPECT_EQ(t.is_unit_producing(), c.producing);
    EXPECT_EQ(t.is_HQ(), c.hq);
    // Asking an HQ whether it is a building of its own kind answers false, while every other
    // building answers true.
    EXPECT_EQ(t.is_building(c.kind), !c.hq);
    // Neutral matches every neutral building and never a headquarters.
    EXPECT_EQ(t.owned_by(OWNER_NEUTRAL), c.owner == -1);
    // Each player index matches only the tile's own owner, so a neutral building matches none of
    // 0-3.
    for (int p = 0; p < 4; p++) EXPECT_EQ(t.owned_by(p), c.owner == p);
  }
}

// Number 0 is used in every set; only the buildings set decodes numbers into kinds and owners.
TEST(MapTiles, NonBuildingsHaveNoKindOrOwner) {
  for (int set : {SET_LAND, SET_RIVER, SET_SEA, SET_SHOAL, SET_SPECIAL}) {
    _tile t;
    t.reset();
    t.change_type(set, 0);
    EXPECT_FALSE(t.is_building());
    EXPECT_EQ(t.building_type(), BLD_NONE);
    EXPECT_EQ(t.owner(), -1);
    // A non-building reports owner -1, yet `owned_by(-1)` still answers false for it.
    EXPECT_FALSE(t.owned_by(-1));
    EXPECT_FALSE(t.is_unit_producing());
    EXPECT_FALSE(t.is_building(BLD_CITY));
  }
}

// `change_owner` moves a building within its group of five. For example, base 9 is neutral and
// players 0-3 follow at 10-13, so player 2 gets 9 + 2 + 1 = 12. An HQ, or a tile of another set,
// keeps its number.
TEST(MapTiles, ChangeOwnerRepacksOnlyOrdinaryBuildings) {
  struct {
    int set, number, p, expect;
  } cases[] = {
      {SET_BUILDINGS, 9, 2, 12},   // neutral base to player 2
      {SET_BUILDINGS, 5, -1, 4},   // player 0's city turns neutral
      {SET_BUILDINGS, 21, 3, 23},  // port from player 1 to 3
      {SET_BUILDINGS, 2, 0, 2},    // headquarters never change hands this way
      {SET_LAND, 3, 1, 3},         // plain land is no building
  };
  for (auto& c : cases) {
    _tile t;
    t.reset();
    t.change_type(c.set, c.number);
    t.change_owner(c.p);
    EXPECT_EQ(t.get_set(), c.set);
    EXPECT_EQ(t.get_number(), c.expect) << "from " << c.number << " to player " << c.p;
  }
  // `change_to_city` turns player 1's HQ (number 1) into the neutral city, number 4.
  _tile hq;
  hq.reset();
  hq.change_type(SET_BUILDINGS, 1);
  hq.change_to_city();
  EXPECT_EQ(hq.get_number(), 4);
  EXPECT_EQ(hq.owner(), OWNER_NEUTRAL);
}

// After `reset`, a tile holds set 0 number 3, no unit, step and temp at 999, and no animation.
TEST(MapTiles, ResetCodesAndUnitSlots) {
  _tile t;
  t.reset();
  EXPECT_EQ(t.unit_here(), -1);
  EXPECT_EQ(t.get_set(), 0);
  EXPECT_EQ(t.get_number(), 3);
  EXPECT_EQ(t.get_step(), 999);
  EXPECT_EQ(t.get_temp(), 999);
  EXPECT_EQ(t.anim, -1);
  EXPECT_EQ(t.animset, -1);
  t.change_type(6, 0);
  EXPECT_TRUE(t.same_type(6, 0));
  // The single-argument form packs the tile as set * 100 + number, so set 6 number 0 is 600.
  EXPECT_TRUE(t.same_type(600));
  EXPECT_FALSE(t.same_type(601));
  // A unit code packs player * 100 + slot: player 3, slot 17 gives 317. A slot of -1 or a player
  // of -1 leaves the tile empty (-1).
  t.set_unit(3, 17);
  EXPECT_EQ(t.unit_here(), 317);
  t.set_unit(3, -1);
  EXPECT_EQ(t.unit_here(), -1);
  t.set_unit(-1, 4);
  EXPECT_EQ(t.unit_here(), -1);
}

TEST_F(MapWorld, MapResetAndOffMapQuestions) {
  EXPECT_EQ(worldmap.get_name(), "");
  EXPECT_EQ(worldmap.pathlimit, 12);
  EXPECT_EQ(worldmap.length, 20);
  EXPECT_EQ(worldmap.height, 15);
  // These units lie inside the tiles array but outside the 20 x 15 map, so `any_unit_here` must
  // ignore them.
  worldmap.tiles[25][5].unit = 3;   // left over beyond the map's width
  worldmap.tiles[5][20].unit = 104; // and beyond its height
  worldmap.tiles[4][4].unit = 7;
  EXPECT_EQ(any_unit_here(4, 4), 7);
  EXPECT_EQ(any_unit_here(25, 5), -1);
  EXPECT_EQ(any_unit_here(5, 20), -1);
  EXPECT_EQ(any_unit_here(-1, 0), -1);
  EXPECT_EQ(any_unit_here(0, -3), -1);
  // A size from a damaged file does not open the way past the grid.
  worldmap.length = 70;
  worldmap.height = 70;
  // `in_bounds` still refuses these points when length and height are 70, so the check never
  // reaches past the tiles array.
  EXPECT_FALSE(worldmap.in_bounds(50, 0));
  EXPECT_FALSE(worldmap.in_bounds(0, 60));
  EXPECT_EQ(any_unit_here(55, 55), -1);
  EXPECT_EQ(intmin(3, -2), -2);
}

// A tile with no animation entry is queued as one full-alpha `DQ_BLIT` at the screen point it was
// given.
TEST_F(MapWorld, PlainTileQueuesItsPicture) {
  paint(2, 1, SET_SEA, 1);
  worldmap.tiles[2][1].draw(64, 32);
  ASSERT_EQ(drawqueue.size(), 1u);
  EXPECT_EQ(drawqueue[0].type, DQ_BLIT);
  EXPECT_EQ(drawqueue[0].bmp, sea.bmp(1));
  EXPECT_EQ(drawqueue[0].x, 64);
  EXPECT_EQ(drawqueue[0].y, 32);
  EXPECT_FLOAT_EQ(drawqueue[0].alpha, 1.0f);
}

// Only the first entry whose set and number match is used. The land entry does not match, and the
// second river entry is never reached.
TEST_F(MapWorld, AnimatedTileStepsThroughItsFramesAndRestartsOnChange) {
  animated_tiles.push_back(animtiles{SET_LAND, 0, 1, 0.5f});  // a decoy before the real entry
  animated_tiles.push_back(animtiles{SET_RIVER, 0, 4, 0.08f});
  animated_tiles.push_back(animtiles{SET_RIVER, 0, 9, 1.0f});  // a later match is never taken
  paint(0, 0, SET_RIVER, 0);
  _tile& t = worldmap.tiles[0][0];
  std::vector<int> shown;
  for (int i = 0; i < 200; i++) {
    drawqueue.clear();
    t.draw(0, 0);
    ASSERT_EQ(drawqueue.size(), 1u);
    ASSERT_EQ(drawqueue[0].type, DQ_BLIT_CLIPPED);
    EXPECT_EQ(drawqueue[0].w, 32);
    EXPECT_EQ(drawqueue[0].sy, 0);
    // Each frame sits 32 pixels further along the strip, so `sx / 32` is the frame index.
    shown.push_back(drawqueue[0].sx / 32);
  }
  EXPECT_EQ(t.anim, 1);
  // At 0.08 a draw each frame lasts 12 or 13 draws; the four frames repeat from 0.
  int run = 1;
  for (size_t i = 1; i < shown.size(); i++) {
    ASSERT_GE(shown[i], 0);
    ASSERT_LE(shown[i], 3);
    if (shown[i] == shown[i - 1]) {
      run++;
      continue;
    }
    EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 4) << "at draw " << i;
    // Only runs that start after the first change are held to 12 or 13 draws (1 / 0.08 = 12.5).
    if (i > 13) EXPECT_TRUE(run == 12 || run == 13) << "frame " << shown[i - 1] << " lasted " << run;
    run = 1;
  }
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[11], 0);
  EXPECT_EQ(shown[13], 1);

  // Painting the tile (or a capture) restarts the animation.
  paint(0, 0, SET_LAND, 3);
  drawqueue.clear();
  t.draw(0, 0);
  EXPECT_EQ(drawqueue[0].type, DQ_BLIT);
  paint(0, 0, SET_RIVER, 0);
  drawqueue.clear();
  t.draw(0, 0);
  EXPECT_EQ(drawqueue[0].sx, 0);
  // Repainting restarts the counter at zero, so a single draw leaves it at one step, 0.08, and
  // shows frame 0.
  EXPECT_FLOAT_EQ(t.animframe, 0.08f);
}

// Numbers 30 and -4 are skipped on each of the 10 passes, so each pass blits 20 * 15 - 2 = 298
// tiles. Each message is logged once until `worldmap.reset`, after which it is logged again.
TEST_F(MapWorld, TileNumberBeyondItsSetDrawsNothingAndLogsOncePerMapLoad) {
  paint(1, 1, SET_LAND, 30);  // the land set holds pictures 0-29 here
  paint(2, 1, SET_LAND, -4);
  for (int i = 0; i < 10; i++) worldmap.draw_tiles(false);
  size_t tiles_drawn = 0;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_BLIT) tiles_drawn++;
  EXPECT_EQ(tiles_drawn, 10u * (20 * 15 - 2));
  EXPECT_EQ(worldtest::log_count("Tile set 0 has no picture 30; such tiles are not drawn"), 1);
  EXPECT_EQ(worldtest::log_count("Tile set 0 has no picture -4; such tiles are not drawn"), 1);
  worldmap.reset();
  paint(1, 1, SET_LAND, 30);
  worldmap.draw_tiles(false);
  EXPECT_EQ(worldtest::log_count("Tile set 0 has no picture 30; such tiles are not drawn"), 2);
}

TEST_F(MapWorld, WindowSkipsTilesBeyondTheMapEdges) {
  // A full view from column -1: 21 columns, of which tiles -1 and 20 are off
  // a 20-wide map; rows -1..14, of which row -1 is off.
  worldmap.draw_tiles(false);
  EXPECT_EQ(drawqueue.size(), 20u * 15u);
  EXPECT_EQ(drawqueue[0].x, 0);
  EXPECT_EQ(drawqueue[0].y, 0);

  drawqueue.clear();
  worldmap.scrollx = 5;
  worldmap.scrolly = 2;
  worldmap.offsetx = 7;
  worldmap.offsety = -3;
  // With scroll (5, 2), column 4 is drawn at (4 - 5) * 32 + 7 = -25 and row 1 at (1 - 2) * 32 - 3
  // = -35. The last tile, (19, 14), lands at 14 * 32 + 7 and 12 * 32 - 3.
  worldmap.draw_tiles(false);
  // Columns 4..19 (16) and rows 1..14 (14) lie in the map.
  ASSERT_EQ(drawqueue.size(), 16u * 14u);
  EXPECT_EQ(drawqueue[0].x, -32 + 7);
  EXPECT_EQ(drawqueue[0].y, -32 - 3);
  EXPECT_EQ(drawqueue.back().x, 14 * 32 + 7);
  EXPECT_EQ(drawqueue.back().y, 12 * 32 - 3);
}

TEST_F(MapWorld, UnitsAreQueuedAfterEveryTileOfTheWindow) {
  player[1].create_unit(UNIT_TANK, 3, 2, 1);
  player[0].create_unit(UNIT_INFANTRY, 1, 4, 0);
  // The 5 x 5 window queues 25 tile blits first; the two unit sprites follow only after all of
  // them.
  worldmap.draw_tiles(0, 0, 5, 5, true);
  ASSERT_GE(drawqueue.size(), 27u);
  for (int i = 0; i < 25; i++) EXPECT_EQ(drawqueue[i].type, DQ_BLIT);
  // The upper unit is queued first; each not-ready unit shows its grey sprite.
  EXPECT_EQ(drawqueue[25].type, DQ_ROTATE_TINTED_SPRITE);
  EXPECT_EQ(drawqueue[25].bmp, units[1][UNIT_TANK].bmp(0));
  EXPECT_EQ(drawqueue.back().type, DQ_ROTATE_TINTED_SPRITE);
  EXPECT_EQ(drawqueue.back().bmp, units[0][UNIT_INFANTRY].bmp(0));
}

TEST_F(MapWorld, UnitPassDrawsDestroyedUnitsUntilTheirExplosionExceptDuringTeleports) {
  const int slot = player[2].create_unit(UNIT_RECON, 0, 0, 2);
  _unit& u = player[2].units[slot];
  struct {
    int exists, moving, state;
    bool animating;
    bool drawn;
  } cases[] = {
      {1, 0, PS_NOTHING_HAPPENING, false, true},
      {1, 1, PS_NOTHING_HAPPENING, false, false},  // the movement step draws it
      {1, 0, PS_UNIT_TELEPORTING, true, true},
      {0, 0, PS_NOTHING_HAPPENING, false, true},   // destroyed, awaiting its explosion
      {0, 0, PS_UNIT_TELEPORTING, false, false},
      {0, 0, PS_AI, true, false},
  };
  for (auto& c : cases) {
    u.exists = (short)c.exists;
    u.moving = (short)c.moving;
    // `draw_unit` reads `var.state` and `ai_unit_animating` as globals, so each row sets them
    // before drawing.
    var.state = c.state;
    ai_unit_animating = c.animating;
    drawqueue.clear();
    worldmap.tiles[0][0].draw_unit(0, 0, nullptr);
    EXPECT_EQ(!drawqueue.empty(), c.drawn) << "exists " << c.exists << " moving " << c.moving << " state "
                                           << c.state;
  }
}

// Five passes over the same two tiles queue only tile blits and log each bad code only once.
TEST_F(MapWorld, UnitCodeNamingNoSlotDrawsNothingAndLogsOnce) {
  worldmap.tiles[3][3].unit = 477;
  worldmap.tiles[4][3].unit = 450;
  for (int i = 0; i < 5; i++) worldmap.draw_tiles(3, 3, 2, 1, true);
  for (const drawthing& d : drawqueue) EXPECT_EQ(d.type, DQ_BLIT);
  EXPECT_EQ(worldtest::log_count("A tile holds the unit code 477, which names no unit slot"), 1);
  EXPECT_EQ(worldtest::log_count("A tile holds the unit code 450, which names no unit slot"), 1);
}
