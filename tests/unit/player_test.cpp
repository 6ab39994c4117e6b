/*
 * These tests cover a side's unit slots, its reset, the defeat check, the move-order sort, the
 * cost of officer powers, how an officer owns its texts, and how officer files are saved and read
 * back. They share the global player array, worldmap, boom, avatars and the currentcharacter and
 * loadedcharacter tables. PlayerWorld frees the officers and pictures those tests leave behind
 * before the base world's teardown runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "world_support.h"

class PlayerWorld : public worldtest::World {
 protected:
  // Officers loaded or created here and pictures pushed onto avatars are released so the next test
  // starts with none.
  void TearDown() override {
    delete_characters();
    release_avatars();
    worldtest::World::TearDown();
  }
};

TEST_F(PlayerWorld, CreateUnitTakesTheFirstFreeSlot) {
  _player& p = player[1];
  // create_unit returns the slot it filled, so on an empty side the first five calls take slots 0
  // to 4 in order.
  for (int i = 0; i < 5; i++) EXPECT_EQ(p.create_unit(UNIT_INFANTRY, i, 0, 1), i);
  p.units[3].exists = 0;
  // Emptying slot 3 makes it the lowest free slot, so the tank goes there rather than to slot 5.
  EXPECT_EQ(p.create_unit(UNIT_TANK, 9, 9, 1), 3);
  EXPECT_EQ(p.units[3].type, UNIT_TANK);
  // The tile records player 1, slot 3 as 1 * 100 + 3 = 103.
  EXPECT_EQ(worldmap.tiles[9][9].unit, 103);
  // Slots 5 to 49 are filled, giving 50 units in play; with no slot left, the next call returns -1
  // and leaves its tile at -1.
  for (int i = 5; i < 50; i++) p.create_unit(UNIT_MECH, i % 20, 1 + i / 20, 1);
  EXPECT_EQ(p.units_in_play(), 50);
  EXPECT_EQ(p.create_unit(UNIT_TANK, 10, 10, 1), -1);
  EXPECT_EQ(worldmap.tiles[10][10].unit, -1);
  // What only a damaged map could ask for is refused.
  p.units[7].exists = 0;
  // With slot 7 free again, unit type 18, x 50 and owner 4 are each refused, and none of them
  // takes the slot.
  EXPECT_EQ(p.create_unit(18, 10, 10, 1), -1);
  EXPECT_EQ(p.create_unit(UNIT_TANK, 50, 10, 1), -1);
  EXPECT_EQ(p.create_unit(UNIT_TANK, 10, 10, 4), -1);
  EXPECT_EQ(p.units[7].exists, 0);
}

TEST_F(PlayerWorld, ResetClearsUnitsWithExplosionsButKeepsTheOfficer) {
  _player& p = player[2];
  p.number = 6;
  p.cash = 5000;
  p.team = 3;
  p.playing = p.everplaying = 1;
  p.create_unit(UNIT_TANK, 1, 1, 2);
  p.create_unit(UNIT_TANK, 2, 1, 2);
  p.ready_units();
  // ready_units sets ready on every slot, so even slot 40, which was never used, reads 1.
  EXPECT_EQ(p.units[40].ready, 1);  // free slots are readied too
  p.reset();
  EXPECT_EQ(p.number, 6);
  EXPECT_EQ(p.cash, 0);
  EXPECT_EQ(p.team, 0);
  EXPECT_EQ(p.everplaying, 0);
  EXPECT_EQ(p.units_in_play(), 0);
  EXPECT_EQ(p.units[0].ready, 0);
  // Each of the two tanks that existed before reset leaves one explosion in boom.
  EXPECT_EQ(boom.size(), 2u);
}

TEST_F(PlayerWorld, DefeatTest) {
  enum { NOTHING, EMPTY_BASE, ENEMY_ACTED, ENEMY_READY, ONLY_CITY_AND_HQ, OWN_UNIT, NEUTRAL_BASE } setups[] = {
      NOTHING, EMPTY_BASE, ENEMY_ACTED, ENEMY_READY, ONLY_CITY_AND_HQ, OWN_UNIT, NEUTRAL_BASE};
  // defeated[k] is the expected answer for setups[k], matched by index.
  const bool defeated[] = {true, false, true, false, true, false, true};
  for (int k = 0; k < 7; k++) {
    worldmap.reset();
    for (_player& p : player) p.reset();
    switch (setups[k]) {
      case NOTHING: break;
      case EMPTY_BASE: paint(4, 4, SET_BUILDINGS, 11); break;  // player 1's base
      case ENEMY_ACTED:
      case ENEMY_READY: {
        paint(4, 4, SET_BUILDINGS, 16);  // player 1's airport
        const int s = player[3].create_unit(UNIT_INFANTRY, 4, 4, 3);
        // The enemy infantry on player 1's airport is ready only in the ENEMY_READY case; in
        // ENEMY_ACTED it has already acted.
        player[3].units[s].ready = setups[k] == ENEMY_READY;
        break;
      }
      case ONLY_CITY_AND_HQ:
        paint(1, 1, SET_BUILDINGS, 6);
        paint(2, 1, SET_BUILDINGS, 1);
        break;
      case OWN_UNIT: player[1].create_unit(UNIT_TANK, 0, 0, 1); break;
      case NEUTRAL_BASE: paint(4, 4, SET_BUILDINGS, 9); break;
    }
    EXPECT_EQ(player[1].defeated(1), defeated[k]) << "setup " << k;
  }
  // A base beyond the map's size is never looked at.
  worldmap.reset();
  // x 30 lies beyond the reset map, so this base of player 1 does not count and the side is still
  // defeated.
  paint(30, 3, SET_BUILDINGS, 11);
  EXPECT_TRUE(player[1].defeated(1));
}

TEST_F(PlayerWorld, MoveOrderIsStableByPriority) {
  _player& p = player[0];
  // Slots: Lander, Tank(a), APC, Infantry, Rockets, Tank(b), Mech, T-Copter.
  const int types[] = {UNIT_LANDER, UNIT_TANK, UNIT_APC, UNIT_INFANTRY, UNIT_ROCKETS, UNIT_TANK, UNIT_MECH,
                       UNIT_T_COPTER};
  for (int i = 0; i < 8; i++) p.create_unit(types[i], i, 2, 0);
  // The two tanks differ only in gas, which shows that tank a (gas 11) stays ahead of tank b (gas
  // 55) after sorting.
  p.units[1].gas = 11;  // tells the two tanks apart
  p.units[5].gas = 55;
  p.sort_units();
  const int want[] = {UNIT_ROCKETS, UNIT_TANK, UNIT_TANK, UNIT_INFANTRY, UNIT_MECH, UNIT_APC, UNIT_LANDER,
                      UNIT_T_COPTER};
  // from_x[s] is the column each sorted unit came from. Rockets (priority 0) come first, then both
  // tanks in slot order 1 and 5, and the Lander from slot 0 comes before the T-Copter from slot 7.
  // Both pairs show that the sort is stable.
  const int from_x[] = {4, 1, 5, 3, 6, 2, 0, 7};
  for (int s = 0; s < 8; s++) {
    EXPECT_EQ(p.units[s].type, want[s]) << "slot " << s;
    EXPECT_EQ(p.units[s].number, s);
    EXPECT_EQ(p.units[s].tilex, from_x[s]);
    // Sorting renumbers each unit to its new slot and rewrites its tile to match.
    EXPECT_EQ(worldmap.tiles[from_x[s]][2].unit, s) << "tile of slot " << s;
  }
  EXPECT_EQ(p.units[1].gas, 11);
  EXPECT_EQ(p.units[2].gas, 55);
  // The 42 free slots (attack kind -1 of a slot never used) sort last.
  for (int s = 8; s < 50; s++) EXPECT_EQ(p.units[s].exists, 0);

  struct {
    int type, priority;
  } prio[] = {{UNIT_ARTILLERY, 0}, {UNIT_B_SHIP, 0}, {UNIT_FIGHTER, 1}, {UNIT_SUB, 1}, {UNIT_INFANTRY, 2},
              {UNIT_MECH, 2},      {UNIT_APC, 3},    {UNIT_LANDER, 4},  {UNIT_T_COPTER, 4}};
  for (auto& c : prio) {
    _unit u;
    u.create(c.type, 0, 0, 0, 0);
    EXPECT_EQ(move_priority(&u), c.priority) << unit_name(c.type);
  }
  _unit never_used;
  // A unit that was never created gets priority 4, the same as the Lander and the T-Copter.
  EXPECT_EQ(move_priority(&never_used), 4);
}

TEST(Player, PowNeeded) {
  struct {
    int levels[6];
    int points;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0},       {{1, 0, 0, 0, 0, 0}, 500},   {{0, 10, 0, 0, 0, 4}, 3300},
      {{0, 0, 1, 0, 0, 0}, 250},     {{0, 0, 0, 2, 1, 0}, 1500},  {{1, 1, 1, 1, 1, 1}, 2200},
  };
  // Each level of power 0 costs 500, powers 1 and 2 cost 250, powers 3 and 4 cost 500, and power 5
  // costs 200. For {0,10,0,0,0,4} that is 10 * 250 + 4 * 200 = 3300.
  for (auto& c : cases) EXPECT_EQ(pow_needed(c.levels), c.points);
}

TEST(Player, CharacterOwnsItsTexts) {
  _character c;
  EXPECT_EQ(c.getname(), nullptr);
  EXPECT_EQ(c.strength, CAT_NONE);
  EXPECT_EQ(c.weakness, CAT_NONE);
  EXPECT_EQ(c.powneeded, 0);
  int levels[6] = {2, 0, 0, 0, 0, 1};
  char name[] = "Halvard";
  c.create(name, "A patient man", CAT_LAND_UNITS, CAT_SEA_UNITS, levels, "Iron Wall", nullptr);
  name[0] = 'X';  // the officer keeps its own copy
  EXPECT_STREQ(c.getname(), "Halvard");
  EXPECT_STREQ(c.getdescription(), "A patient man");
  EXPECT_STREQ(c.getpowername(), "Iron Wall");
  // Levels {2,0,0,0,0,1} cost 2 * 500 + 1 * 200 = 1200.
  EXPECT_EQ(c.powneeded, 1200);
  // Re-creating from the officer's own texts must not read freed memory.
  c.create(c.getname(), c.getdescription(), 1, 2, c.powers, c.getpowername(), nullptr);
  EXPECT_STREQ(c.getname(), "Halvard");
  EXPECT_EQ(c.powers[0], 2);
  c.setname("Brann");
  EXPECT_STREQ(c.getname(), "Brann");
  c.destroy();
  EXPECT_EQ(c.getname(), nullptr);
  EXPECT_EQ(c.strength, CAT_NONE);
  EXPECT_EQ(c.powers[5], 0);
  // destroy clears the texts, categories and levels but does not touch powneeded.
  EXPECT_EQ(c.powneeded, 1200);  // left as it was
}

TEST_F(PlayerWorld, SaveOfficerFilesAndReadThemBack) {
  std::filesystem::create_directory("saves");
  // Stale portrait files for every side are planted first, so the test can see which ones the save
  // rewrites and which it deletes.
  for (int i = 0; i < 4; i++)
    testsupport::write_file("saves/game1.sav.p" + std::to_string(i) + ".bmp", "old");
  ol::Bitmap* pic = new ol::Bitmap(80, 80);
  avatars.push_back(pic);
  _character a, b;
  int la[6] = {1, 0, 0, 0, 0, 0}, lb[6] = {0, 3, 2, 0, 0, 1};
  a.create("Ada", "First line", 0, 4, la, "Flood", pic);
  b.create("Bo", "", 3, 5, lb, "Gale", nullptr);
  currentcharacter[0] = &a;
  currentcharacter[1] = &b;
  player[0].everplaying = player[1].everplaying = 1;
  save_currentcharacters("saves/game1.sav");

  // Each record is the name, description, power name, strength, weakness and then the six levels,
  // with the record count on the first line.
  EXPECT_EQ(testsupport::read_file("saves/game1.sav.characters"),
            "2\nAda\nFirst line\nFlood\n0\n4\n1\n0\n0\n0\n0\n0\nBo\n\nGale\n3\n5\n0\n3\n2\n0\n0\n1\n");
  EXPECT_TRUE(std::filesystem::exists("saves/game1.sav.p0.bmp"));
  EXPECT_NE(testsupport::read_file("saves/game1.sav.p0.bmp"), "old");
  // Only side 0's officer has a portrait, so files p1 to p3 are removed rather than left stale.
  for (int i = 1; i < 4; i++) EXPECT_FALSE(std::filesystem::exists("saves/game1.sav.p" + std::to_string(i) + ".bmp"));

  const size_t pictures = avatars.size();
  load_saved_characters("saves/game1.sav");
  ASSERT_NE(loadedcharacter[0], nullptr);
  ASSERT_NE(loadedcharacter[1], nullptr);
  EXPECT_EQ(loadedcharacter[2], nullptr);
  EXPECT_EQ(currentcharacter[0], loadedcharacter[0]);
  EXPECT_EQ(currentcharacter[1], loadedcharacter[1]);
  EXPECT_STREQ(loadedcharacter[0]->getname(), "Ada");
  EXPECT_STREQ(loadedcharacter[1]->getdescription(), "");
  EXPECT_EQ(loadedcharacter[1]->powneeded, pow_needed(lb));
  EXPECT_EQ(loadedcharacter[1]->strength, 3);
  // Loading appends two pictures to avatars, and the first of them is side 0's portrait.
  EXPECT_EQ(avatars.size(), pictures + 2);
  EXPECT_EQ(loadedcharacter[0]->avatar, avatars[pictures]);
  EXPECT_EQ(loadedcharacter[0]->avatar->Width(), 80);
}

TEST_F(PlayerWorld, DamagedOrMissingOfficerFiles) {
  _character keep;
  currentcharacter[0] = &keep;
  // A missing file leaves currentcharacter as it was and logs the failure once.
  load_saved_characters("saves/none.sav");
  EXPECT_EQ(currentcharacter[0], &keep);
  EXPECT_EQ(worldtest::log_count("Couldn't load saves/none.sav.characters"), 1);

  // More records than sides, and fewer lines than the count promises.
  testsupport::write_file("big.sav.characters", "9\nOne\nd\np\n1\n2\n0\n0\n0\n0\n0\n0\nTwo\n");
  load_saved_characters("big.sav");
  EXPECT_EQ(worldtest::log_lines_containing("big.sav.characters gives 9 officers"), 1);
  for (int i = 0; i < 4; i++) ASSERT_NE(loadedcharacter[i], nullptr);
  EXPECT_STREQ(loadedcharacter[0]->getname(), "One");
  EXPECT_STREQ(loadedcharacter[1]->getname(), "Two");
  EXPECT_STREQ(loadedcharacter[1]->getpowername(), "");
  EXPECT_EQ(loadedcharacter[1]->strength, 0);
  EXPECT_STREQ(loadedcharacter[3]->getname(), "");
  EXPECT_EQ(currentcharacter[0], loadedcharacter[0]);
}
