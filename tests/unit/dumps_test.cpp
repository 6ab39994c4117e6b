/*
 * Checks the three text dumps by reading each file back and comparing exact text. save_debug_info
 * lists every unit slot of each playing player, with its transport slots and their subloads nested
 * deeper. save_pathmap_info and save_unitmap_info each write one line per map row, one column per
 * tile up to the map's length. The fixture's world starts with no player playing.
 */
#include <gtest/gtest.h>

#include "core/dumps.h"
#include "world_support.h"

class DumpsWorld : public worldtest::World {};

namespace {
// The twelve lines of a slot, written out by hand from the dump's labels.
std::string slot_lines(const std::string& exists, const std::string& type, const std::string& tilex,
                       const std::string& tiley, const std::string& ready, const std::string& color,
                       const std::string& number, const std::string& gas, const std::string& ammo,
                       const std::string& health, const std::string& capturing, const std::string& submerged) {
  // Every label is padded so its value starts at column 20, under a four-space indent, matching
  // the dump's unit slots.
  return "    exists:         " + exists + "\n    type:           " + type + "\n    tilex:          " + tilex +
         "\n    tiley:          " + tiley + "\n    ready:          " + ready + "\n    color:          " + color +
         "\n    number:         " + number + "\n    gas:            " + gas + "\n    ammo:           " + ammo +
         "\n    health:         " + health + "\n    capturing:      " + capturing + "\n    submerged:      " +
         submerged + "\n";
}
}  // namespace

TEST_F(DumpsWorld, NoSidePlayingGivesAnEmptyDump) {
  // Stale contents must be gone afterwards, so the file is rewritten even when there is nothing to
  // list.
  testsupport::write_file("dorvanedump.txt", "stale");
  save_debug_info();
  EXPECT_EQ(testsupport::read_file("dorvanedump.txt"), "");
}

TEST_F(DumpsWorld, UnitDumpWithTransportSlotsAndSubload) {
  // Only player 1 plays, so the dump must hold no PLAYER 0 section.
  player[1].playing = 1;
  _player& p = player[1];
  p.create_unit(UNIT_LANDER, 3, 4, 1);
  _unit& lander = p.units[0];
  lander.health = 7.5f;
  lander.ready = 1;
  // 10/3 must print as 3.33333, six significant digits, in the subload's lines.
  lander.load[0] = _loadslot{1, UNIT_APC, 40, 0, 10.0f, 1, UNIT_INFANTRY, 90, 99, 10.0f / 3.0f};
  p.create_unit(UNIT_TANK, 5, 4, 1);
  // Slots that do not exist are still dumped in full, as are never-used slots from 2 to 49.
  p.units[1].exists = 0;  // left play: its values stay in the dump
  p.units[1].capturing = 8;

  save_debug_info();
  const std::string dump = testsupport::read_file("dorvanedump.txt");

  const std::string head = "PLAYER 1\n  UNIT 0\n" +
                           slot_lines("1", "Lander", "3", "4", "1", "1", "0", "99", "0", "7.5", "-1", "0") +
                           "      UNIT LOAD 0\n"
                           "        loaded:  1\n"
                           "        type:    APC\n"
                           "        gas:     40\n"
                           "        ammo:    0\n"
                           "        health:  10\n"
                           "          UNIT LOAD 0 SUBLOAD\n"
                           "            loaded:  1\n"
                           "            type:    Infantry\n"
                           "            gas:     90\n"
                           "            ammo:    99\n"
                           "            health:  3.33333\n"
                           "      UNIT LOAD 1\n"
                           "        loaded:  0\n"
                           "        type:    -\n"
                           "        gas:     -1\n"
                           "        ammo:    -1\n"
                           "        health:  -1\n"
                           "\n"
                           "  UNIT 1\n" +
                           slot_lines("0", "Tank", "5", "4", "0", "1", "1", "70", "9", "10", "8", "0") +
                           "\n"
                           "  UNIT 2\n" +
                           slot_lines("0", "-", "-1", "-1", "0", "-1", "-1", "-1", "-1", "-1", "-1", "0") + "\n";
  // Guards the substr below against a dump shorter than the expected head.
  ASSERT_GE(dump.size(), head.size());
  EXPECT_EQ(dump.substr(0, head.size()), head);
  // Slot 49 ends the player with one blank line of its own and one more.
  const std::string tail = "  UNIT 49\n" +
                           slot_lines("0", "-", "-1", "-1", "0", "-1", "-1", "-1", "-1", "-1", "-1", "0") + "\n\n";
  EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
  EXPECT_EQ(dump.find("PLAYER 0"), std::string::npos);
}

TEST_F(DumpsWorld, PathMapColumns) {
  worldmap.length = 3;
  worldmap.height = 2;
  const short steps[2][3] = {{0, 9, 10}, {98, 99, 999}};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) worldmap.tiles[x][y].set_step(steps[y][x]);
  save_pathmap_info();
  // Every value takes four characters but 99, which takes three.
  EXPECT_EQ(testsupport::read_file("pathmap.txt"), " 0   9  10  \n98  99 999 \n");
}

TEST_F(DumpsWorld, UnitMapColumns) {
  worldmap.length = 5;
  worldmap.height = 1;
  // Each value is right-aligned in three characters followed by a space. For example, -1 gives "
  // -1 " and 5 gives "   5 ".
  const short codes[5] = {-1, 5, 50, 150, 349};
  for (int x = 0; x < 5; x++) worldmap.tiles[x][0].unit = codes[x];
  worldmap.tiles[5][0].unit = 7;  // beyond the map's width: not dumped
  save_unitmap_info();
  EXPECT_EQ(testsupport::read_file("unitmap.txt"), " -1   5  50 150 349 \n");
}
