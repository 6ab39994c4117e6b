// The ranges the readers hold numbers to are the game's own: nothing the game
// ships or writes is ever held, and the widest values it makes read back
// unchanged.  The widest values are found by driving the code that makes
// them, never taken from the readers' own limits, so a limit set below what
// the game makes shows here.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/battle.h"
#include "core/dorvane.h"
#include "core/ingameoptions.h"
#include "core/player.h"
#include "core/savegame.h"
#include "editors/playeredit.h"
#include "frontend/loadgame.h"
#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "frontend/matchsettings.h"
#include "frontend/mission.h"
#include "frontend/playersetup.h"
#include "play_support.h"
#include "presentation/mouse.h"
#include "presentation/textbox.h"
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

namespace {

// A press in one tick and its release in the next; the screen's answer on
// the release tick.
int click_at(const std::function<int()>& screen, int x, int y) {
  feed_pointer(x, y, 0);
  feed_buttons(1);
  take_pointer_events();
  drawqueue.clear();
  screen();
  feed_buttons(0);
  take_pointer_events();
  drawqueue.clear();
  return screen();
}

// A click whose release opens a text box, with letters far beyond what any
// box takes and then Enter typed after the release, before the tick that
// takes it up: the screen's answer on that tick.
int click_and_type_a_long_line(const std::function<int()>& screen, int x, int y) {
  feed_pointer(x, y, 0);
  feed_buttons(1);
  take_pointer_events();
  drawqueue.clear();
  screen();
  feed_buttons(0);
  for (int i = 0; i < 200; i++) feed_key('a' + i % 26, KEY_A + i % 26);
  feed_key(13, KEY_ENTER);
  take_pointer_events();
  drawqueue.clear();
  return screen();
}

int idle(const std::function<int()>& screen) {
  feed_pointer(630, 5, 0);
  take_pointer_events();
  drawqueue.clear();
  return screen();
}

// Steps a control until the value it gives stops growing and leaves it at
// the widest value it reached: one that stops at its top stays there, one
// that wraps round is stepped on round to it again.
int widest(const std::function<void()>& step, const std::function<int()>& value) {
  int top = value(), last = top;
  for (int n = 0; n < 5000; n++) {
    step();
    const int v = value();
    if (v == last) return top;
    if (v < last) {
      for (int m = 0; m < 5000 && value() != top; m++) step();
      return top;
    }
    top = v > top ? v : top;
    last = v;
  }
  ADD_FAILURE() << "the value never stopped growing: it reached " << top;
  return top;
}

// The first line on which two texts differ, for a message shorter than both.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m;
  for (int n = 1;; n++) {
    const bool more_a = (bool)std::getline(x, l), more_b = (bool)std::getline(y, m);
    if (!more_a && !more_b) return "";
    if (!more_a || !more_b || l != m)
      return "line " + std::to_string(n) + ": \"" + (more_a ? l : "(end)") + "\" became \"" + (more_b ? m : "(end)") + "\"";
  }
}

class WidestValues : public playtest::Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    // The editor below writes the roster a thousand times over.
    testsupport::enter_empty_memory_dir();
    mkdir("data", 0755);
    mkdir("data/music", 0755);
    mkdir("saves", 0755);
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    delete transition;
    transition = new ol::Bitmap(640, 480);
    numplayers = 2;
  }
  void TearDown() override {
    for (_character*& c : currentcharacter) c = nullptr;
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    delete transition;
    transition = nullptr;
    numplayers = 0;
    Play::TearDown();
  }
};

}  // namespace

TEST_F(WidestValues, SurviveASaveAndALoad) {
  // The player editor: its largest roster, then the last officer's texts as
  // long as its boxes take them and every power at the top its dialog offers.
  idle(playeredit);
  int officers = widest([] { click_at(playeredit, 350, 467); }, [] { return first_mission_character; });
  ASSERT_GT(officers, 2);
  click_at(playeredit, 320, 250);  // "OK" under the word that the roster is full
  const int last = officers - 1;
  const int d = 240 * (last % 2);  // its slot on the editor's last page
  for (int button_y : {51, 65, 107})  // "Name", "Description", "Power Name"
    click_and_type_a_long_line(playeredit, 600, button_y + d);
  _character* o = character[last];
  EXPECT_GT(std::string(o->name).size(), 10u);
  click_at(playeredit, 600, 121 + d);  // "Power"
  idle(playeredit);                     // the dialog opens and takes the pointer
  for (int k = 0; k < 6; k++) {
    widest([k] { click_at(playeredit, 175, 178 + 45 * k); }, [o, k] { return o->powers[k]; });
    EXPECT_GT(o->powers[k], 0) << "the dialog took no click on power " << k;
  }
  click_at(playeredit, 470, 410);  // the dialog's "Done"
  ASSERT_EQ(click_at(playeredit, 45, 466), LOOP_MENU);

  // The set-up: side 0 leads the last officer it offers, on the highest team.
  for (int p = 0; p < 2; p++) player[p].playing = player[p].everplaying = 1;
  idle(do_options);
  // The portraits wait a moment before they take a click.
  for (int n = 0; n < 200 && player[0].number == 0; n++) click_at(do_options, 220, 50);
  widest([] { click_at(do_options, 220, 50); }, [] { return player[0].number; });
  widest([] { click_at(do_options, 540, 50); }, [] { return player[0].team; });
  ASSERT_EQ(click_at(do_options, 590, 465), MENU_GAMESETTINGS);
  EXPECT_EQ(currentcharacter[0], o);

  // The match settings at their highest funds and longest turns.
  idle(ingame_options);
  widest([] { click_at(ingame_options, 153, 175); }, [] { return gameoptions.funds; });
  widest([] { click_at(ingame_options, 427, 245); }, [] { return gameoptions.timelimit; });
  ASSERT_EQ(click_at(ingame_options, 590, 465), LOOP_PLAY);

  // Play: side 0 holds as many units as it can and some buildings.
  for (int x = 0; x < 4; x++) paint(x, 8, SET_BUILDINGS, building(BLD_CITY, 0));
  int made = 0;
  widest([&made] { player[0].create_unit(UNIT_TANK, made % 12, 1 + made / 12, 0), made++; },
         [] { return player[0].units_in_play(); });
  _unit* defender = &player[0].units[0];  // on (0, 1)
  const int attacker_slot = player[1].create_unit(UNIT_TANK, 0, 0, 1);
  ASSERT_GE(attacker_slot, 0);
  _unit* attacker = &player[1].units[attacker_slot];
  // Its meter charged in battle until it is full: attacked, and striking
  // back, over and over, each battle with both tanks whole again.
  const short ammo = attacker->ammo;
  widest(
      [&] {
        attacker->health = defender->health = 10;
        attacker->ammo = defender->ammo = ammo;
        for (int t = 0; t < 1000 && do_battle(attacker, defender); t++) {
        }
      },
      [] { return player[0].power; });
  attacker->health = defender->health = 10;
  // Its funds earned at every turn start until they stop growing; the last
  // turn start leaves the whole time limit to play.
  pturn = 0;
  widest(
      [] {
        global.loadedgame = 0;
        init_logic();
      },
      [] { return player[0].cash; });
  EXPECT_GT(player[0].cash, 0);
  EXPECT_GT(player[0].power, 0);
  EXPECT_EQ(var.timeleft, gameoptions.timelimit);

  // Saved under the longest name the save dialog's box takes.
  idle(do_savemenu);
  ASSERT_EQ(click_and_type_a_long_line(do_savemenu, 320, 120), 0);  // slot 0
  const std::string sav = testsupport::read_file("saves/game0.sav");
  const std::string officers_file = testsupport::read_file("saves/game0.sav.characters");
  ASSERT_FALSE(sav.empty());
  const std::string caption = sav.substr(0, sav.find('\n'));
  EXPECT_GT(caption.size(), 10u);

  // Read back, every value as it was: the same files again from what was read.
  dordebug("-CLEAR-");
  ASSERT_TRUE(load_savegame("saves/game0.sav"));
  EXPECT_EQ(savegame_caption("saves/game0.sav"), caption);
  var.timeleft = loaded_time;
  ASSERT_TRUE(write_savegame("saves/game0.sav", savegame_caption("saves/game0.sav")));
  EXPECT_EQ(first_difference(sav, testsupport::read_file("saves/game0.sav")), "");
  EXPECT_EQ(first_difference(officers_file, testsupport::read_file("saves/game0.sav.characters")), "");
  EXPECT_EQ(worldtest::log_lines_containing("read as"), 0) << testsupport::read_file("dordebug.txt");
}

// A mission saved in its first turn: the longest the game ships, the turn
// of the side at the screen counted as the mission counts it.
TEST_F(WidestValues, OfAMissionSurviveItsSave) {
  testsupport::enter_game_copy();
  ASSERT_EQ(load_characters(), 0);
  int longest = -1, days = -1;
  for (int n = 0; n < 100 && start_mission(n); n++)
    if (mis.days > days) days = mis.days, longest = n;
  ASSERT_GE(longest, 0);
  ASSERT_TRUE(start_mission(longest));
  global.newgame = 1;
  int t = 0;
  do {
    ASSERT_EQ(do_mission(), MISSION_INPROGRESS);
  } while (++t < 1000 && var.state != PS_NOTHING_HAPPENING);
  ASSERT_EQ(pturn, 0);
  EXPECT_GT(player[0].tookturn, 0);
  EXPECT_EQ(mis.days, days);

  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  const std::string sav = testsupport::read_file("missions/mission.sav");
  dordebug("-CLEAR-");
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  var.timeleft = loaded_time;
  // Saved again over itself: the game writes a mission save under this name only.
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  EXPECT_EQ(first_difference(sav, testsupport::read_file("missions/mission.sav")), "");
  EXPECT_EQ(worldtest::log_lines_containing("read as"), 0) << testsupport::read_file("dordebug.txt");
}
