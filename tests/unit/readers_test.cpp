// The ranges the readers hold numbers to are the game's own: nothing the game
// ships or writes is ever held, and the widest values it makes read back
// unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/player.h"
#include "core/savegame.h"
#include "core/ingameoptions.h"
#include "frontend/loadgame.h"
#include "frontend/mapfile.h"
#include "frontend/mission.h"
#include "world_support.h"

namespace {
class Readers : public worldtest::World {
 protected:
  void TearDown() override {
    delete_characters();
    release_avatars();
    World::TearDown();
  }
};
}  // namespace

TEST_F(Readers, ShippedFilesReadWithoutAValueHeld) {
  testsupport::enter_game_copy();
  dordebug("-CLEAR-");
  ASSERT_EQ(load_characters(), 0);
  int maps = 0;
  for (const auto& e : std::filesystem::directory_iterator("maps"))
    if (e.path().extension() == ".map") {
      SCOPED_TRACE(e.path().string());
      EXPECT_TRUE(load_map_for_play(e.path().string(), e.path().stem().string()));
      maps++;
    }
  EXPECT_GT(maps, 0);
  for (int n = 0; n < 3; n++) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(start_mission(n));
  }
  EXPECT_EQ(worldtest::log_lines_containing("; read as "), 0) << testsupport::read_file("dordebug.txt");
  EXPECT_EQ(worldtest::log_lines_containing("refused"), 0) << testsupport::read_file("dordebug.txt");
}

TEST_F(Readers, TheWidestValuesTheGameMakesSurviveASave) {
  std::filesystem::create_directory("saves");
  worldmap.length = 20;
  worldmap.height = 15;
  _character officer;
  int levels[6];
  for (int k = 0; k < 6; k++) levels[k] = POWER_LEVEL_MAX[k];
  officer.create("Top", "All levels", CAT_NONE, CAT_NONE, levels, "All", nullptr);
  ASSERT_EQ(officer.powneeded, POWER_NEEDED_MAX);
  for (int p = 0; p < 2; p++) {
    player[p].playing = player[p].everplaying = 1;
    player[p].cash = CASH_MAX;
    player[p].power = POWER_NEEDED_MAX;
    player[p].team = TEAM_MAX - p;
    player[p].tookturn = TOOKTURN_MAX;
    currentcharacter[p] = &officer;
  }
  gameoptions.funds = FUNDS_MAX;
  gameoptions.timelimit = TIMELIMIT_MAX;
  var.timeleft = TIMELIMIT_MAX;
  ASSERT_TRUE(write_savegame("saves/game0.sav", "Edge"));
  const std::string first = testsupport::read_file("saves/game0.sav");
  dordebug("-CLEAR-");
  ASSERT_TRUE(load_savegame("saves/game0.sav"));
  EXPECT_EQ(currentcharacter[0]->powneeded, POWER_NEEDED_MAX);
  var.timeleft = loaded_time;
  ASSERT_TRUE(write_savegame("saves/game0.sav", "Edge"));
  EXPECT_EQ(testsupport::read_file("saves/game0.sav"), first);
  EXPECT_EQ(worldtest::log_lines_containing("; read as "), 0) << testsupport::read_file("dordebug.txt");
  for (_character*& c : currentcharacter) c = nullptr;
}
