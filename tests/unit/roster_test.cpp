/*
 * Tests the game's roster loader against the shipped roster, small files written by hand into an
 * empty folder, and damaged fixtures. Each test writes data/players.dat and
 * data/missionplayers.dat (or a save's officers and portrait files), calls load_characters or
 * load_saved_characters, then checks the global character list, its avatars,
 * first_mission_character and the lines written to dordebug.txt. Set-up and tear-down empty the
 * shared officer and portrait lists, so every test starts from none and leaves none behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "world_support.h"

namespace {
class RosterLoad : public ::testing::Test {
 protected:
  // Both lists are global, so a test that failed halfway would otherwise pass its officers and
  // portraits to the next one.
  void SetUp() override {
    testsupport::headless_allegro();
    delete_characters();
    release_avatars();
  }
  void TearDown() override {
    delete_characters();
    release_avatars();
  }
  // An officer record of eleven lines.
  static std::string record(const std::string& name, const std::string& description, const std::string& power,
                            const std::string& strength, const std::string& weakness,
                            const std::string& levels = "0\n0\n0\n0\n0\n0\n") {
    // Five text and number lines plus six level lines make the eleven-line record, which is why
    // the shipped-roster test steps through files in strides of 11.
    return name + "\n" + description + "\n" + power + "\n" + strength + "\n" + weakness + "\n" + levels;
  }
  // Creating the folder is harmless when it already exists, so a test may call this twice.
  static void in_data(const std::string& players, const std::string& mission) {
    std::filesystem::create_directory("data");
    testsupport::write_file("data/players.dat", players);
    testsupport::write_file("data/missionplayers.dat", mission);
  }
};

// A missing file gives an empty vector. getline drops only the newline, so a trailing carriage
// return stays in the line.
std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string s;
  while (std::getline(in, s)) out.push_back(s);
  return out;
}
}  // namespace

TEST_F(RosterLoad, ShippedRosterReadsBackWithItsPortraits) {
  testsupport::enter_game_copy();
  // The expected officers come straight from the shipped files' lines.
  const std::vector<std::string> players = lines_of(DORVANE_SOURCE_DIR "/content/player/data/players.dat");
  const std::vector<std::string> mission = lines_of(DORVANE_SOURCE_DIR "/content/player/data/missionplayers.dat");
  ASSERT_FALSE(players.empty());
  ASSERT_FALSE(mission.empty());
  // The first line of each file is its officer count.
  const int np = std::stoi(players[0]), nm = std::stoi(mission[0]);
  EXPECT_EQ(np, 8);
  EXPECT_EQ(nm, 4);

  ASSERT_EQ(load_characters(), 0);
  ASSERT_EQ((int)character.size(), np + nm);
  EXPECT_EQ(first_mission_character, np);
  ASSERT_EQ(avatars.size(), character.size());
  for (int k = 0; k < np + nm; k++) {
    const std::vector<std::string>& file = k < np ? players : mission;
    const int base = 1 + 11 * (k < np ? k : k - np);
    SCOPED_TRACE(file[base]);
    const _character* c = character[k];
    EXPECT_EQ(std::string(c->getname()), file[base]);
    EXPECT_EQ(std::string(c->getdescription()), file[base + 1]);
    EXPECT_EQ(std::string(c->getpowername()), file[base + 2]);
    EXPECT_EQ(c->strength, std::stoi(file[base + 3]));
    EXPECT_EQ(c->weakness, std::stoi(file[base + 4]));
    int levels[6];
    for (int j = 0; j < 6; j++) {
      levels[j] = std::stoi(file[base + 5 + j]);
      EXPECT_EQ(c->powers[j], levels[j]);
    }
    // The cost is recomputed from the file's own levels, so a loader that clamped or reordered
    // levels would show up here.
    EXPECT_EQ(c->powneeded, pow_needed(levels));
    // Portraits are pushed in the same order as the officers, so the k-th avatar belongs to the
    // k-th officer.
    EXPECT_EQ(c->avatar, avatars[k]);
    EXPECT_EQ(c->avatar->Width(), 80);
    EXPECT_EQ(c->avatar->Height(), 80);
  }
}

TEST_F(RosterLoad, LogLinesAndPortraitOrder) {
  testsupport::enter_empty_dir();
  in_data("3\n" + record("A", "a", "pa", "0", "1") + record("B", "b", "pb", "2", "3") + record("C", "c", "pc", "4", "5"),
          "1\n" + record("M", "m", "pm", "1", "1"));
  ASSERT_EQ(load_characters(), 0);
  EXPECT_EQ(first_mission_character, 3);
  ASSERT_EQ(character.size(), 4u);
  EXPECT_STREQ(character[3]->getname(), "M");
  std::vector<std::string> log = lines_of("dordebug.txt");
  // The whole log is compared, not searched, so any extra or missing line fails the test.
  const std::vector<std::string> want = {"    Loaded player.", "    Loaded player.", "    Loaded player.",
                                         "    Loaded player.", "    Loaded player.", "    Loaded player.",
                                         "    Loaded player.", "    Loaded missionplayer"};
  EXPECT_EQ(log, want);
}

TEST_F(RosterLoad, EmptyPlayerFileAndMissionOfficersOnly) {
  testsupport::enter_empty_dir();
  // With no player officers, the mission officers start at index 0, and their portraits still pair
  // with them by index.
  in_data("0\n", "2\n" + record("M1", "x", "y", "1", "2") + record("M2", "x", "y", "3", "4"));
  ASSERT_EQ(load_characters(), 0);
  EXPECT_EQ(first_mission_character, 0);
  ASSERT_EQ(character.size(), 2u);
  EXPECT_STREQ(character[1]->getname(), "M2");
  EXPECT_EQ(character[1]->avatar, avatars[1]);
}

TEST_F(RosterLoad, MissingFiles) {
  testsupport::enter_empty_dir();
  // With no data folder at all, the loader fails on the first file and reads nothing.
  EXPECT_EQ(load_characters(), 1);
  EXPECT_EQ(worldtest::log_count("Couldn't load data/players.dat"), 1);
  EXPECT_TRUE(character.empty());

  std::filesystem::create_directory("data");
  testsupport::write_file("data/players.dat", "1\n" + record("P", "d", "p", "0", "0"));
  // The player file now loads, but the missing mission file still makes the result 1.
  EXPECT_EQ(load_characters(), 1);
  EXPECT_EQ(worldtest::log_count("Couldn't load data/missionplayers.dat"), 1);
  ASSERT_EQ(character.size(), 1u);  // the player officers stay
  EXPECT_STREQ(character[0]->getname(), "P");
}

TEST_F(RosterLoad, OddRecordsReadInTheirPlaces) {
  testsupport::enter_empty_dir();
  // Quiet has an empty description, non-numeric strength and weakness, an "x" level and a
  // double-shot level of 6. Odd has categories outside the range. The third record ends every line
  // in a carriage return.
  in_data("3\n" + record("Quiet", "", "Hush", "none", "", "1\n2\nx\n4\n5\n6\n") +
              record("Odd", "d", "p", "17", "-3") + record("Windows\r", "crlf\r", "p\r", "2\r", "3\r"),
          "0\n");
  ASSERT_EQ(load_characters(), 0);
  ASSERT_EQ(character.size(), 3u);
  const _character* q = character[0];
  EXPECT_STREQ(q->getdescription(), "");
  EXPECT_STREQ(q->getpowername(), "Hush");
  EXPECT_EQ(q->strength, CAT_DIRECT_ATTACKS);  // a line with no number reads as 0
  EXPECT_EQ(q->weakness, CAT_DIRECT_ATTACKS);
  EXPECT_EQ(q->powers[2], 0);
  // Double shot goes to level 4 in the editor: a 6 is held there.
  EXPECT_EQ(q->powers[5], 4);
  EXPECT_EQ(worldtest::log_lines_containing("Officer Quiet: power level 5 is 6, outside 0 to 4; read as 4"), 1);
  // A category beyond the six can only be damage: read as None, with a log line.
  EXPECT_EQ(character[1]->strength, CAT_NONE);
  // The weakness of -3 is also read as None, but only the strength's log line is checked.
  EXPECT_EQ(character[1]->weakness, CAT_NONE);
  EXPECT_EQ(worldtest::log_lines_containing("Officer Odd: strength 17 is no category"), 1);
  // The carriage return is stripped from the name, and "3\r" still reads as 3.
  EXPECT_STREQ(character[2]->getname(), "Windows");
  EXPECT_EQ(character[2]->weakness, 3);
}

TEST_F(RosterLoad, CountsBeyondTheRecords) {
  testsupport::enter_empty_dir();
  // The player count promises three records but only one follows, so two officers are read from
  // empty lines. The mission count of 5000 is cut to 1000.
  in_data("3\n" + record("Only", "d", "p", "1", "2"), "5000\n");
  ASSERT_EQ(load_characters(), 0);
  ASSERT_EQ(first_mission_character, 3);
  EXPECT_STREQ(character[0]->getname(), "Only");
  EXPECT_STREQ(character[1]->getname(), "");  // officers read from empty lines
  EXPECT_EQ(character[2]->strength, 0);
  EXPECT_EQ(character.size(), 3u + 1000u);
  EXPECT_EQ(worldtest::log_count("data/missionplayers.dat gives 5000 officers; reading the first 1000"), 1);
}

TEST_F(RosterLoad, DamagedFilesAreHeldOrRefused) {
  const std::string fixtures = DORVANE_SOURCE_DIR "/tests/fixtures/damaged/";
  testsupport::enter_empty_dir();
  // A level of 33333333 once overflowed the power cost.
  in_data(testsupport::read_file(fixtures + "roster-power-level-overflow.dat"),
          "1\n" + record("M", "m", "pm", "1", "1", "-5\n99999999999999999999\n0\n0\n0\n0\n"));
  // The first player's level of 33333333 is held at 10, which gives a cost of 10 * 500 = 5000. The
  // mission record's -5 is held at 0, and its twenty-digit level is held at 10.
  ASSERT_EQ(load_characters(), 0);
  ASSERT_EQ(character.size(), 4u);
  EXPECT_EQ(character[0]->powers[0], 10);
  EXPECT_EQ(character[0]->powneeded, 5000);
  EXPECT_EQ(character[3]->powers[0], 0);
  EXPECT_EQ(character[3]->powers[1], 10);
  EXPECT_EQ(worldtest::log_lines_containing("power level 0 is 33333333, outside 0 to 10; read as 10"), 1);
  EXPECT_EQ(worldtest::log_lines_containing("Officer M: power level 0 is -5, outside 0 to 10; read as 0"), 1);
  // The roster is cleared by hand so the second load starts from an empty list.
  delete_characters();
  release_avatars();

  // The editor always writes a count line: a file without one is refused.
  in_data("", "0\n");
  // A players file with no count line makes the load fail.
  EXPECT_EQ(load_characters(), 1);
  EXPECT_EQ(worldtest::log_count("Couldn't load data/players.dat: the file is empty"), 1);
}

TEST_F(RosterLoad, DamagedPortraitsLeaveTheOfficerWithoutAPicture) {
  const std::string fixtures = DORVANE_SOURCE_DIR "/tests/fixtures/damaged/";
  testsupport::enter_empty_dir();
  std::filesystem::create_directory("saves");
  // Both once made the picture library write far past its buffer.
  testsupport::write_file("saves/g.sav.characters",
                          "2\n" + record("A", "a", "pa", "0", "1") + record("B", "b", "pb", "2", "3"));
  // A save's portraits sit beside it as <save>.p<i>.bmp, one for each officer index.
  testsupport::write_file("saves/g.sav.p0.bmp", testsupport::read_file(fixtures + "portrait-huge-header-overflow.bmp"));
  testsupport::write_file("saves/g.sav.p1.bmp", testsupport::read_file(fixtures + "portrait-24bit-write-segv.bmp"));
  load_saved_characters("saves/g.sav");
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    ASSERT_NE(currentcharacter[i], nullptr);
    ASSERT_NE(currentcharacter[i]->avatar, nullptr);
    // A refused portrait still leaves the officer with an avatar object, but one that holds no
    // valid picture.
    EXPECT_FALSE(currentcharacter[i]->avatar->IsValid());
    EXPECT_EQ(worldtest::log_lines_containing("Portrait saves/g.sav.p" + std::to_string(i) + ".bmp refused"), 1);
  }
  // The officers file with a level of 33333333.
  testsupport::write_file("saves/h.sav.characters",
                          testsupport::read_file(fixtures + "officers-power-level-overflow.characters"));
  // h.sav has no portrait files, so this load checks only the cost cap and that a missing picture
  // writes no refusal line.
  load_saved_characters("saves/h.sav");
  ASSERT_NE(currentcharacter[0], nullptr);
  EXPECT_LE(currentcharacter[0]->powneeded, POWER_NEEDED_MAX);
  EXPECT_EQ(worldtest::log_lines_containing("Portrait saves/h.sav"), 0) << "a missing portrait is no refusal";
  // Every currentcharacter slot is set back to null so later tests do not start with these
  // officers in place.
  for (_character*& c : currentcharacter) c = nullptr;
}
