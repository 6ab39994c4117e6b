// The save reader: a save written by the writer comes back whole and saves
// again to the same bytes, over a hand-built game and over random ones;
// damaged and cut-short saves load nothing and say why; a map name that
// would reach another folder gets the empty profile.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/ingameoptions.h"
#include "core/savegame.h"
#include "frontend/loadgame.h"
#include "frontend/mapfile.h"
#include "opponent/ai_types.h"
#include "world_support.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

// An empty transport slot as written: both loaded flags 0 and every other value -1.
const char* const empty_slot =
    "loaded 0\ntype -1\nhealth -1\nammo -1\ngas -1\nsubloaded 0\nsubtype -1\nsubhealth -1\nsubammo -1\nsubgas -1\n";

// Prefixes each line of values with unitload<s>, so "loaded 0\n" in slot 0 becomes
// "unitload0loaded 0\n". Any text after the last line feed is dropped.
std::string slot_block(int s, const std::string& values) {
  std::string out, line;
  for (char c : values) {
    line += c;
    if (c == '\n') {
      out += "unitload" + std::to_string(s) + line;
      line.clear();
    }
  }
  return out;
}

// A 3 x 2 map, two sides, written out by hand from the format: side 0 holds
// a Tank on (2, 1) and an APC carrying an Infantry on (0, 0); side 1 an
// Infantry on (1, 1), capturing.
std::string hand_save() {
  // Caption, width 3, height 2, then one row of tile codes per y. A code is set * 100 + number, so
  // 400 at (1, 0) reads back as buildings number 0 and 401 at (2, 1) as buildings number 1.
  std::string s = "Attack\n3\n2\n3 400 3\n3 3 401\n";
  // Side 0: officer number 1, controller 1, two unit records, team 2.
  s += "playing 1\neverplaying 1\nnumber 1\ncash 4500\npower 120\ncontroller 1\npowered 0\nunits 2\nteam 2\n"
       "tookturn 1\n";
  s += "unittype 17\nunittilex 2\nunittiley 1\nunithealth 7.5\nunitammo 8\nunitgas 60\nunitready 1\n"
       "unitcapturing -1\nunitsubmerged 0\n" +
       slot_block(0, empty_slot) + slot_block(1, empty_slot);
  s += "unittype 1\nunittilex 0\nunittiley 0\nunithealth 10\nunitammo 0\nunitgas 70\nunitready 0\n"
       "unitcapturing -1\nunitsubmerged 0\n" +
       slot_block(0, "loaded 1\ntype 8\nhealth 0.5\nammo 99\ngas 98\nsubloaded 0\nsubtype -1\nsubhealth -1\n"
                     "subammo -1\nsubgas -1\n") +
       slot_block(1, empty_slot);
  // Side 1: officer 0, powered, one unit record.
  s += "playing 1\neverplaying 1\nnumber 0\ncash 300\npower 0\ncontroller 0\npowered 1\nunits 1\nteam 1\n"
       "tookturn 0\n";
  // Side 1's Infantry at (1, 1), with health 3 and a capture count of 12.
  s += "unittype 8\nunittilex 1\nunittiley 1\nunithealth 3\nunitammo 0\nunitgas 99\nunitready 1\n"
       "unitcapturing 12\nunitsubmerged 0\n" +
       slot_block(0, empty_slot) + slot_block(1, empty_slot);
  // Sides out of the game write only their two flags.
  s += "playing 0\neverplaying 0\nplaying 0\neverplaying 0\n";
  // Side to move 1, funds 3000, show-damage 0, time limit 5000, time left 1234, then the map name
  // with no line feed after it.
  s += "pturn 1\n3000\n0\n5000\n1234\nTwin Rivers Delta";
  return s;
}

// Replaces only the first match. A missing match fails the ASSERT, which returns from this helper
// and marks the test failed.
void replace_once(std::string& s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

// Fixture that keeps the global roster and first_mission_character before each test and restores
// them after. It also builds four officers named Officer0 to Officer3, each with powers[0] set to
// its index.
class SaveReader : public worldtest::World {
 protected:
  _character officer[4];
  std::vector<_character*> roster;
  int first_mission = 0;
  void SetUp() override {
    World::SetUp();
    roster = character;
    first_mission = first_mission_character;
    // No side holds an officer, so any officer after a load comes from that load.
    for (_character*& c : currentcharacter) c = nullptr;
    // The save and map paths used below live in these folders.
    mkdir("saves", 0755);
    mkdir("maps", 0755);
    for (int i = 0; i < 4; i++) {
      int powers[6] = {i, 0, 0, 0, 0, 0};
      const std::string name = "Officer" + std::to_string(i);
      officer[i].create(name.c_str(), "Leads well", CAT_NONE, CAT_NONE, powers, "Push", nullptr);
    }
    gameoptions.reset();
    // Resets the loaded time, side to move and load flags, so each test sees only what a load
    // sets.
    loaded_time = 0;
    pturn = 0;
    global.loadedgame = 0;
    global.newgame = 0;
  }
  void TearDown() override {
    for (_character*& c : currentcharacter) c = nullptr;
    // Restores the roster a test may have replaced with its own officers.
    character = roster;
    first_mission_character = first_mission;
    // Deletes each officer that loadedcharacter holds and nulls its entry, so none carries over
    // into the next test.
    for (_character*& c : loadedcharacter) {
      delete c;
      c = nullptr;
    }
    World::TearDown();
  }
  // A recognisable state that a refused load must leave as it was.
  void mark_world() {
    worldmap.length = 7;
    worldmap.height = 5;
    worldmap.set_name("Before");
    paint(4, 4, SET_BUILDINGS, 0);
    player[0].playing = player[0].everplaying = 1;
    player[0].cash = 777;
    // One Recon of side 0 on (2, 2), which the check reads back through the tile's unit code 0.
    player[0].create_unit(UNIT_RECON, 2, 2, 0);
    pturn = 0;
    gameoptions.funds = 9000;
    loaded_time = 42;
  }
  // Checks every value mark_world set, and that global.loadedgame still records no load.
  void expect_world_untouched() {
    EXPECT_EQ(worldmap.length, 7);
    EXPECT_EQ(worldmap.height, 5);
    EXPECT_EQ(worldmap.get_name(), "Before");
    EXPECT_EQ(worldmap.tiles[4][4].get_set(), SET_BUILDINGS);
    EXPECT_EQ(player[0].cash, 777);
    EXPECT_EQ(player[0].units_in_play(), 1);
    EXPECT_EQ(worldmap.tiles[2][2].unit_here(), 0);
    EXPECT_EQ(gameoptions.funds, 9000);
    EXPECT_EQ(loaded_time, 42);
    EXPECT_EQ(global.loadedgame, 0);
  }
};

TEST_F(SaveReader, HandWrittenSaveRestoresMapSidesAndSettings) {
  write_file("saves/game2.sav", hand_save());
  ASSERT_TRUE(load_savegame("saves/game2.sav"));

  EXPECT_EQ(worldmap.length, 3);
  EXPECT_EQ(worldmap.height, 2);
  EXPECT_EQ(worldmap.tiles[1][0].get_set(), SET_BUILDINGS);
  EXPECT_EQ(worldmap.tiles[1][0].get_number(), 0);
  EXPECT_EQ(worldmap.tiles[2][1].get_number(), 1);
  EXPECT_EQ(worldmap.tiles[0][1].get_set(), SET_LAND);
  EXPECT_EQ(worldmap.tiles[0][1].get_number(), 3);
  EXPECT_EQ(worldmap.get_name(), "Twin Rivers Delta");

  const _player& a = player[0];
  EXPECT_EQ(a.number, 1);
  EXPECT_EQ(a.cash, 4500);
  EXPECT_EQ(a.power, 120);
  // Controller 1 reads back as CTRL_COMPUTER.
  EXPECT_EQ(a.controller, CTRL_COMPUTER);
  EXPECT_EQ(a.team, 2);
  EXPECT_EQ(a.tookturn, 1);
  ASSERT_EQ(a.units_in_play(), 2);
  EXPECT_EQ(a.units[0].type, UNIT_TANK);
  EXPECT_FLOAT_EQ(a.units[0].health, 7.5f);
  EXPECT_EQ(a.units[0].ammo, 8);
  EXPECT_EQ(a.units[0].gas, 60);
  EXPECT_EQ(a.units[0].ready, 1);
  // A tile's unit code is side * 100 + slot: side 0's Tank in slot 0 reads 0, its APC 1, and side
  // 1's Infantry 100.
  EXPECT_EQ(worldmap.tiles[2][1].unit_here(), 0);
  EXPECT_EQ(a.units[1].type, UNIT_APC);
  EXPECT_EQ(a.units[1].ready, 0);
  EXPECT_EQ(a.units[1].load[0].loaded, 1);
  EXPECT_EQ(a.units[1].load[0].type, UNIT_INFANTRY);
  EXPECT_FLOAT_EQ(a.units[1].load[0].health, 0.5f);
  EXPECT_EQ(a.units[1].load[0].ammo, 99);
  EXPECT_EQ(a.units[1].load[0].gas, 98);
  EXPECT_EQ(a.units[1].load[1].type, -1);
  EXPECT_EQ(worldmap.tiles[0][0].unit_here(), 1);

  const _player& b = player[1];
  EXPECT_EQ(b.powered, 1);
  ASSERT_EQ(b.units_in_play(), 1);
  EXPECT_EQ(b.units[0].capturing, 12);
  EXPECT_EQ(b.units[0].gas, 99);
  EXPECT_EQ(worldmap.tiles[1][1].unit_here(), 100);
  EXPECT_EQ(player[2].everplaying, 0);
  EXPECT_EQ(player[3].playing, 0);

  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(gameoptions.funds, 3000);
  // Show-damage 0 reads back as false.
  EXPECT_FALSE(gameoptions.showdamage);
  EXPECT_EQ(gameoptions.timelimit, 5000);
  // The saved time left comes back in loaded_time, not in var.timeleft.
  EXPECT_EQ(loaded_time, 1234);
  EXPECT_EQ(global.loadedgame, 1);
  EXPECT_EQ(global.newgame, 1);
}

// Side 0's units in slots 3, 7 and 20 get types UNIT_ROCKETS + slot % 3 on tiles (slot % 20, slot
// / 20 + 2), which are (3, 2), (7, 2) and (0, 3). The load packs them into slots 0, 1 and 2 in
// slot order.
TEST_F(SaveReader, UnitsInScatteredSlotsComeBackPackedAndSaveToTheSameBytes) {
  worldmap.length = 20;
  worldmap.height = 15;
  for (int x = 0; x < 20; x++)
    for (int y = 0; y < 15; y++) paint(x, y, SET_LAND, 3);
  paint(0, 0, SET_BUILDINGS, 0);
  paint(7, 0, SET_SPECIAL, 0);
  worldmap.set_name("Two Bridges");
  for (int p = 0; p < 2; p++) {
    player[p].playing = player[p].everplaying = 1;
    player[p].team = p + 1;
    // Sides 0 and 1 lead Officer2 and Officer3, so the load can be seen to take its officers from
    // the save.
    currentcharacter[p] = &officer[p + 2];
  }
  player[0].cash = 12000;
  for (int slot : {3, 7, 20}) player[0].units[slot].create(UNIT_ROCKETS + (slot % 3), slot % 20, slot / 20 + 2, 0, slot);
  player[0].units[7].gas = 11;
  player[1].create_unit(UNIT_SUB, 9, 9, 1);
  player[1].units[0].submerged = 1;
  pturn = 1;
  gameoptions.timelimit = 3000;
  var.timeleft = 2222;

  ASSERT_TRUE(write_savegame("saves/game4.sav", "Scatter"));
  const std::string first = read_file("saves/game4.sav");
  // Everything is reset, so every value after the load comes from the file.
  for (_player& p : player) p.reset();
  worldmap.reset();
  currentcharacter[0] = currentcharacter[1] = nullptr;

  ASSERT_TRUE(load_savegame("saves/game4.sav"));
  EXPECT_EQ(player[0].units_in_play(), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(player[0].units[i].exists, 1) << i;
  // Slot 7's gas of 11 turns up in slot 1 after packing.
  EXPECT_EQ(player[0].units[1].gas, 11);  // the unit of old slot 7
  EXPECT_EQ(worldmap.tiles[7][2].unit_here(), 1);
  EXPECT_EQ(worldmap.tiles[0][3].unit_here(), 2);
  EXPECT_EQ(player[1].units[0].submerged, 1);
  // The officers come from the save's own officer file.
  ASSERT_NE(currentcharacter[0], nullptr);
  EXPECT_STREQ(currentcharacter[0]->name, "Officer2");
  EXPECT_STREQ(currentcharacter[1]->name, "Officer3");

  // The writer saves var.timeleft, so it is set from loaded_time before the second write;
  // otherwise the bytes would differ.
  var.timeleft = loaded_time;
  ASSERT_TRUE(write_savegame("saves/game5.sav", "Scatter"));
  EXPECT_EQ(read_file("saves/game5.sav"), first);
}

// Forty random worlds are each written, reset, loaded and written again, and the two files must
// match byte for byte.
TEST_F(SaveReader, RandomGamesSurviveSaveLoadSave) {
  std::vector<int> codes;
  // Collects every tile code below 700 that the reader accepts. Each is later split into set c /
  // 100 and number c % 100.
  for (int c = 0; c < 700; c++)
    if (tile_code_known(c)) codes.push_back(c);
  ASSERT_GT(codes.size(), 20u);
  // A fixed seed makes any failing round reproducible.
  std::mt19937 rng(20261215);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (_player& p : player) p.reset();
    worldmap.reset();
    worldmap.length = pick(1, 12);
    worldmap.height = pick(1, 12);
    for (int x = 0; x < worldmap.length; x++)
      for (int y = 0; y < worldmap.height; y++) {
        const int c = codes[pick(0, (int)codes.size() - 1)];
        paint(x, y, c / 100, c % 100);
      }
    // Every third round names the map "r"; the rest are named "Random Field <round>".
    worldmap.set_name(round % 3 ? "Random Field " + std::to_string(round) : "r");
    const int sides = pick(2, 4);
    // One flag per tile, indexed y * length + x, so no two units share a tile.
    std::vector<bool> taken((size_t)worldmap.length * worldmap.height, false);
    for (int p = 0; p < sides; p++) {
      _player& pl = player[p];
      // Side 0 always plays; the others may be out, but everplaying is 1 for all of them.
      pl.playing = p == 0 ? 1 : pick(0, 1);
      pl.everplaying = 1;
      pl.number = pick(0, 3);
      pl.cash = pick(0, 1000000);
      // A meter never passes its own officer's power cost.
      pl.power = pick(0, officer[pl.number].powneeded);
      pl.controller = pick(0, 1);
      pl.powered = pick(0, 1);
      pl.team = pick(1, 4);
      pl.tookturn = pick(0, TOOKTURN_MAX);
      // Each side leads the fixture officer its number picks.
      currentcharacter[p] = &officer[pl.number];
      // A side out of play gets no units.
      const int n = pl.playing ? pick(0, 8) : 0;
      for (int k = 0; k < n; k++) {
        const int x = pick(0, worldmap.length - 1), y = pick(0, worldmap.height - 1);
        // A tile already used skips this unit; so does a slot already filled, which is checked
        // after the tile has been marked.
        if (taken[(size_t)y * worldmap.length + x]) continue;
        taken[(size_t)y * worldmap.length + x] = true;
        const int slot = pick(0, 49);
        if (pl.units[slot].exists == 1) continue;
        _unit& u = pl.units[slot];
        u.create(pick(0, 17), x, y, p, slot);
        // Health is a whole number of tenths, from 0.1 to 10.0.
        u.health = pick(1, 100) / 10.0f;
        u.ammo = (short)pick(0, 9);
        u.gas = (short)pick(0, 99);
        u.ready = (short)pick(0, 1);
        // Capture counts run from -1 to 19.
        u.capturing = (short)pick(-1, 19);
        u.submerged = (short)pick(0, 1);
        if (pick(0, 2) == 0) {
          u.load[0].loaded = 1;
          u.load[0].type = (short)pick(0, 17);
          u.load[0].health = pick(1, 10);
          u.load[0].ammo = (short)pick(0, 9);
          u.load[0].gas = (short)pick(0, 99);
        }
      }
    }
    pturn = 0;
    gameoptions.funds = 1000 * pick(1, 10);
    gameoptions.showdamage = pick(0, 1) == 1;
    // Either no limit or 1 to 15 thousand.
    gameoptions.timelimit = pick(0, 1) ? TIMELIMIT_NONE : 1000 * pick(1, 15);
    var.timeleft = pick(0, 15000);

    ASSERT_TRUE(write_savegame("saves/game1.sav", "Round" + std::to_string(round)));
    const std::string first = read_file("saves/game1.sav");
    // Cash and unit counts are recorded before the reset, to compare after the load.
    int cash[4], count[4];
    for (int p = 0; p < 4; p++) {
      cash[p] = player[p].cash;
      count[p] = player[p].units_in_play();
    }
    const int length = worldmap.length;
    for (_player& p : player) p.reset();
    worldmap.reset();

    ASSERT_TRUE(load_savegame("saves/game1.sav"));
    EXPECT_EQ(worldmap.length, length);
    for (int p = 0; p < sides; p++) {
      EXPECT_EQ(player[p].cash, cash[p]);
      EXPECT_EQ(player[p].units_in_play(), count[p]);
    }
    var.timeleft = loaded_time;
    ASSERT_TRUE(write_savegame("saves/game1.sav", "Round" + std::to_string(round)));
    // The ASSERT stops at the first round whose second file differs, and SCOPED_TRACE names that
    // round.
    ASSERT_EQ(read_file("saves/game1.sav"), first);
  }
}

TEST_F(SaveReader, EveryCutBeforeTheMapNameLoadsNothing) {
  const std::string whole = hand_save();
  // The map name follows the line feed after the time left; a cut anywhere
  // before it leaves a value short.
  const size_t name_starts = whole.rfind("1234\n") + 5;
  // mark_world runs once, and every refused cut must leave it as set.
  mark_world();
  for (size_t cut = 0; cut < name_starts; cut++) {
    // Each prefix is written over the same save file.
    write_file("saves/game6.sav", whole.substr(0, cut));
    ASSERT_FALSE(load_savegame("saves/game6.sav")) << "cut at " << cut;
  }
  expect_world_untouched();
  // One log line per refused load, so the count equals the number of cuts.
  EXPECT_EQ(worldtest::log_lines_containing("Unable to load saves/game6.sav: "), (int)name_starts);
}

// One damaging edit: the text to find in the hand save, what replaces it, and the reason the log
// must give.
struct damage_case {
  const char* what;
  const char* from;
  const char* to;
  const char* fault;  // part of the log line
};

// Each case edits one value of the hand save. The load must refuse it, leave the world as
// mark_world set it, and log the reason exactly once.
TEST_F(SaveReader, DamagedValuesLoadNothingAndTheLogSaysWhy) {
  // Each from string's first match is the intended one. "playing 1\neverplaying 1\nnumber 1" is
  // side 0's header, since side 1's number is 0, and "unitload0type 8\n" belongs to the APC, unit
  // 1 of side 0.
  const damage_case cases[] = {
      {"width 0", "Attack\n3\n", "Attack\n0\n", "the map width is 0"},
      {"width 51", "Attack\n3\n", "Attack\n51\n", "the map width is 51"},
      {"height 51", "Attack\n3\n2\n", "Attack\n3\n51\n", "the map height is 51"},
      {"unknown tile code", "3 400 3\n", "3 499 3\n", "tile (1, 0) has code 499"},
      {"tile set 5", "3 400 3\n", "3 500 3\n", "tile (1, 0) has code 500"},
      {"word for a tile", "3 400 3\n", "3 x 3\n", "tile (1, 0) reads \"x\""},
      {"playing 2", "playing 1\neverplaying 1\nnumber 1", "playing 2\neverplaying 1\nnumber 1",
       "side 0 playing flag is 2"},
      {"playing without taking part", "playing 1\neverplaying 1\nnumber 1", "playing 1\neverplaying 0\nnumber 1",
       "side 0 plays without having taken part"},
      {"51 units", "units 2\n", "units 51\n", "side 0 unit count is 51"},
      {"negative unit count", "units 2\n", "units -1\n", "side 0 unit count is -1"},
      // Side 1's second record runs into the lines after it until a value
      // no unit field can hold: the time left as its ready flag.
      {"more units than records", "units 1\nteam 1", "units 2\nteam 1", "side 1 unit 1 ready flag is 1234"},
      {"unit type 18", "unittype 17\n", "unittype 18\n", "side 0 unit 0 type is 18"},
      {"unit type -1", "unittype 17\n", "unittype -1\n", "side 0 unit 0 type is -1"},
      {"unit off the map", "unittilex 2\nunittiley 1\nunithealth 7.5", "unittilex 3\nunittiley 1\nunithealth 7.5",
       "side 0 unit 0 tile x is 3"},
      {"unit below the map", "unittilex 2\nunittiley 1\nunithealth 7.5", "unittilex 2\nunittiley 2\nunithealth 7.5",
       "side 0 unit 0 tile y is 2"},
      {"health is no number", "unithealth 7.5", "unithealth lots", "side 0 unit 0 health reads \"lots\""},
      {"health nan", "unithealth 7.5", "unithealth nan", "side 0 unit 0 health reads \"nan\""},
      {"cargo type 18", "unitload0type 8\n", "unitload0type 18\n", "side 0 unit 1 transport slot 0 type is 18"},
      {"loaded without a type", "unitload0type 8\n", "unitload0type -1\n",
       "side 0 unit 1 transport slot 0 is loaded but holds no unit type"},
      {"ammunition beyond a short", "unitammo 8\n", "unitammo 70000\n", "side 0 unit 0 ammunition is 70000"},
      {"controller 2", "controller 1\n", "controller 2\n", "side 0 controller is 2"},
      {"side to move 4", "pturn 1\n", "pturn 4\n", "the side to move is 4"},
      {"side to move out of play", "pturn 1\n", "pturn 2\n", "side 2 is to move but no longer plays"},
      {"show damage 7", "3000\n0\n5000", "3000\n7\n5000", "the show-damage flag is 7"},
      {"number with junk", "cash 4500\n", "cash 45x0\n", "side 0 cash reads \"45x0\""},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the log so the count below sees only this case.
    dordebug("-CLEAR-");
    mark_world();
    std::string s = hand_save();
    replace_once(s, c.from, c.to);
    write_file("saves/game7.sav", s);
    EXPECT_FALSE(load_savegame("saves/game7.sav"));
    expect_world_untouched();
    EXPECT_EQ(worldtest::log_lines_containing("Unable to load saves/game7.sav: " + std::string(c.fault)), 1)
        << read_file("dordebug.txt");
    // The world is reset after each case, so the next mark_world starts from scratch.
    for (_player& p : player) p.reset();
    worldmap.reset();
  }
}

// These values are read but held in range. Each log line names the field, the value, the range and
// the value kept.
TEST_F(SaveReader, ValuesBeyondWhatTheGameMakesAreHeldToIt) {
  // Each would overflow later arithmetic: the meter charging in battle, the
  // turn counter and the time left ticking down.
  struct held_case {
    const char* what;
    const char* from;
    const char* to;
    const char* log;
  };
  const held_case cases[] = {
      {"power meter", "power 120\n", "power 2147483647\n",
       "Save: side 0 power meter is 2147483647, outside 0 to 15800; read as 15800"},
      {"negative cash", "cash 4500\n", "cash -5\n", "Save: side 0 cash is -5, outside 0 to 1000000; read as 0"},
      {"team", "team 2\n", "team 9\n", "Save: side 0 team is 9, outside 0 to 4; read as 4"},
      {"officer", "number 1\n", "number 2147483647\n",
       "Save: side 0 officer is 2147483647, outside -1 to 1999; read as 1999"},
      {"turns taken", "tookturn 1\n", "tookturn 2147483647\n",
       "Save: side 0 turns taken is 2147483647, outside 0 to 1; read as 1"},
      {"funds", "3000\n0\n5000\n1234", "99999\n0\n5000\n1234",
       "Save: the funds per building is 99999, outside 0 to 10000; read as 10000"},
      {"time limit", "3000\n0\n5000\n1234", "3000\n0\n-7\n1234",
       "Save: the turn time limit is -7, outside -999 to -999; read as -999"},
      {"time left", "3000\n0\n5000\n1234", "3000\n0\n5000\n-2147483648",
       "Save: the time left is -2147483648, outside 0 to 15000; read as 0"},
  };
  for (const held_case& c : cases) {
    SCOPED_TRACE(c.what);
    dordebug("-CLEAR-");
    std::string s = hand_save();
    replace_once(s, c.from, c.to);
    // Reads from memory through read_savegame into a _savedgame, touching neither the world nor
    // any file.
    std::istringstream in(s);
    _savedgame g;
    std::string fault;
    // The read succeeds; held values are logged, not refused.
    ASSERT_TRUE(read_savegame(in, g, fault)) << fault;
    EXPECT_EQ(worldtest::log_count(c.log), 1) << read_file("dordebug.txt");
  }
  // The damaged save that once overflowed in its first battle.
  std::ifstream in(DORVANE_SOURCE_DIR "/tests/fixtures/damaged/save-power-meter-max.sav");
  _savedgame g;
  std::string fault;
  ASSERT_TRUE(read_savegame(in, g, fault)) << fault;
  // The meter in the fixture file comes out held at POWER_NEEDED_MAX.
  EXPECT_EQ(g.sides[0].power, POWER_NEEDED_MAX);
}

TEST_F(SaveReader, AMeterAboveItsOfficersCostIsHeldToIt) {
  // Side 0 leads roster officer 1, whose power costs 500; side 1 leads
  // officer 0, whose costs nothing.  A meter past its cost would never
  // offer the power (the menu asks for the cost exactly) and would draw its
  // bar far past the panel.
  character = {&officer[0], &officer[1]};
  first_mission_character = 2;
  // Pins the cost the meter is held to; officer[1] was created with powers[0] = 1.
  ASSERT_EQ(officer[1].powneeded, 500);
  std::string s = hand_save();
  replace_once(s, "power 120\n", "power 15800\n");
  write_file("saves/game2.sav", s);
  dordebug("-CLEAR-");
  // The save has no officer file beside it, so each side leads the roster officer its number
  // names, and the meter is held to that officer's cost.
  ASSERT_TRUE(load_savegame("saves/game2.sav"));
  EXPECT_EQ(player[0].power, 500);
  // Side 1 saved power 0 under officer 0, so it stays 0.
  EXPECT_EQ(player[1].power, 0);
  EXPECT_EQ(worldtest::log_count("Loaded game: side 0 power meter is 15800, above its officer's cost of 500; read as 500"),
            1)
      << read_file("dordebug.txt");
  // A meter within its cost loads as it was.
  write_file("saves/game2.sav", hand_save());
  ASSERT_TRUE(load_savegame("saves/game2.sav"));
  EXPECT_EQ(player[0].power, 120);
}

// With no officer file, the side's saved number picks the roster officer, whatever
// currentcharacter held before the load.
TEST_F(SaveReader, WithoutItsOfficersFileEachSideLeadsTheRosterOfficerTheSaveNames) {
  character = {&officer[0], &officer[1]};
  first_mission_character = 2;
  // An earlier game left side 0 under officer 0 and side 1 under officer 1;
  // the save names officer 1 for side 0 and officer 0 for side 1.
  currentcharacter[0] = &officer[0];
  currentcharacter[1] = &officer[1];
  write_file("saves/game2.sav", hand_save());
  dordebug("-CLEAR-");
  ASSERT_TRUE(load_savegame("saves/game2.sav"));
  EXPECT_EQ(currentcharacter[0], &officer[1]);
  EXPECT_EQ(currentcharacter[1], &officer[0]);
  // One log line per side whose officer came from the roster; side 0's names roster officer 1.
  EXPECT_EQ(worldtest::log_count("Loaded game: side 0 leads roster officer 1"), 1) << read_file("dordebug.txt");
}

// The AI profile is read from maps/<map name>.ai. A name that would lead out of that folder keeps
// the map name but loads the default profile.
TEST_F(SaveReader, MapNameDecidesTheProfileButNeverItsFolder) {
  _ai_type wants;
  for (int t = 0; t < 18; t++) {
    // Weights 1 to 18 make the loaded profile recognisable: weight[17] reads 18.
    wants.weight[t] = t + 1;
    wants.limit[t] = 5;
  }
  write_file("maps/Twin Rivers Delta.ai", ai_profile_text(wants));
  // A profile one folder up from maps, which "../evil" would reach.
  write_file("evil.ai", ai_profile_text(wants));

  write_file("saves/game0.sav", hand_save());
  ASSERT_TRUE(load_savegame("saves/game0.sav"));
  EXPECT_EQ(theai.weight[17], 18);

  // Names with a parent step, a forward slash, a bare "..", and a backslash.
  for (const char* name : {"../evil", "sub/evil", "..", "a\\b"}) {
    SCOPED_TRACE(name);
    dordebug("-CLEAR-");
    // theai starts out as the map profile, so only a load of the default can pass the checks.
    theai = wants;
    std::string s = hand_save();
    replace_once(s, "Twin Rivers Delta", name);
    write_file("saves/game0.sav", s);
    ASSERT_TRUE(load_savegame("saves/game0.sav"));
    // The map name itself is kept exactly as written.
    EXPECT_EQ(worldmap.get_name(), name);
    for (int t = 0; t < 18; t++) EXPECT_EQ(theai.weight[t], defaultai.weight[t]) << t;
    EXPECT_EQ(worldtest::log_lines_containing("leaves the maps folder; default profile used"), 1);
  }
}

// With no .characters file beside the save, each playing side takes the roster officer its saved
// number names. Side 2, out of the game, gets none.
TEST_F(SaveReader, MissingOfficerFileLeavesNoSideWithoutAnOfficer) {
  // The roster holds just the two fixture officers.
  character.clear();
  character.push_back(&officer[0]);
  character.push_back(&officer[1]);
  first_mission_character = 2;
  write_file("saves/game3.sav", hand_save());
  ASSERT_TRUE(load_savegame("saves/game3.sav"));
  EXPECT_GE(worldtest::log_lines_containing("Couldn't load saves/game3.sav.characters"), 1);
  // Side 0 saved roster officer 1, side 1 officer 0.
  EXPECT_EQ(currentcharacter[0], &officer[1]);
  EXPECT_EQ(currentcharacter[1], &officer[0]);
  EXPECT_EQ(currentcharacter[2], nullptr);
}

}  // namespace
