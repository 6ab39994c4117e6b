// The map editor: the writer's round trip and layout, the map check, and the
// editing screen and its dialogs driven tick by tick with a faked pointer.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/minimap.h"
#include "editors/mapedit.h"
#include "frontend/mapfile.h"
#include "frontend/maplist.h"
#include "presentation/gameoptions.h"
#include "presentation/listbox.h"
#include "presentation/settings.h"
#include "frontend/mapunit.h"
#include "layout_support.h"
#include "opponent/ai_types.h"
#include "presentation/commit.h"
#include "presentation/mouse.h"
#include "world_support.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

// The header and tiles of a 20 x 15 two-player map file, every tile `tile`;
// the unit records and their end mark follow.
std::string map_text_20x15(int tile) {
  std::string text = "20\n15\n2\n";
  for (int y = 0; y < 15; y++) {
    for (int x = 0; x < 20; x++) text += std::to_string(tile) + " ";
    text += "\n";
  }
  return text;
}

// HQ, city, base numbers of the buildings set for player index p.
int hq(int p) { return p; }
int city(int p) { return 4 + p + 1; }
int base(int p) { return 9 + p + 1; }

class MapEditTest : public worldtest::World {
 protected:
  ol::Bitmap unitpics[72];
  void SetUp() override {
    World::SetUp();
    for (int i = 0; i < 72; i++) mapunits[i] = &unitpics[i];
    clear_all_units();
    theai = defaultai;
    mapedit_rearm();
    dropped_map_units().clear();
    release_all();
  }
  void TearDown() override {
    commit_fault = nullptr;
    release_all();
    // A map the editor was left holding would make the next test's Quit ask.
    mapedit_rearm();
    minimap.destroy();
    World::TearDown();
  }
  static void release_all() {
    feed_pointer(320, 240, 0);
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
  }
  // One tick of the editing screen with the pointer at (x, y) and buttons b.
  static int tick(int x, int y, int b) {
    feed_pointer(x, y, b);
    take_pointer_events();
    drawqueue.clear();
    return medit();
  }
  // A press and release over a button, as the screen sees it over two ticks;
  // returns the second tick's result.
  template <class F>
  static int click(int x, int y, F screen) {
    feed_pointer(x, y, 0);
    feed_buttons(1);
    take_pointer_events();
    screen();
    feed_buttons(0);
    take_pointer_events();
    return screen();
  }
  // The editing screen set up on a w x h map with palette tab `set`, entry `sel`.
  void edit_map(int w, int h, int set, int sel) {
    worldmap.length = w;
    worldmap.height = h;
    tick(320, 240, 0);
    medit_vars().set = set;
    medit_vars().selected = sel;
    draw_selection(set, 0);
  }
  static int tile_code(int x, int y) { return worldmap.tiles[x][y].get_set() * 100 + worldmap.tiles[x][y].get_number(); }
};

// ---- the writer ----

TEST_F(MapEditTest, MapWriterRoundTripOfEveryShippedMapIsByteIdentical) {
  testsupport::enter_game_copy();
  refresh_maplist();
  ASSERT_GE(maplist.size(), 9u);
  for (const std::string& name : std::vector<std::string>(maplist)) {
    SCOPED_TRACE(name);
    const std::string original = read_file("maps/" + name + ".map");
    ASSERT_TRUE(load_editor_map(name));
    EXPECT_EQ(worldmap.get_name(), name);
    ASSERT_TRUE(write_map_files(name + "Copy"));
    const std::string written = read_file("maps/" + name + "Copy.map");
    EXPECT_EQ(written, original);
    EXPECT_EQ(read_file("maps/" + name + "Copy.ai"), read_file("maps/" + name + ".ai"));
    struct stat st;
    for (const std::string& left : {"Copy.map.tmp", "Copy.ai.tmp", "Copy.map.commit"})
      EXPECT_NE(stat(("maps/" + name + left).c_str(), &st), 0) << "left behind: " << left;

    // The game's own reader sees the same map.
    std::istringstream in(written);
    _mapheader h;
    std::vector<int> codes;
    ASSERT_TRUE(read_map_header(in, h, name));
    ASSERT_TRUE(read_map_tiles(in, h, codes, name));
    EXPECT_EQ(h.width, worldmap.length);
    EXPECT_EQ(h.height, worldmap.height);
    for (int y = 0; y < h.height; y++)
      for (int x = 0; x < h.width; x++) ASSERT_EQ(codes[(size_t)y * h.width + x], tile_code(x, y));
    std::vector<_maprecord> recs = read_map_units(in, h, 200, name);
    ASSERT_EQ((int)recs.size(), (int)(find_free_unit() == -1 ? 200 : find_free_unit()));
    for (size_t i = 0; i < recs.size(); i++) {
      EXPECT_EQ(recs[i].x, mapunit[i].x);
      EXPECT_EQ(recs[i].y, mapunit[i].y);
      EXPECT_EQ(recs[i].type, mapunit[i].type);
      EXPECT_EQ(recs[i].owner, mapunit[i].player);
    }
  }
}

TEST_F(MapEditTest, MapWriterPlayerCountFollowsTheHighestOfPlayersThreeAndFour) {
  struct row {
    std::vector<int> hqs;
    const char* count;
  } rows[] = {
      {{0, 1, 3}, "4"}, {{0, 1, 2}, "3"}, {{}, "2"}, {{0, 1}, "2"}, {{3}, "4"}, {{2}, "3"}, {{0, 1, 2, 3}, "4"},
  };
  for (const row& r : rows) {
    worldmap.reset();
    int x = 0;
    for (int p : r.hqs) paint(x++, 0, SET_BUILDINGS, hq(p));
    std::istringstream in(map_file_text());
    std::string w, h, count;
    std::getline(in, w);
    std::getline(in, h);
    std::getline(in, count);
    EXPECT_EQ(count, r.count) << "HQs: " << r.hqs.size();
  }
}

TEST_F(MapEditTest, MapWriterLayoutOfASmallMapWithAndWithoutUnits) {
  paint(19, 14, SET_SEA, 0);
  std::string expect = "20\n15\n2\n";
  for (int y = 0; y < 15; y++) {
    for (int x = 0; x < 20; x++) expect += (x == 19 && y == 14) ? "200 " : "3 ";
    expect += "\n";
  }
  EXPECT_EQ(map_file_text(), expect + "-1\n");

  new_unit(2, 3, UNIT_TANK, 1, 0);
  new_unit(40, 40, UNIT_INFANTRY, 3, 0);  // off the map, still written
  EXPECT_EQ(map_file_text(), expect + "2\n3\n17\n1\n40\n40\n8\n3\n-1\n");

  clear_all_units();
  for (int i = 0; i < 200; i++) new_unit(i % 50, i / 50, UNIT_APC, i / 50, 0);
  const std::string full = map_file_text();
  EXPECT_EQ(full.substr(full.size() - 9), "49\n3\n1\n3\n") << "no end marker after the 200th unit";
}

TEST_F(MapEditTest, MapWriterSaveStepWritesBothFilesAndShowsMapSaved) {
  global.particles = 1;
  mkdir("maps", 0755);
  worldmap.set_name("Fjord");
  paint(1, 1, SET_BUILDINGS, hq(0));
  theai.weight[UNIT_TANK] = 7;
  theai.limit[UNIT_TANK] = 3;
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  const std::string map1 = read_file("maps/Fjord.map"), ai1 = read_file("maps/Fjord.ai");
  EXPECT_EQ(map1, map_file_text());
  EXPECT_NE(ai1.find("Tank\nweight 7\nlimit 3\n"), std::string::npos);
  EXPECT_EQ(std::count(ai1.begin(), ai1.end(), '\n'), 54);
  bool saved_text = false;
  for (const _particle& p : p_effects) saved_text |= p.text == "Map Saved";
  EXPECT_TRUE(saved_text);

  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  EXPECT_EQ(read_file("maps/Fjord.map"), map1);
  EXPECT_EQ(read_file("maps/Fjord.ai"), ai1);

  worldmap.set_name("Fjord2");
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  EXPECT_EQ(read_file("maps/Fjord.map"), map1) << "the old name's files stay";
}

TEST_F(MapEditTest, MapWriterFailuresStayUpUntilEnter) {
  struct row {
    std::string name, message;
  } rows[] = {
      {"", "The map needs a name"},
      {"NoFolder", "Unable to save NoFolder"},  // no "maps" folder in this directory
      {"../escape", "Unable to save ../escape"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    worldmap.set_name(r.name);
    EXPECT_EQ(save_map(), MAPEDIT_SAVE);
    EXPECT_EQ(save_map(), MAPEDIT_SAVE);
    ASSERT_EQ(map_message_lines().size(), 1u);
    EXPECT_EQ(map_message_lines()[0], r.message);
    key[KEY_ENTER] = 1;
    EXPECT_EQ(save_map(), MAPEDIT_EDIT);
    key[KEY_ENTER] = 0;
  }
  struct stat st;
  EXPECT_NE(stat("../escape.map", &st), 0);
  // While the message is up nothing is written again, even once it could
  // be: only the player's next save writes.
  worldmap.set_name("Later");
  EXPECT_EQ(save_map(), MAPEDIT_SAVE);
  mkdir("maps", 0755);
  EXPECT_EQ(save_map(), MAPEDIT_SAVE);
  EXPECT_NE(stat("maps/Later.map", &st), 0);
  key[KEY_ENTER] = 1;
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  key[KEY_ENTER] = 0;
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  EXPECT_FALSE(read_file("maps/Later.map").empty());
}

// The map and its profile go in together: a profile that cannot be written
// keeps the old map file too, and the editor says so.
TEST_F(MapEditTest, AProfileThatCannotBeWrittenKeepsTheOldMapAndSaysSo) {
  mkdir("maps", 0755);
  write_file("maps/Fjord.map", "the old map");
  std::filesystem::create_directories("maps/Fjord.ai/inside");
  worldmap.set_name("Fjord");
  EXPECT_EQ(save_map(), MAPEDIT_SAVE);
  ASSERT_EQ(map_message_lines().size(), 1u);
  EXPECT_EQ(map_message_lines()[0], "Unable to save Fjord");
  EXPECT_EQ(read_file("maps/Fjord.map"), "the old map");
  key[KEY_ENTER] = 1;
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  key[KEY_ENTER] = 0;
}

// A full folder: the save is tried once, for the one time the player asked,
// however long the box says so; space freed meanwhile changes nothing
// until the player saves again.
namespace {
int map_opens = 0;
int full_folder(commit_step step, const std::string& path) {
  if (step == CS_OPEN && path == "maps/Fjord.map.tmp") map_opens++;
  return step == CS_WRITE ? ENOSPC : 0;
}
}  // namespace

TEST_F(MapEditTest, AFullFolderIsWrittenOnceForEachSaveThePlayerAsksFor) {
  mkdir("maps", 0755);
  write_file("maps/Fjord.map", "the old map");
  write_file("maps/Fjord.ai", "its old profile");
  worldmap.set_name("Fjord");
  paint(1, 1, SET_BUILDINGS, hq(0));
  map_opens = 0;
  commit_fault = full_folder;
  for (int t = 0; t < 100; t++) {
    ASSERT_EQ(save_map(), MAPEDIT_SAVE) << "tick " << t;
    ASSERT_EQ(map_message_lines(), std::vector<std::string>{"Unable to save Fjord"}) << "tick " << t;
  }
  EXPECT_EQ(map_opens, 1) << "the save was tried again while the box was up";
  // Space is freed while the box is still up.
  commit_fault = nullptr;
  for (int t = 0; t < 100; t++) ASSERT_EQ(save_map(), MAPEDIT_SAVE);
  EXPECT_EQ(read_file("maps/Fjord.map"), "the old map");
  EXPECT_EQ(read_file("maps/Fjord.ai"), "its old profile");
  key[KEY_ENTER] = 1;
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  key[KEY_ENTER] = 0;
  EXPECT_EQ(read_file("maps/Fjord.map"), "the old map");
  // The player saves again.
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  EXPECT_EQ(read_file("maps/Fjord.map"), map_file_text());
}

// A name typed with a folder in it is the map's name from then on: its save
// is refused with the message and the file under the old name stays as it was.
TEST_F(MapEditTest, ATypedNameThatCannotBeSavedNeverSavesUnderTheOldName) {
  mkdir("maps", 0755);
  worldmap.set_name("Shipped");
  write_file("maps/Shipped.map", "kept");
  take_map_name("_CANCEL_");
  EXPECT_EQ(worldmap.get_name(), "Shipped");
  take_map_name("Shipp/v2");
  EXPECT_EQ(worldmap.get_name(), "Shipp/v2");
  EXPECT_EQ(save_map(), MAPEDIT_SAVE);
  ASSERT_EQ(map_message_lines().size(), 1u);
  EXPECT_EQ(map_message_lines()[0], "Unable to save Shipp/v2");
  EXPECT_EQ(read_file("maps/Shipped.map"), "kept");
  key[KEY_ENTER] = 1;
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  key[KEY_ENTER] = 0;
}

TEST_F(MapEditTest, MapWriterDeleteRemovesMapAndProfileOnlyInsideMaps) {
  mkdir("maps", 0755);
  write_file("maps/Gone.map", "x");
  write_file("maps/Gone.ai", "x");
  write_file("Outside.map", "x");
  delete_map("Gone");
  delete_map("../Outside");
  delete_map("Never");
  struct stat st;
  EXPECT_NE(stat("maps/Gone.map", &st), 0);
  EXPECT_NE(stat("maps/Gone.ai", &st), 0);
  EXPECT_EQ(stat("Outside.map", &st), 0);
}

// ---- the map check ----

TEST_F(MapEditTest, MapCheckFindings) {
  struct row {
    const char* what;
    std::vector<std::pair<int, int>> buildings;  // (set 4 number, unused)
    std::vector<int> unit_owners;
    std::vector<std::string> expect;
  } rows[] = {
      {"empty map", {}, {}, {"Player 1 has no HQ", "Player 2 has no HQ"}},
      {"only player 1 HQ", {{hq(0), 0}}, {}, {"Player 2 has no HQ", "Player 1 has no bases or units"}},
      {"both HQs with bases", {{hq(0), 0}, {hq(1), 0}, {base(0), 0}, {base(1), 0}}, {}, {}},
      {"HQ and a city only", {{hq(0), 0}, {hq(1), 0}, {city(0), 0}}, {1}, {"Player 1 has no bases or units"}},
      {"units of player 3 without HQ",
       {{hq(0), 0}, {hq(1), 0}},
       {0, 1, 2},
       {"Player 3 has no HQ", "Player 3 is not on the map: 1 unit, at 2, 5"}},
      {"units of player 4 on a two-player map",
       {{hq(0), 0}, {hq(1), 0}, {base(0), 0}, {base(1), 0}},
       {3, 0, 3, 3},
       {"Player 4 has no HQ", "Player 4 is not on the map: 3 units, first at 0, 5"}},
      {"player 4's HQ brings player 3 onto the map",
       {{hq(0), 0}, {hq(1), 0}, {hq(3), 0}},
       {0, 1, 2, 3},
       {"Player 3 has no HQ"}},
      {"city of player 3 alone", {{hq(0), 0}, {hq(1), 0}, {city(2), 0}}, {0, 1}, {}},
      {"base of player 4 without HQ", {{hq(0), 0}, {hq(1), 0}, {base(3), 0}}, {0, 1}, {"Player 4 has no HQ"}},
      {"player 4 HQ alone", {{hq(0), 0}, {hq(1), 0}, {hq(3), 0}}, {0, 1}, {"Player 4 has no bases or units"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    worldmap.reset();
    clear_all_units();
    int x = 0;
    for (auto b : r.buildings) paint(x++, 2, SET_BUILDINGS, b.first);
    int ux = 0;
    for (int o : r.unit_owners) new_unit(ux++, 5, UNIT_INFANTRY, o, 0);
    EXPECT_EQ(mcheck(), MAPEDIT_CHECK);
    EXPECT_EQ(map_message_lines(), r.expect);
    key[KEY_ENTER] = 1;
    EXPECT_EQ(mcheck(), MAPEDIT_EDIT);
    key[KEY_ENTER] = 0;
  }
}

TEST_F(MapEditTest, MapCheckCollectsOncePerVisit) {
  EXPECT_EQ(mcheck(), MAPEDIT_CHECK);
  paint(0, 0, SET_BUILDINGS, hq(0));
  EXPECT_EQ(mcheck(), MAPEDIT_CHECK);
  EXPECT_EQ(map_message_lines().size(), 2u) << "findings stay as collected on the first tick";
  key[KEY_ENTER] = 1;
  mcheck();
  key[KEY_ENTER] = 0;
  mcheck();
  EXPECT_EQ(map_message_lines(), (std::vector<std::string>{"Player 2 has no HQ", "Player 1 has no bases or units"}));
}

// ---- painting and placing ----

TEST_F(MapEditTest, MapEditPaintsEveryTileTheHeldPointerPasses) {
  edit_map(30, 20, SET_SEA, 5);
  for (int x = 0; x < 4; x++) tick(x * 32 + 10, 2 * 32 + 10, 1);
  for (int x = 0; x < 4; x++) EXPECT_EQ(tile_code(x, 2), 205) << x;
  EXPECT_EQ(tile_code(4, 2), 3);
  // The pointer over the panel paints nothing.
  tick(5 * 32, 390, 1);
  EXPECT_EQ(tile_code(5, 12), 3);
  // With no entry chosen nothing is painted.
  medit_vars().selected = -1;
  tick(6 * 32 + 4, 32 + 4, 1);
  EXPECT_EQ(tile_code(6, 1), 3);
}

TEST_F(MapEditTest, MapEditPaintsWhereTheViewIs) {
  edit_map(40, 30, SET_RIVER, 2);
  key[KEY_RIGHT] = 1;
  for (int i = 0; i < 8; i++) tick(320, 240, 0);  // two tiles
  key[KEY_RIGHT] = 0;
  tick(320, 240, 0);
  EXPECT_EQ(worldmap.scrollx, 2);
  tick(0 * 32 + 3, 0 * 32 + 3, 1);
  EXPECT_EQ(tile_code(2, 0), 102);
}

TEST_F(MapEditTest, MapEditOneHQPerPlayer) {
  edit_map(30, 20, SET_BUILDINGS, hq(1));
  paint(10, 5, SET_BUILDINGS, hq(1));
  paint(11, 5, SET_BUILDINGS, hq(0));
  tick(3 * 32 + 1, 3 * 32 + 1, 1);
  EXPECT_EQ(tile_code(3, 3), 400 + hq(1));
  EXPECT_EQ(tile_code(10, 5), 3) << "the old HQ of player 2 becomes plain land";
  EXPECT_EQ(tile_code(11, 5), 400 + hq(0)) << "another player's HQ stays";
  tick(3 * 32 + 1, 3 * 32 + 1, 0);
  tick(3 * 32 + 1, 3 * 32 + 1, 1);
  EXPECT_EQ(tile_code(3, 3), 400 + hq(1)) << "laid on itself it stays";
}

TEST_F(MapEditTest, MapEditPlacesChangesAndRemovesUnits) {
  edit_map(30, 20, SET_UNITS, UNIT_TANK * 4 + 2);
  tick(5 * 32 + 8, 4 * 32 + 8, 1);
  ASSERT_EQ(check_for_unit(5, 4), 0);
  EXPECT_EQ(mapunit[0].type, UNIT_TANK);
  EXPECT_EQ(mapunit[0].player, 2);
  medit_vars().selected = UNIT_MECH * 4 + 0;
  tick(5 * 32 + 8, 4 * 32 + 8, 1);
  EXPECT_EQ(mapunit[0].type, UNIT_MECH);
  EXPECT_EQ(mapunit[0].player, 0);
  EXPECT_EQ(find_free_unit(), 1);
  EXPECT_EQ(tile_code(5, 4), 3) << "placing a unit never paints";

  // Ctrl with the left button removes; on an empty tile it does nothing.
  key[KEY_LCONTROL] = 1;
  tick(9 * 32 + 8, 4 * 32 + 8, 1);
  EXPECT_EQ(find_free_unit(), 1);
  tick(5 * 32 + 8, 4 * 32 + 8, 1);
  EXPECT_EQ(find_free_unit(), 0);
  medit_vars().set = SET_SEA;
  medit_vars().selected = 0;
  tick(6 * 32 + 8, 4 * 32 + 8, 1);
  EXPECT_EQ(tile_code(6, 4), 3) << "Ctrl never paints";
  key[KEY_LCONTROL] = 0;

  // A 51st unit of one player on an empty tile is refused.
  for (int i = 0; i < 50; i++) new_unit(i % 25, 15 + i / 25, UNIT_APC, 1, 0);
  medit_vars().set = SET_UNITS;
  medit_vars().selected = UNIT_APC * 4 + 1;
  tick(8 * 32 + 8, 8 * 32 + 8, 1);
  EXPECT_EQ(check_for_unit(8, 8), -1);
  EXPECT_EQ(units_for_player(1), 50);
}

TEST_F(MapEditTest, MapEditPaletteSlotChoosesAndArrowsStopAtTheEnd) {
  worldtest::fill_set(land, 24);
  edit_map(30, 20, SET_LAND, -1);
  tick(23 + 33 * 4 + 5, 400, 1);
  EXPECT_EQ(medit_vars().selected, 4);
  tick(23 + 33 * 4 + 5, 400, 0);
  for (int i = 0; i < 100; i++) tick(620, 400, 1);
  EXPECT_EQ((int)medit_vars().tscroll, 6);
  EXPECT_EQ(selection[0].bitmap, land.bmp(6));
  EXPECT_EQ(selection[17].bitmap, land.bmp(23));
  for (int i = 0; i < 100; i++) tick(5, 400, 1);
  EXPECT_EQ(medit_vars().tscroll, 0.0f);

  // The units tab through its button.
  click(560, 435, [] { return medit(); });
  EXPECT_EQ(medit_vars().set, SET_UNITS);
  for (int i = 0; i < 400; i++) tick(620, 400, 1);
  EXPECT_EQ((int)medit_vars().tscroll, 54);
  EXPECT_EQ(selection[17].bitmap, mapunits[71]);

  // A set with fewer pictures than slots never scrolls to a negative entry.
  worldtest::fill_set(special, 6);
  click(475, 435, [] { return medit(); });
  EXPECT_EQ(medit_vars().set, 6);
  for (int i = 0; i < 20; i++) tick(620, 400, 1);
  EXPECT_EQ(medit_vars().tscroll, 0.0f);
}

TEST_F(MapEditTest, MapEditScrollLimits) {
  struct row {
    int w, h, keycode, ticks, col, rowv;
  } rows[] = {
      {20, 15, KEY_RIGHT, 40, 0, 0},  {20, 15, KEY_DOWN, 40, 0, 3},  {50, 50, KEY_RIGHT, 200, 30, 0},
      {50, 50, KEY_DOWN, 200, 0, 38}, {30, 20, KEY_LEFT, 20, 0, 0},
  };
  for (const row& r : rows) {
    medit_vars() = _medit_vars();
    edit_map(r.w, r.h, SET_LAND, -1);
    key[r.keycode] = 1;
    for (int i = 0; i < r.ticks; i++) tick(320, 240, 0);
    key[r.keycode] = 0;
    tick(320, 240, 0);
    EXPECT_EQ(worldmap.scrollx, r.col) << r.w << "x" << r.h;
    EXPECT_EQ(worldmap.scrolly, r.rowv) << r.w << "x" << r.h;
  }
  // The pointer at the right edge scrolls too, a tile per four ticks.
  medit_vars() = _medit_vars();
  edit_map(30, 20, SET_LAND, -1);
  for (int i = 0; i < 5; i++) tick(639, 200, 0);
  EXPECT_EQ(worldmap.scrollx, 1);
  tick(320, 200, 0);
  EXPECT_EQ(medit_vars().scrx, 1.0f) << "rests on a whole tile";
}

TEST_F(MapEditTest, MapEditButtonsLeaveAndTheMapCheckKeepsTheScreen) {
  worldtest::fill_set(sea, 24);
  edit_map(40, 30, SET_LAND, -1);
  auto screen = [] { return medit(); };
  click(260, 437, screen);  // "Sea"
  tick(23 + 33 * 2 + 5, 400, 1);
  tick(23 + 33 * 2 + 5, 400, 0);
  for (int i = 0; i < 12; i++) tick(620, 400, 1);
  tick(620, 400, 0);
  key[KEY_DOWN] = 1;
  for (int i = 0; i < 8; i++) tick(320, 240, 0);
  key[KEY_DOWN] = 0;
  tick(320, 240, 0);
  ASSERT_EQ(medit_vars().set, SET_SEA);
  ASSERT_EQ(medit_vars().selected, 2);
  const int palette = (int)medit_vars().tscroll;
  ASSERT_GT(palette, 0);

  EXPECT_EQ(click(400, 457, screen), MAPEDIT_CHECK);  // "Check Map"
  tick(320, 240, 0);  // back from the check
  EXPECT_EQ(medit_vars().set, SET_SEA);
  EXPECT_EQ(medit_vars().selected, 2);
  EXPECT_EQ((int)medit_vars().tscroll, palette);
  EXPECT_EQ(selection[0].bitmap, sea.bmp(palette));
  EXPECT_EQ(worldmap.scrolly, 2);

  EXPECT_EQ(click(570, 457, screen), MAPEDIT_SAVE);  // "Save Map"
  worldmap.set_name("Old");
  click(480, 457, screen);  // "Name": without a keyboard the box cancels
  EXPECT_EQ(worldmap.get_name(), "Old");
  EXPECT_EQ(click(20, 460, screen), MAPEDIT_ENTRY);  // "Back"
  tick(320, 240, 0);  // entered anew: a fresh view and palette
  EXPECT_EQ(medit_vars().set, SET_LAND);
  EXPECT_EQ(medit_vars().selected, -1);
  EXPECT_EQ(worldmap.scrolly, 0);
}

// ---- resize and copy ----

TEST_F(MapEditTest, MapEditResizeShowsPlainLandInTheRestoredPart) {
  edit_map(30, 30, SET_LAND, -1);
  paint(25, 25, SET_SEA, 0);
  paint(5, 5, SET_SEA, 0);
  auto screen = [] { return medit(); };
  click(220, 452, screen);  // "Resize Map"
  ASSERT_EQ(medit_vars().resize_select, 1);
  for (int i = 0; i < 15; i++) click(275, 192, screen);  // width "-"
  for (int i = 0; i < 20; i++) click(335, 192, screen);  // height "-"
  EXPECT_EQ(resize_vars().x, 20);
  EXPECT_EQ(resize_vars().y, 15);
  click(280, 220, screen);  // "Resize"
  EXPECT_EQ(medit_vars().resize_select, 0);
  EXPECT_EQ(worldmap.length, 20);
  EXPECT_EQ(worldmap.height, 15);

  click(220, 452, screen);
  for (int i = 0; i < 40; i++) click(275, 162, screen);  // width "+"
  for (int i = 0; i < 15; i++) click(335, 162, screen);  // height "+"
  EXPECT_EQ(resize_vars().x, 50);
  EXPECT_EQ(resize_vars().y, 30);
  click(280, 220, screen);
  EXPECT_EQ(worldmap.length, 50);
  EXPECT_EQ(tile_code(25, 25), 3);
  EXPECT_EQ(tile_code(5, 5), 200) << "the kept part keeps its tiles";
}

// A quick hand (or a busy machine) gets the press and the release of
// "Resize" into one tick, before the dialog reads the pointer: the dialog
// takes the click and closes, and the map under the button is not painted
// with the chosen tile in the ticks that follow.
TEST_F(MapEditTest, MapEditTheClickThatClosesTheResizeDialogLaysNoTile) {
  edit_map(30, 20, SET_SEA, 5);
  auto screen = [] { return medit(); };
  click(220, 452, screen);  // "Resize Map"
  ASSERT_EQ(medit_vars().resize_select, 1);
  const auto grid = [] {
    std::vector<int> codes;
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++) codes.push_back(tile_code(x, y));
    return codes;
  };
  const std::vector<int> before = grid();
  feed_pointer(280, 220, 0);  // over "Resize", and over tile (8, 6) once it closes
  for (int i = 0; i < 4; i++) {
    take_pointer_events();
    if (i == 0) {
      feed_buttons(1);
      feed_buttons(0);
    }
    drawqueue.clear();
    medit();
    if (i == 0) ASSERT_EQ(medit_vars().resize_select, 0) << "the click did not close the dialog";
  }
  EXPECT_EQ(grid(), before) << "tile (8, 6) is now " << tile_code(8, 6);
}

TEST_F(MapEditTest, MapEditCopyTilesStepByStep) {
  edit_map(30, 20, SET_LAND, -1);
  paint(2, 2, SET_SEA, 1);
  paint(3, 3, SET_SEA, 2);
  auto screen = [] { return medit(); };
  click(305, 452, screen);  // "Copy Tiles"
  EXPECT_EQ(medit_vars().moving_tiles, COPY_FIRST_CORNER);
  // Bottom-right first, dragged to the top-left: the corners are ordered.
  tick(3 * 32 + 5, 3 * 32 + 5, 1);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_SECOND_CORNER);
  tick(3 * 32 + 5, 3 * 32 + 5, 1);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_SECOND_CORNER) << "the same tile is no second corner";
  tick(2 * 32 + 5, 2 * 32 + 5, 1);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_RELEASE);
  EXPECT_EQ(medit_vars().tx1, 2);
  EXPECT_EQ(medit_vars().ty1, 2);
  EXPECT_EQ(medit_vars().tx2, 3);
  EXPECT_EQ(medit_vars().ty2, 3);
  tick(10 * 32 + 5, 6 * 32 + 5, 0);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_DESTINATION);
  tick(10 * 32 + 5, 6 * 32 + 5, 1);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_IDLE);
  EXPECT_EQ(tile_code(10, 6), 201);
  EXPECT_EQ(tile_code(11, 7), 202);
  EXPECT_EQ(tile_code(2, 2), 201) << "a copy, not a move";

  // The right button cancels.
  click(305, 452, screen);
  tick(100, 100, 2);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_IDLE);
}

TEST_F(MapEditTest, MapEditCopyAtTheGridEdgesAndWithAnHQ) {
  worldmap.length = worldmap.height = 50;
  for (int x = 0; x < 5; x++)
    for (int y = 0; y < 5; y++) paint(x, y, SET_SEA, x + 5 * y);
  move_tiles(0, 0, 4, 4, 47, 48);
  EXPECT_EQ(tile_code(47, 48), 200);
  EXPECT_EQ(tile_code(49, 49), 200 + 2 + 5);
  EXPECT_EQ(tile_code(49, 48), 202);

  // Out-of-grid or reversed blocks do nothing.
  move_tiles(3, 3, 1, 1, 10, 10);
  move_tiles(45, 45, 55, 55, 0, 20);
  move_tiles(0, 0, 2, 2, -3, 60);
  EXPECT_EQ(tile_code(10, 10), 3);
  EXPECT_EQ(tile_code(0, 20), 3);

}

// A block holding an HQ: the copy shows what the block held before the paste,
// the HQ's old place becomes plain land only where nothing was pasted on it,
// and the player keeps exactly one HQ.  Nothing is pasted beyond the map's
// edge, and a paste that would put an HQ there is refused whole.
TEST_F(MapEditTest, MapEditCopyMovesAnHQAndOverlappingPastesCopyTheOldBlock) {
  struct cell {
    int x, y, code;
  };
  struct row {
    const char* what;
    int w, h;          // the map's size
    int sea_x, sea_y;  // a sea tile that shows where the block went
    int hq_x, hq_y;    // -1: no HQ
    int x1, y1, x2, y2, dx, dy;
    bool pasted;
    std::vector<cell> expect;
  } rows[] = {
      {"overlapping, one tile down and right", 50, 50, 1, 1, 2, 2, 1, 1, 3, 3, 2, 2, true,
       {{2, 2, 201}, {3, 3, 400}, {1, 1, 201}, {4, 4, 3}}},
      {"overlapping, one tile up and left", 50, 50, 1, 1, 2, 2, 1, 1, 3, 3, 0, 0, true,
       {{1, 1, 400}, {0, 0, 201}, {2, 2, 3}}},
      {"onto its own block", 50, 50, 1, 1, 2, 2, 1, 1, 3, 3, 1, 1, true, {{2, 2, 400}, {1, 1, 201}}},
      {"elsewhere", 50, 50, 1, 1, 2, 2, 2, 2, 2, 2, 12, 13, true, {{12, 13, 400}, {2, 2, 3}}},
      {"its copy beyond the grid", 50, 50, 1, 1, 2, 2, 1, 1, 2, 2, 49, 49, false, {{2, 2, 400}, {1, 1, 201}, {49, 49, 3}}},
      {"its copy past the right edge of a 20 x 15 map", 20, 15, 15, 0, 18, 2, 15, 0, 19, 4, 17, 0, false,
       {{18, 2, 400}, {15, 0, 201}, {17, 0, 3}}},
      {"its copy past the bottom edge of a 20 x 15 map", 20, 15, 4, 12, 5, 13, 4, 12, 6, 14, 4, 14, false,
       {{5, 13, 400}, {4, 12, 201}, {4, 14, 3}}},
      {"its copy inside a 20 x 15 map, the block's right part past the edge", 20, 15, 15, 0, 16, 2, 15, 0, 19, 4, 17, 0, true,
       {{18, 2, 400}, {16, 2, 3}, {17, 0, 201}}},
      {"no HQ, past the right edge of a 20 x 15 map", 20, 15, 1, 1, -1, -1, 0, 1, 1, 1, 19, 1, true,
       {{19, 1, 3}, {20, 1, 3}, {0, 1, 3}, {1, 1, 201}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    worldmap.reset();
    worldmap.length = r.w;
    worldmap.height = r.h;
    paint(r.sea_x, r.sea_y, SET_SEA, 1);
    if (r.hq_x >= 0) paint(r.hq_x, r.hq_y, SET_BUILDINGS, hq(0));
    EXPECT_EQ(move_tiles(r.x1, r.y1, r.x2, r.y2, r.dx, r.dy), r.pasted);
    for (const cell& c : r.expect) EXPECT_EQ(tile_code(c.x, c.y), c.code) << c.x << ", " << c.y;
    int hqs = 0;
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++) hqs += worldmap.tiles[x][y].is_HQ();
    EXPECT_EQ(hqs, r.hq_x >= 0 ? 1 : 0);
    EXPECT_EQ(HQ_exists(0), r.hq_x >= 0 ? 1 : 0) << "the HQ is inside the map, where the writer saves it";
  }
}

// The refusal is said in the editor, where the help line stands, and then
// the help line comes back.
TEST_F(MapEditTest, MapEditCopyTilesSaysWhyAPasteIsRefused) {
  edit_map(20, 15, SET_LAND, -1);
  paint(18, 2, SET_BUILDINGS, hq(0));
  auto screen = [] { return medit(); };
  auto at_tile = [](int tx, int ty, int b) { return tick(tx * 32 + 5, ty * 32 + 5, b); };
  click(305, 452, screen);  // "Copy Tiles"
  at_tile(15, 0, 1);
  at_tile(19, 4, 1);
  at_tile(17, 0, 0);
  at_tile(17, 0, 1);
  EXPECT_EQ(medit_vars().moving_tiles, COPY_IDLE);
  EXPECT_EQ(tile_code(18, 2), 400);
  EXPECT_EQ(worldtest::log_count("Copy Tiles: the HQ at (18, 2) would land off the 20 x 15 map; nothing pasted"), 1);
  const std::string help = "Left mouse: Lay Tile [+Ctrl: Remove Unit]  Right mouse: Mini-map";
  auto help_line = [] {
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_TEXTOUT && d.x == 133 && d.y == 469) return d.text;
    return std::string("(none)");
  };
  at_tile(17, 0, 0);
  EXPECT_EQ(help_line(), COPY_HQ_OFF_THE_MAP);
  for (int i = 1; i < NOTICE_TICKS; i++) at_tile(10, 10, 0);
  EXPECT_EQ(help_line(), COPY_HQ_OFF_THE_MAP) << "said for its whole time";
  at_tile(10, 10, 0);
  EXPECT_EQ(help_line(), help);
}

// ---- the entry screens ----

TEST_F(MapEditTest, MapEditNewMapSizeCounters) {
  auto screen = [] { return mnew(); };
  feed_pointer(280, 165, 1);  // width "+"
  for (int i = 0; i < 120; i++) mnew();
  EXPECT_EQ((int)length, 50);
  for (int i = 0; i < 10; i++) mnew();
  EXPECT_EQ((int)length, 50);
  feed_pointer(340, 195);  // height "-"
  for (int i = 0; i < 10; i++) mnew();
  EXPECT_EQ(height, 15.0f);
  feed_buttons(0);
  theai.weight[0] = 9;
  EXPECT_EQ(click(300, 222, screen), MAPEDIT_EDIT);  // "Create New"
  EXPECT_EQ(worldmap.length, 50);
  EXPECT_EQ(worldmap.height, 15);
  EXPECT_EQ(theai.weight[0], 9);
  // The next visit starts at 20 x 15; Cancel changes nothing.
  mnew();
  EXPECT_EQ(length, 20.0f);
  EXPECT_EQ(click(300, 255, screen), MAPEDIT_ENTRY);
  EXPECT_EQ(theai.weight[0], 9);
  EXPECT_EQ(worldmap.length, 50);
}

// The widgets that act while the left button is held, here and on the
// options screen: a tap (press and release between two ticks, the pointer
// gone on by the tick) acts once, where it was pressed; a press seen by seven
// ticks (0.15 s, at 50 a second) acts seven times.
TEST_F(MapEditTest, HeldWidgetsActOnceForATapAndEveryTickWhileHeld) {
  struct held_row {
    const char* name;
    std::function<void()> set_up;
    std::function<void()> screen;  // one tick of it
    int x, y;                      // the press
    std::function<double()> reading;
    double after_tap, after_hold;  // worked out from the rates of each widget
  };
  const auto edit = [] { medit(); };
  const auto painted = [] {
    int n = 0;
    for (int x = 0; x < 30; x++)
      for (int y = 0; y < 20; y++) n += tile_code(x, y) == 205;
    return (double)n + (tile_code(3, 2) == 205 ? 100 : 0);
  };
  const auto palette = [this](float from) {
    worldtest::fill_set(land, 24);
    edit_map(30, 20, SET_LAND, -1);
    medit_vars().tscroll = from;
    draw_selection(SET_LAND, (int)from);
  };
  const auto new_map = [] {
    mnew_vars() = _mnew_vars();
    mnew();
  };
  const auto options = [] {
    global.sound = false;
    global.sfxvolume = 75;
    global.musicvolume = 100;
    do_gameoptions(false);
  };
  const std::vector<held_row> rows = {
      // Tile (3, 2) only, whatever the pointer passes afterwards: 1 tile, plus 100 for (3, 2).
      {"paint surface", [this] { edit_map(30, 20, SET_SEA, 5); }, edit, 3 * 32 + 10, 2 * 32 + 10, painted, 101, 101},
      {"palette picture 4", [&] { palette(0); }, edit, 23 + 33 * 4 + 5, 400,
       [] { return (double)medit_vars().selected; }, 4, 4},
      {"palette \">\", a fifth of a picture a tick, a picture a tap", [&] { palette(0); }, edit, 620, 400,
       [] { return (double)medit_vars().tscroll; }, 1.0, 1.4},
      {"palette \"<\" from picture 3", [&] { palette(3); }, edit, 5, 400,
       [] { return (double)medit_vars().tscroll; }, 2.0, 1.6},
      {"new map width \"+\", a quarter a tick, one a tap", new_map, [] { mnew(); }, 280, 165,
       [] { return (double)length; }, 21, 21.75},
      {"new map height \"+\"", new_map, [] { mnew(); }, 340, 165, [] { return (double)height; }, 16, 16.75},
      {"effect volume \">\", one a tick", options, [] { do_gameoptions(false); }, 295, 30,
       [] { return (double)global.sfxvolume; }, 76, 82},
      {"music volume \"<\"", options, [] { do_gameoptions(false); }, 345, 30,
       [] { return (double)global.musicvolume; }, 99, 93},
  };
  const auto run = [](const held_row& r) {
    take_pointer_events();
    drawqueue.clear();
    r.screen();
  };
  for (const held_row& r : rows) {
    r.set_up();
    feed_pointer(r.x, r.y, 0);
    run(r);
    feed_buttons(1);
    feed_buttons(0);
    feed_pointer(320, 470);  // nothing there on any of the screens
    run(r);
    run(r);
    EXPECT_NEAR(r.reading(), r.after_tap, 1e-4) << r.name << ": a tap";

    release_all();
    drop_pointer_events();
    worldmap.reset();
    r.set_up();
    feed_pointer(r.x, r.y, 0);
    run(r);
    feed_buttons(1);
    for (int i = 0; i < 7; i++) run(r);
    feed_buttons(0);
    run(r);
    run(r);
    EXPECT_NEAR(r.reading(), r.after_hold, 1e-4) << r.name << ": held over seven ticks";
    release_all();
    drop_pointer_events();
    worldmap.reset();
  }
  // Leave the options screen, so that its next visit builds it afresh.
  feed_pointer(60, 465, 1);
  do_gameoptions(false);
  feed_buttons(0);
  do_gameoptions(false);
}

// Looking at other maps, or at the new-map screen, and going back leaves the
// map being edited as it was: its tiles, size, name, units and profile.
TEST_F(MapEditTest, MapEditBackFromTheListsKeepsTheMapBeingEdited) {
  mkdir("maps", 0755);
  write_file("maps/Other.map", map_text_20x15(200) + "3\n4\n17\n1\n5\n6\n8\n0\n-1\n");
  global.maporder = 0;
  auto editor = [] { return mapedit(); };
  const int continue_map[2] = {460, 460}, back[2] = {20, 460};
  struct route {
    const char* what;
    int open_x;  // the entry screen's button
    std::function<void()> look;
    int back_x, back_y;
  } routes[] = {
      {"Load Map, a preview, Back", 350,
       [] {
         feed_pointer(250, 20 + 3, 0);  // over "Other"
         mapedit();
         mapedit();
       },
       back[0], back[1]},
      {"New Map, Cancel", 240, [] { mapedit(); }, 300, 255},
  };
  for (const route& r : routes) {
    SCOPED_TRACE(r.what);
    worldmap.reset();
    worldmap.length = 30;
    worldmap.height = 22;
    worldmap.set_name("Mine");
    paint(1, 1, SET_SEA, 2);
    paint(25, 20, SET_BUILDINGS, hq(1));
    clear_all_units();
    new_unit(2, 3, UNIT_TANK, 0, 0);
    new_unit(28, 21, UNIT_MECH, 1, 0);
    theai = defaultai;
    theai.weight[4] = 7;
    mapedit_vars() = _mapedit_vars();
    mapedit_vars().firstentry = 0;
    mapedit();
    click(r.open_x, 460, editor);
    r.look();
    click(r.back_x, r.back_y, editor);
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
    click(continue_map[0], continue_map[1], editor);
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);

    EXPECT_EQ(worldmap.get_name(), "Mine");
    EXPECT_EQ(worldmap.length, 30);
    EXPECT_EQ(worldmap.height, 22);
    EXPECT_EQ(tile_code(1, 1), 202);
    EXPECT_EQ(tile_code(25, 20), 400 + hq(1));
    EXPECT_EQ(tile_code(0, 0), 3);
    EXPECT_EQ(worldmap.tiles[3][4].unit_here(), -1) << "no mark of a previewed unit";
    EXPECT_EQ(find_free_unit(), 2);
    EXPECT_EQ(check_for_unit(2, 3), 0);
    EXPECT_EQ(mapunit[0].type, UNIT_TANK);
    EXPECT_EQ(mapunit[0].player, 0);
    EXPECT_EQ(check_for_unit(28, 21), 1);
    EXPECT_EQ(mapunit[1].type, UNIT_MECH);
    EXPECT_EQ(mapunit[1].player, 1);
    EXPECT_EQ(theai.weight[4], 7);
    ASSERT_NE(minimap.bmp, nullptr);
    EXPECT_EQ(minimap.bmp->Width(), 30 * 4) << "the minimap shows the edited map";
  }
  // A later visit of the load list previews the same map afresh.
  const int reads = worldtest::log_count("Recreating minimap...");
  mapedit();                        // the editing screen sets itself up
  click(back[0], back[1], editor);  // and its "Back"
  click(350, 460, editor);          // "Load Map"
  feed_pointer(250, 20 + 3, 0);
  mapedit();
  EXPECT_EQ(worldtest::log_count("Recreating minimap..."), reads + 1);
  EXPECT_EQ(worldmap.length, 20);
}

// "Back" and Esc on the entry screen leave the editor and keep the map: the
// next visit's "Continue Map" edits it again, with its units.
TEST_F(MapEditTest, MapEditEntryScreenBackAndEscLeaveAndKeepTheMap) {
  auto screen = [] { return mapedit(); };
  mapedit_vars().firstentry = 0;
  worldmap.length = 40;
  paint(1, 1, SET_SEA, 0);
  new_unit(1, 1, UNIT_TANK, 0, 0);
  const std::string edited = map_file_text();
  const std::function<void()> leave[] = {
      [&] { EXPECT_EQ(click(20, 460, screen), LOOP_MAPEDIT); },  // "Back"
      [] {
        key[KEY_ESC] = 1;
        EXPECT_EQ(mapedit(), LOOP_MAPEDIT);
        key[KEY_ESC] = 0;
      },
  };
  for (const auto& l : leave) {
    mapedit_vars().status = MAPEDIT_ENTRY;
    l();
    EXPECT_EQ(mapedit_vars().status, MAPEDIT_EXIT);
    EXPECT_EQ(mapedit(), LOOP_MENU);
    EXPECT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
    // What the game does meanwhile.
    worldmap.reset();
    clear_all_units();
    click(460, 460, screen);  // "Continue Map"
    EXPECT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
    EXPECT_EQ(map_file_text(), edited);
  }
}

TEST_F(MapEditTest, MapEditLoadListScrollsLoadsAndDeletes) {
  mkdir("maps", 0755);
  const std::string small = map_text_20x15(200) + "3\n4\n17\n1\n-1\n";
  for (int i = 0; i < 23; i++) {
    char name[16];
    snprintf(name, sizeof name, "M%02d", i);
    write_file(std::string("maps/") + name + ".map", small);
  }
  global.maporder = 0;
  auto screen = [] { return mload(); };
  mload();
  EXPECT_EQ(mload_vars().mapnum, 23);
  click(300, 360, screen);  // "Down"
  click(300, 360, screen);
  EXPECT_EQ(mload_vars().lscroll, 1) << "23 names scroll by one at most";
  click(200, 360, screen);  // "Up"
  EXPECT_EQ(mload_vars().lscroll, 0);

  // One tick of the list with the pointer at (x, y) and buttons b.
  auto at = [](int x, int y, int b) {
    feed_pointer(x, y, b);
    take_pointer_events();
    return mload();
  };
  struct stat st;
  // A right press dragged from one name to the next, or from outside the
  // list onto a name, deletes nothing.
  at(250, 22, 2);
  at(250, 22 + 15, 2);
  at(250, 22 + 15, 0);
  at(100, 22, 2);
  at(250, 22, 2);
  at(250, 22, 0);
  EXPECT_EQ(stat("maps/M00.map", &st), 0);
  // A right click asks about the name it was made on and Enter deletes it;
  // another within 50 ticks deletes nothing.
  auto answer_yes = [&] {
    key[KEY_ENTER] = 1;
    at(250, 22, 0);
    key[KEY_ENTER] = 0;
  };
  at(250, 22, 2);
  at(250, 22, 0);
  EXPECT_EQ(mload_vars().asked, "M00");
  answer_yes();
  EXPECT_NE(stat("maps/M00.map", &st), 0);
  at(250, 22, 2);
  EXPECT_EQ(mload_vars().mapnum, 22);
  at(250, 22, 0);
  answer_yes();
  EXPECT_EQ(stat("maps/M01.map", &st), 0);
  for (int i = 0; i < 47; i++) at(250, 22, 0);
  at(250, 22, 2);
  at(250, 22, 0);
  answer_yes();
  EXPECT_NE(stat("maps/M01.map", &st), 0);

  // Pointing at a name previews it into the world map, without its name.
  at(250, 22, 0);
  worldmap.set_name("Before");
  at(250, 20 + 15 * 3 + 3, 0);
  EXPECT_EQ(worldmap.get_name(), "");
  EXPECT_EQ(tile_code(19, 14), 200);
  EXPECT_EQ(check_for_unit(3, 4), 0);

  // A left button already held as the pointer comes over a name loads
  // nothing; a left click loads the name, with its units.
  at(100, 20 + 15 * 2 + 3, 1);
  EXPECT_EQ(at(250, 20 + 15 * 2 + 3, 1), MAPEDIT_LOAD);
  EXPECT_EQ(at(250, 20 + 15 * 2 + 3, 0), MAPEDIT_LOAD);
  at(250, 20 + 15 * 2 + 3, 1);
  EXPECT_EQ(at(250, 20 + 15 * 2 + 3, 0), MAPEDIT_EDIT);
  EXPECT_EQ(worldmap.get_name(), "M04");
  EXPECT_EQ(tile_code(19, 14), 200);
  EXPECT_EQ(check_for_unit(3, 4), 0);
}

TEST_F(MapEditTest, MapEditLoadKeepsAPlayersFirstFiftyAndRefusesOversizedFiles) {
  mkdir("maps", 0755);
  std::string text = map_text_20x15(3);
  for (int i = 0; i < 55; i++) text += std::to_string(i % 20) + "\n" + std::to_string(i / 20) + "\n8\n0\n";
  text += "-1\n";
  write_file("maps/Crowd.map", text);
  ASSERT_TRUE(load_editor_map("Crowd"));
  EXPECT_EQ(units_for_player(0), 50);
  EXPECT_EQ(check_for_unit(9, 2), 49);
  EXPECT_EQ(check_for_unit(10, 2), -1);

  write_file("maps/Huge.map", "60\n15\n2\n3 3 3\n");
  write_file("maps/Bad.map", "20\n15\n2\n3 3 9999\n");
  worldmap.set_name("Kept");
  EXPECT_FALSE(load_editor_map("Huge"));
  EXPECT_FALSE(load_editor_map("Bad"));
  EXPECT_FALSE(load_editor_map("Missing"));
  EXPECT_EQ(worldmap.get_name(), "Kept");
}

// A second unit record on a tile: the editor keeps the first, and Check Map
// names the dropped ones on every visit until the map is saved.
TEST_F(MapEditTest, ATileTakenTwiceKeepsTheFirstUnitAndCheckMapSaysSoUntilTheMapIsSaved) {
  mkdir("maps", 0755);
  write_file("maps/Taken.map", testsupport::fixture_map("tile-taken-twice-editor.map"));
  global.maporder = 0;
  auto list = [] { return mload(); };
  auto editing = [] { return medit(); };
  mload();
  ASSERT_EQ(click(250, 22, list), MAPEDIT_EDIT);
  EXPECT_EQ(find_free_unit(), 2);
  struct kept {
    int x, y, type, player;
  } keep[] = {{2, 1, UNIT_RECON, 0}, {5, 3, UNIT_MECH, 1}};
  for (const kept& k : keep) {
    const int i = check_for_unit(k.x, k.y);
    ASSERT_NE(i, -1) << k.x << ", " << k.y;
    EXPECT_EQ(mapunit[i].type, k.type);
    EXPECT_EQ(mapunit[i].player, k.player);
  }
  // "Check Map" clicked on the editing screen: the lines of its box.
  auto check_map = [&] {
    tick(320, 240, 0);
    EXPECT_EQ(click(420, 457, editing), MAPEDIT_CHECK);
    mcheck();
    const std::vector<std::string> lines = map_message_lines();
    key[KEY_ENTER] = 1;
    EXPECT_EQ(mcheck(), MAPEDIT_EDIT);
    key[KEY_ENTER] = 0;
    return lines;
  };
  const std::vector<std::string> dropped = {"Tank of player 2 at 2, 1 dropped: its tile was taken",
                                            "APC of player 1 at 5, 3 dropped: its tile was taken"};
  EXPECT_EQ(check_map(), dropped);
  EXPECT_EQ(check_map(), dropped) << "said again on the next visit";
  EXPECT_EQ(save_map(), MAPEDIT_EDIT);
  EXPECT_EQ(check_map(), std::vector<std::string>{}) << "the saved map has what the editor shows";
  // And what was saved loads without a dropped record.
  ASSERT_TRUE(load_editor_map("Taken"));
  EXPECT_EQ(find_free_unit(), 2);
  EXPECT_EQ(check_map(), std::vector<std::string>{});
}

// Pointing at a map the editor cannot load says why in the preview's box,
// and clicking it loads nothing and keeps saying so.
TEST_F(MapEditTest, TheLoadListSaysWhyAMapCannotBeLoadedInItsBox) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  mkdir("maps", 0755);
  struct row {
    const char* name;
    std::string text;
    const char* why;  // "" for a map that loads
  } rows[] = {
      {"a-garbage", "PK\x03\x04 this is no map at all", "the map file ends before its size and player count"},
      {"b-truncated", "20\n15\n2\n3 3 3 3\n", "the map file ends before tile (4, 0)"},
      {"c-huge", "60\n15\n2\n3 3 3\n", "a map of 60 x 15 tiles does not fit the 50 x 50 grid"},
      {"d-five", "20\n15\n5\n", "a map for 5 players; 2 to 4 can play"},
      {"e-sound", map_text_20x15(3) + "-1\n", ""},
  };
  for (const row& r : rows) write_file(std::string("maps/") + r.name + ".map", r.text);
  global.maporder = 0;
  auto at = [](int x, int y, int b) {
    feed_pointer(x, y, b);
    take_pointer_events();
    drawqueue.clear();
    return mload();
  };
  // The words queued inside the preview's box, below the map's name.
  auto box_words = [] {
    std::string all;
    for (const layouttest::inked& t : layouttest::queued_texts())
      if (t.ink.inside({396, 96, 605, 305})) all += (all.empty() ? "" : " ") + t.text;
    return all;
  };
  worldmap.set_name("Mine");
  mload();
  for (int i = 0; i < 5; i++) {
    const row& r = rows[i];
    SCOPED_TRACE(r.name);
    const int y = 20 + 15 * i + 3;
    at(250, y, 0);
    const std::string said = *r.why ? std::string("This map cannot be loaded: ") + r.why + "." : "";
    EXPECT_EQ(box_words(), said);
    if (!*r.why) continue;
    // Wrapped inside the box, clear of the name above it.
    layouttest::expect_whole(r.name, 3);
    EXPECT_EQ(at(250, y, 1), MAPEDIT_LOAD);
    EXPECT_EQ(at(250, y, 0), MAPEDIT_LOAD);
    EXPECT_EQ(at(250, y, 0), MAPEDIT_LOAD);
    EXPECT_EQ(box_words(), said) << "still said after the click";
  }
  EXPECT_EQ(at(250, 20 + 15 * 4 + 3, 1), MAPEDIT_LOAD);
  EXPECT_EQ(at(250, 20 + 15 * 4 + 3, 0), MAPEDIT_EDIT);
  EXPECT_EQ(worldmap.get_name(), "e-sound");
}

// After a game the tiles still name the units that played on them; Check
// Map and the save's failure box show the edited map with its own units.
TEST_F(MapEditTest, CheckMapDrawsOnlyTheEditedMapsOwnUnits) {
  ASSERT_TRUE(load_map_for_play(std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/maps/duel.map", "duel"));
  ASSERT_EQ(worldmap.tiles[3][1].unit_here(), 0) << "the game's Infantry stands on (3, 1)";
  worldmap.set_name("");
  clear_all_units();
  new_unit(5, 5, UNIT_TANK, 1, 0);
  auto editor = [] { return mapedit(); };
  mapedit_vars().firstentry = 0;
  mapedit();
  ASSERT_EQ(click(460, 460, editor), LOOP_MAPEDIT);  // "Continue Map"
  ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
  mapedit();
  click(420, 457, editor);  // "Check Map"
  ASSERT_EQ(mapedit_vars().status, MAPEDIT_CHECK);
  const std::function<int()> screens[] = {[] { return mcheck(); }, [] { return save_map(); }};
  for (const auto& screen : screens) {
    drawqueue.clear();
    screen();
    std::vector<std::pair<int, int>> drawn;  // where unit pictures were drawn
    for (const drawthing& d : drawqueue) {
      bool play_unit = false;
      for (int c = 0; c < 4; c++)
        for (int t = 0; t < 18; t++)
          for (int f = 0; f < units[c][t].count; f++) play_unit |= d.bmp == units[c][t].bmp(f);
      EXPECT_FALSE(play_unit) << "a unit of the game drawn at " << d.x << ", " << d.y;
      if (d.bmp == mapunits[UNIT_TANK * 4 + 1]) drawn.push_back({d.x, d.y});
    }
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{5 * 32, 5 * 32}}));
  }
  ASSERT_EQ(map_message_lines(), std::vector<std::string>{"The map needs a name"}) << "the save's failure box was seen";
}

// ---- what the screens show ----

// Measured with the game's font: every screen and dialog of the editor shows
// its texts whole, the help lines at the screen's foot included.
TEST_F(MapEditTest, EveryTextShowsWholeOnEveryScreenAndDialog) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  // Enough maps for the list to scroll, named as long as the name box allows.
  mkdir("maps", 0755);
  const std::string small = map_text_20x15(3) + "-1\n";
  for (int i = 0; i < 23; i++) write_file("maps/Wg" + std::string(14, 'y') + std::to_string(10 + i) + ".map", small);
  global.maporder = 0;
  const std::string help = "Left mouse: Lay Tile [+Ctrl: Remove Unit]  Right mouse: Mini-map";
  // The editing screen entered afresh, then its own buttons.
  auto editing = [](std::vector<std::pair<int, int>> presses) {
    medit_vars() = _medit_vars();
    tick(320, 240, 0);
    for (auto p : presses) {
      tick(p.first, p.second, 1);
      tick(p.first, p.second, 0);
    }
  };
  struct screen {
    const char* name;
    std::function<int()> frame;  // the tick whose frame is judged
    std::function<void()> before;
    std::string shows;  // a text of that screen alone, so it was reached
  };
  const screen screens[] = {
      {"entry screen", [] { return mfirst(); }, [] {}, "Continue Map"},
      {"load list with a preview", [] { return mload(); },
       [] {
         mload();
         feed_pointer(250, 20 + 15 * 21 + 3);  // the last name shown
       },
       "Down"},
      {"new-map size screen", [] { return mnew(); }, [] {}, "Create New"},
      {"editing screen", [] { return medit(); }, [&] { editing({}); }, help},
      {"copying, first corner", [] { return medit(); }, [&] { editing({{305, 452}}); },
       "Select top-left corner to be copied    Right Mouse: Cancel"},
      {"copying, second corner", [] { return medit(); }, [&] { editing({{305, 452}, {40, 40}}); },
       "Select bottom-right corner    Right Mouse: Cancel"},
      {"copying, new place", [] { return medit(); },
       [&] {
         editing({{305, 452}});
         tick(40, 40, 1);
         tick(80, 80, 1);
         tick(200, 200, 0);
       },
       "Select top-left corner of new location    Right Mouse: Cancel"},
      {"resize dialog", [] { return medit(); }, [&] { editing({{220, 452}}); }, "Resize"},
      {"profile dialog", [] { return medit(); }, [&] { editing({{535, 457}}); }, "Save as a Preset"},
      {"map check with a finding for every side", [] { return mcheck(); },
       [] {
         worldmap.reset();
         clear_all_units();
         for (int p = 0; p < 4; p++) new_unit(p, 5, UNIT_INFANTRY, p, 0);
         // The longest line: a side off the map with many units far out.
         for (int i = 0; i < 48; i++) new_unit(i, 48, UNIT_INFANTRY, 3, 0);
         mapunit[3].x = mapunit[3].y = 49;
         mcheck_checked() = 0;
       },
       "Player 4 has no HQ"},
      {"map check with more dropped units than its box holds", [] { return mcheck(); },
       [] {
         worldmap.reset();
         clear_all_units();
         for (int p = 0; p < 4; p++) new_unit(p, 5, UNIT_INFANTRY, p, 0);
         dropped_map_units().clear();
         // The widest names of a type, a player and a tile.
         for (int i = 0; i < 20; i++)
           dropped_map_units().push_back({40 + i % 10, 49, i % 2 ? UNIT_ARTILLERY : UNIT_T_COPTER, 3});
         mcheck_checked() = 0;
       },
       "12 more units on taken tiles dropped"},
  };
  for (const screen& s : screens) {
    s.before();
    drawqueue.clear();
    s.frame();
    layouttest::expect_whole(s.name, 1);
    layouttest::ink_of(s.shows);
    if (std::string(s.name) == "editing screen") {
      // The help line stands in the panel at the foot of the screen.
      EXPECT_TRUE(layouttest::ink_of(help).inside({0, 385, 640, 480})) << layouttest::ink_of(help);
    }
    if (std::string(s.name) == "load list with a preview") {
      int named = 0;  // in the list and over the preview
      for (const layouttest::inked& t : layouttest::queued_texts()) named += t.text == "Wgyyyyyyyyyyyyyy31";
      EXPECT_EQ(named, 2);
      // Both help lines inside the black box, clear of its grey outline.
      const layouttest::rect inside{196, 456, 369, 477};
      for (const char* line : {"Left mouse: Select", "Right mouse: Delete"})
        EXPECT_TRUE(layouttest::ink_of(line).inside(inside)) << line << ": " << layouttest::ink_of(line);
    }
    // A dialog left open would keep the pointer inside its panel.
    free_pointer();
    release_all();
  }
}

// ---- the profile dialog ----

class AiDialogTest : public MapEditTest {
 protected:
  // The dialog keeps its state between openings: close it so each test
  // opens it afresh in its own folder.
  void SetUp() override {
    MapEditTest::SetUp();
    do_aiselect();
    done();
    release_all();
  }
  static void done() { click(70, 410, [] { return do_aiselect(); }); }
  static void press(int x, int y) { click(x, y, [] { return do_aiselect(); }); }
};

TEST_F(AiDialogTest, ArrowsKeepWeightsAndLimitsInTheirRanges) {
  mkdir("ai", 0755);
  do_aiselect();
  theai.weight[UNIT_ANTI_AIR] = 100;
  press(320, 75);  // weight ">" of Anti-Air
  EXPECT_EQ(theai.weight[UNIT_ANTI_AIR], 101);
  press(320, 75);
  EXPECT_EQ(theai.weight[UNIT_ANTI_AIR], 101);
  theai.limit[UNIT_TANK] = 50;  // type 17: second column, row 8
  press(380 + 160, 65 + 35 * 8 + 10);
  press(380 + 160, 65 + 35 * 8 + 10);
  EXPECT_EQ(theai.limit[UNIT_TANK], 51);
  press(345 + 160, 65 + 35 * 8 + 10);  // limit "<"
  EXPECT_EQ(theai.limit[UNIT_TANK], 50);
  press(285, 65 + 35 + 10);  // weight "<" of APC at 0
  EXPECT_EQ(theai.weight[UNIT_APC], 0);
  done();
  EXPECT_EQ(theai.weight[UNIT_ANTI_AIR], 101) << "Done keeps the values";
  EXPECT_EQ(do_aiselect(), 1);
  done();
}

TEST_F(AiDialogTest, SelectingAPresetLoadsItAndReselectingRestoresIt) {
  mkdir("ai", 0755);
  _ai_type preset;
  for (int t = 0; t < 18; t++) {
    preset.weight[t] = t + 1;
    preset.limit[t] = 2 * t;
  }
  write_file("ai/Beta.ai", ai_profile_text(preset));
  write_file("ai/Alpha.ai", ai_profile_text(defaultai));
  mkdir("ai/folder.ai", 0755);
  do_aiselect();
  // Sorted, folders left out: Alpha, Beta.
  press(80, 65 + listbox_textheight + 4);
  EXPECT_EQ(theai.weight[UNIT_TANK], 18);
  press(320, 75);  // Anti-Air weight up: 1 -> 2
  EXPECT_EQ(theai.weight[UNIT_ANTI_AIR], 2);
  press(80, 65 + listbox_textheight + 4);
  EXPECT_EQ(theai.weight[UNIT_ANTI_AIR], 1);
  done();
}

}  // namespace
