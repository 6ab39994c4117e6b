// The save-game writer against a file written out by hand from the format,
// saves that cannot be written, saves broken off part way, and the dialog.
#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/ingameoptions.h"
#include "core/savegame.h"
#include "frontend/loadgame.h"
#include "presentation/commit.h"
#include "presentation/mouse.h"
#include "world_support.h"

namespace {

using testsupport::read_file;

bool there(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

const char* const empty_slot =
    "loaded 0\n" "type -1\n" "health -1\n" "ammo -1\n" "gas -1\n"
    "subloaded 0\n" "subtype -1\n" "subhealth -1\n" "subammo -1\n" "subgas -1\n";

std::string slot_lines(int s, const std::string& values) {
  // Prefixes every line of a transport slot's block with its label stem.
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

class SaveGame : public worldtest::World {
 protected:
  _character officer[2];
  ol::Bitmap* portrait[2] = {nullptr, nullptr};
  void SetUp() override {
    World::SetUp();
    commit_fault = nullptr;
    mkdir("saves", 0755);
    worldmap.length = 20;
    worldmap.height = 15;
    for (int x = 0; x < 20; x++)
      for (int y = 0; y < 15; y++) paint(x, y, SET_LAND, 3);
    paint(0, 0, SET_BUILDINGS, 0);
    paint(19, 14, SET_BUILDINGS, 1);
    paint(7, 0, SET_SPECIAL, 0);
    worldmap.set_name("Twin Rivers");

    _player& a = player[0];
    a.playing = a.everplaying = 1;
    a.number = 2;
    a.cash = 4500;
    a.power = 120;
    a.tookturn = 1;
    a.units[2].create(UNIT_TANK, 3, 4, 0, 2);
    _unit& tank = a.units[2];
    tank.health = 7.5f;
    tank.ammo = 8;
    tank.gas = 60;
    tank.ready = 1;

    _player& b = player[1];
    b.playing = b.everplaying = 1;
    b.number = 0;
    b.powered = 1;
    b.team = 1;
    b.create_unit(UNIT_APC, 5, 6, 1);
    _unit& apc = b.units[0];
    apc.ready = 0;
    apc.load[0].loaded = 1;
    apc.load[0].type = UNIT_INFANTRY;
    apc.load[0].health = 0.01f;
    apc.load[0].ammo = 99;
    apc.load[0].gas = 98;
    b.create_unit(UNIT_INFANTRY, 9, 9, 1);
    b.units[1].exists = 0;  // out of play: not saved

    pturn = 1;
    gameoptions.reset();
    gameoptions.funds = 2000;
    var.timeleft = 0;
    for (int i = 0; i < 2; i++) {
      int powers[6] = {0, 0, 0, 0, 0, 0};
      officer[i].create(i ? "Brin" : "Asha", "An officer", CAT_NONE, CAT_NONE, powers, "Push", nullptr);
      currentcharacter[i] = &officer[i];
    }
  }
  void TearDown() override {
    commit_fault = nullptr;
    // What recovery had to say is the main menu's, not the next test's.
    take_recovery_notices();
    for (int i = 0; i < 4; i++) currentcharacter[i] = nullptr;
    for (ol::Bitmap* b : portrait) delete b;
    World::TearDown();
  }
  void give_portraits() {
    for (int i = 0; i < 2; i++) {
      portrait[i] = new ol::Bitmap(80, 80);
      officer[i].avatar = portrait[i];
    }
  }
  static std::string expected_save() {
    std::string s = "Attack\n20\n15\n";
    for (int y = 0; y < 15; y++) {
      for (int x = 0; x < 20; x++) {
        std::string code = "3";
        if (x == 0 && y == 0) code = "400";
        if (x == 19 && y == 14) code = "401";
        if (x == 7 && y == 0) code = "600";
        s += (x ? " " : "") + code;
      }
      s += "\n";
    }
    s += "playing 1\neverplaying 1\nnumber 2\ncash 4500\npower 120\ncontroller 0\npowered 0\nunits 1\nteam 0\n"
         "tookturn 1\n";
    s += "unittype 17\nunittilex 3\nunittiley 4\nunithealth 7.5\nunitammo 8\nunitgas 60\nunitready 1\n"
         "unitcapturing -1\nunitsubmerged 0\n";
    s += slot_lines(0, empty_slot) + slot_lines(1, empty_slot);
    s += "playing 1\neverplaying 1\nnumber 0\ncash 0\npower 0\ncontroller 0\npowered 1\nunits 1\nteam 1\n"
         "tookturn 0\n";
    s += "unittype 1\nunittilex 5\nunittiley 6\nunithealth 10\nunitammo 0\nunitgas 70\nunitready 0\n"
         "unitcapturing -1\nunitsubmerged 0\n";
    s += slot_lines(0,
                    "loaded 1\ntype 8\nhealth 0.01\nammo 99\ngas 98\nsubloaded 0\nsubtype -1\nsubhealth -1\n"
                    "subammo -1\nsubgas -1\n") +
         slot_lines(1, empty_slot);
    s += "playing 0\neverplaying 0\nplaying 0\neverplaying 0\n";
    s += "pturn 1\n2000\n1\n-999\n0\nTwin Rivers";
    return s;
  }
};

// Fails every rename into one chosen final name, as a system that keeps
// refusing it would.
std::string fail_target;
int failing_rename(commit_step step, const std::string& path) {
  return step == CS_RENAME && path == fail_target ? EACCES : 0;
}

}  // namespace

TEST_F(SaveGame, SlotThreeMatchesTheFormatByteForByte) {
  EXPECT_EQ(savegame_path(3), "saves/game3.sav");
  ASSERT_TRUE(write_savegame(savegame_path(3), "Attack"));
  EXPECT_EQ(read_file("saves/game3.sav"), expected_save());
  const std::string officers = read_file("saves/game3.sav.characters");
  EXPECT_EQ(officers.substr(0, 2), "2\n");
  EXPECT_NE(officers.find("Asha"), std::string::npos);
  EXPECT_NE(officers.find("Brin"), std::string::npos);
  for (const char* left : {"saves/game3.sav.tmp", "saves/game3.sav.characters.tmp", "saves/game3.sav.commit"})
    EXPECT_FALSE(there(left)) << left;
  EXPECT_EQ(savegame_caption("saves/game3.sav"), "Attack");
  EXPECT_EQ(savegame_caption("saves/game4.sav"), "Empty");
}

TEST_F(SaveGame, TimeLimitAndTimeLeftAreWrittenAsTheyStand) {
  gameoptions.timelimit = 5000;
  gameoptions.showdamage = false;
  var.timeleft = 1234;
  ASSERT_TRUE(write_savegame("saves/game0.sav", "Late"));
  const std::string s = read_file("saves/game0.sav");
  EXPECT_NE(s.find("pturn 1\n2000\n0\n5000\n1234\nTwin Rivers"), std::string::npos);
  EXPECT_EQ(s.substr(0, 5), "Late\n");
}

TEST_F(SaveGame, CaptionIsTheFirstWordCutToFifteen) {
  testsupport::write_file("saves/game5.sav", "AVeryLongSaveNameIndeed\n20\n");
  EXPECT_EQ(savegame_caption("saves/game5.sav"), "AVeryLongSaveNa");
  testsupport::write_file("saves/game6.sav", "");
  EXPECT_EQ(savegame_caption("saves/game6.sav"), "Empty");
}

TEST_F(SaveGame, UnwritableSavesFolderIsReportedAndLeavesNothing) {
  rmdir("saves");
  EXPECT_FALSE(write_savegame("saves/game2.sav", "Nowhere"));
  EXPECT_GE(worldtest::log_lines_containing("Unable to save saves/game2.sav"), 1);
  testsupport::write_file("saves", "a file where the folder should be");
  EXPECT_FALSE(write_savegame("saves/game2.sav", "Nowhere"));
  EXPECT_EQ(read_file("saves"), "a file where the folder should be");
}

TEST_F(SaveGame, DebugSaveWithoutASavesFolderSaysNothing) {
  rmdir("saves");
  std::remove("dordebug.txt");
  // Every turn start writes it; a game without the folder is no fault.
  for (int turn = 0; turn < 3; turn++) debug_savegame();
  EXPECT_EQ(read_file("dordebug.txt"), "");
  EXPECT_FALSE(there("saves"));
}

TEST_F(SaveGame, DebugSaveIsCaptionedDebuggery) {
  debug_savegame();
  const std::string s = read_file("saves/gamedebug.sav");
  EXPECT_EQ(s.substr(0, 13), "Debuggery\n20\n");
  EXPECT_TRUE(there("saves/gamedebug.sav.characters"));
}

TEST_F(SaveGame, RenameThatKeepsFailingIsReportedAndTheSlotIsNeverReadMixed) {
  give_portraits();
  ASSERT_TRUE(write_savegame("saves/game3.sav", "Old"));
  ASSERT_TRUE(there("saves/game3.sav.p1.bmp"));
  const std::string old_save = read_file("saves/game3.sav");

  // The second side has lost its portrait and its officer has a new name.
  officer[1].avatar = nullptr;
  officer[1].setname("Corin");
  player[0].cash = 9999;

  // The system refuses the save's own rename, the last of the commit, on
  // the first try and the second: the officers are new by then, the save
  // is not.  The commit is carried forward, and the game says so: the new
  // game is finished when the game next starts.
  commit_fault = failing_rename;
  fail_target = "saves/game3.sav";
  EXPECT_EQ(write_savegame("saves/game3.sav", "New"), COMMIT_PENDING);
  EXPECT_EQ(read_file("saves/game3.sav"), old_save);
  EXPECT_GE(worldtest::log_lines_containing("Saved saves/game3.sav but for part of it"), 1);
  EXPECT_EQ(savegame_message(COMMIT_PENDING), (std::vector<std::string>{"Saved; finished when", "the game next starts"}));
  // The dialog shows the name the slot is to hold.
  EXPECT_EQ(savegame_caption("saves/game3.sav"), "New");
  // Such a slot is not read while the refusal lasts: it would pair the old
  // game with the new officers.
  EXPECT_FALSE(load_savegame("saves/game3.sav"));
  EXPECT_GE(worldtest::log_lines_containing("an interrupted save of it could not be finished"), 1);

  // Once the system lets it, the save is finished whole before it is read.
  commit_fault = nullptr;
  EXPECT_EQ(savegame_caption("saves/game3.sav"), "New");
  EXPECT_NE(read_file("saves/game3.sav").find("cash 9999\n"), std::string::npos);
  EXPECT_NE(read_file("saves/game3.sav.characters").find("Corin"), std::string::npos);
  EXPECT_TRUE(there("saves/game3.sav.p0.bmp"));
  EXPECT_FALSE(there("saves/game3.sav.p1.bmp"));
  for (const char* left : {"saves/game3.sav.tmp", "saves/game3.sav.characters.tmp", "saves/game3.sav.p0.bmp.tmp",
                           "saves/game3.sav.commit"})
    EXPECT_FALSE(there(left)) << left;
}

TEST_F(SaveGame, DialogShowsSavedNamesAndCancelClosesIt) {
  ASSERT_TRUE(write_savegame("saves/game4.sav", "Ridge"));
  feed_buttons(0);
  EXPECT_EQ(do_savemenu(), 1);
  int empty = 0, ridge = 0;
  bool title = false;
  for (const drawthing& d : drawqueue) {
    empty += d.text == "Empty";
    ridge += d.text == "Ridge";
    title = title || d.text == "Choose a save slot";
  }
  EXPECT_EQ(empty, 8);
  EXPECT_EQ(ridge, 1);
  EXPECT_TRUE(title);
  // A click on "Cancel": pressed on one tick, released on the next.
  feed_pointer(300, 370, 1);
  EXPECT_EQ(do_savemenu(), 1);
  feed_buttons(0);
  EXPECT_EQ(do_savemenu(), 0);
  // It opens afresh: a slot saved meanwhile shows its name.
  ASSERT_TRUE(write_savegame("saves/game0.sav", "Fresh"));
  drawqueue.clear();
  feed_pointer(0, 0);
  EXPECT_EQ(do_savemenu(), 1);
  bool fresh = false;
  for (const drawthing& d : drawqueue) fresh = fresh || d.text == "Fresh";
  EXPECT_TRUE(fresh);
  feed_pointer(300, 370, 1);
  do_savemenu();
  feed_buttons(0);
  EXPECT_EQ(do_savemenu(), 0);
  feed_pointer(0, 0);
}
