// The player editor: the roster writer and its round trip, officers added
// and removed with their portrait files, the attribute dialogs clicked tick
// by tick, the portrait import, and the editor screen's pages.
#include <allegro.h>
#include <jpgalleg.h>
#include <loadpng.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/gamefiles.h"
#include "core/logic.h"
#include "editors/playeredit.h"
#include "layout_support.h"
#include "presentation/commit.h"
#include "presentation/mouse.h"
#include "presentation/sound.h"
#include "presentation/textbox.h"
#include "roster_support.h"
#include "support/disk_audio.h"
#include "support/music_files.h"
#include "support/picture_files.h"
#include "world_support.h"
#include "support/hand.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;
namespace fs = std::filesystem;

using dialog_fn = int (*)(int);

// Ticks of a dialog with the pointer at rest away from every button.
int rest(dialog_fn dialog, int i) {
  feed_pointer(630, 470, 0);
  take_pointer_events();
  drawqueue.clear();
  return dialog(i);
}

// A press in one tick and the release in the next: the dialog's answer on
// the release tick.
int click(dialog_fn dialog, int i, int x, int y) {
  testsupport::rest_hand();
  feed_pointer(x, y, 0);
  feed_buttons(1);
  take_pointer_events();
  drawqueue.clear();
  dialog(i);
  feed_buttons(0);
  take_pointer_events();
  drawqueue.clear();
  return dialog(i);
}

int queued_text(const std::string& text) {
  int n = 0;
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE) && d.text == text) n++;
  return n;
}

int queued_picture(const ol::Bitmap* bmp) {
  int n = 0;
  for (const drawthing& d : drawqueue)
    if (d.bmp == bmp) n++;
  return n;
}

using rostertest::colour;
using rostertest::solid_portrait;

// Every song the game asks the sound layer for while it is alive.
struct song_watch {
  static std::vector<std::string>& asked() {
    static std::vector<std::string> list;
    return list;
  }
  song_watch() {
    asked().clear();
    song_requested = [](const std::string& path) { asked().push_back(path); };
  }
  ~song_watch() { song_requested = nullptr; }
};

// Each officer of the roster with the music under its number ("-" for none).
std::string music_by_officer() {
  std::string s;
  for (size_t k = 0; k < character.size(); k++) {
    const std::string song = officer_music((int)k);
    s += std::string(character[k]->name) + ":" + (fs::exists(song) ? read_file(song) : "-") + " ";
  }
  return s;
}

// An officer's tune as the import takes it: a WAV file whose sound is the
// text's bytes.
std::string tune(const std::string& text) {
  std::string wav = disk_audio::square_wav_frames((uint32_t)(text.size() + 1) / 2, 0);
  return wav.replace(44, text.size(), text);
}

void give_each_officer_music() {
  for (size_t k = 0; k < character.size(); k++)
    write_file(officer_music((int)k), std::string("music of ") + character[k]->name);
}

// The colour at the middle of a portrait file, 0xRRGGBB; -1 when it does not load.
int file_colour(const std::string& path) {
  ol::Bitmap b;
  if (!b.Load(path.c_str(), 0) || b.Width() != 80 || b.Height() != 80) return -1;
  return (int)(b.GetPixelPacked(40, 40) & 0xffffff);
}

class PlayerEditFixture : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    delete_characters();
    release_avatars();
    global.sound = false;
    fs::create_directories("data/music");
    delete transition;
    transition = new ol::Bitmap(640, 480);
  }
  void TearDown() override {
    commit_fault = nullptr;
    // What recovery had to say is the main menu's, not the next test's.
    take_recovery_notices();
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    delete transition;
    transition = nullptr;
    World::TearDown();
  }
  void roster(int players, int missions) { rostertest::make_roster(players, missions); }
  static std::string names() { return rostertest::roster_names(); }
};

// ---------------------------------------------------------------- writer

class RosterWrite : public PlayerEditFixture {};
class PlayerEditDialogs : public PlayerEditFixture {};
class Portrait : public PlayerEditFixture {};

TEST_F(RosterWrite, ShippedRosterReadsBackAndRewritesByteForByte) {
  testsupport::enter_game_copy();
  delete_characters();
  release_avatars();
  const std::string players = read_file("data/players.dat");
  const std::string missions = read_file("data/missionplayers.dat");
  ASSERT_FALSE(players.empty());
  ASSERT_EQ(load_characters(), 0);
  const int n = first_mission_character;
  const size_t total = character.size();
  update_playerdat();
  EXPECT_EQ(read_file("data/players.dat"), players);
  EXPECT_EQ(read_file("data/missionplayers.dat"), missions);
  for (const char* left : {"data/players.dat.tmp", "data/missionplayers.dat.tmp", "data/players.dat.commit"})
    EXPECT_FALSE(fs::exists(left)) << left;
  // And what it wrote is read as the same roster.
  std::vector<std::string> before;
  for (const _character* c : character) before.push_back(std::string(c->name) + "|" + c->description + "|" + c->powername);
  delete_characters();
  release_avatars();
  ASSERT_EQ(load_characters(), 0);
  EXPECT_EQ(first_mission_character, n);
  ASSERT_EQ(character.size(), total);
  for (size_t k = 0; k < total; k++)
    EXPECT_EQ(std::string(character[k]->name) + "|" + character[k]->description + "|" + character[k]->powername,
              before[k]);
  delete_characters();
  release_avatars();
  first_mission_character = 0;
}

TEST_F(RosterWrite, AddingPutsTheNewOfficerBeforeTheMissionOfficers) {
  roster(3, 2);
  give_each_officer_music();
  const int m0_cost = character[3]->powneeded, m1_cost = character[4]->powneeded;
  _character* m0 = character[3];
  ol::Bitmap* pic = solid_portrait(10, 20, 30);
  int levels[6] = {1, 0, 0, 0, 0, 2};
  new_player_character("Nova", "", CAT_AIR_UNITS, CAT_DIRECT_ATTACKS, levels, "Blaze", pic);
  EXPECT_EQ(first_mission_character, 4);
  EXPECT_EQ(names(), "P0 P1 P2 Nova M0 M1 ");
  EXPECT_EQ(character[4], m0);
  EXPECT_EQ(character[4]->powneeded, m0_cost);
  EXPECT_EQ(character[5]->powneeded, m1_cost);
  EXPECT_EQ(character[3]->powneeded, 500 + 400);
  EXPECT_EQ(character[3]->avatar, pic);
  EXPECT_EQ(file_colour("data/player4.bmp"), 0x0a141e);
  EXPECT_EQ(file_colour("data/player1.bmp"), colour[0]);

  const std::string players = read_file("data/players.dat");
  EXPECT_EQ(players.substr(0, 2), "4\n");
  // The new record, worked out by hand: an empty description is an empty line.
  EXPECT_NE(players.find("P2\nAbout P2\nPower of P2\n2\n4\n2\n0\n1\n0\n0\n0\nNova\n\nBlaze\n3\n0\n1\n0\n0\n0\n0\n2\n"),
            std::string::npos);
  EXPECT_EQ(std::count(players.begin(), players.end(), '\n'), 1 + 4 * 11);
  EXPECT_EQ(read_file("data/missionplayers.dat"),
            "2\nM0\nAbout M0\nPower of M0\n2\n4\n3\n0\n1\n0\n0\n2\n"
            "M1\nAbout M1\nPower of M1\n2\n4\n4\n0\n1\n0\n0\n2\n");
  EXPECT_EQ(worldtest::log_count("character size now 6"), 1);
  // The mission officers' music moved up with them; the new officer has none.
  EXPECT_EQ(music_by_officer(), "P0:music of P0 P1:music of P1 P2:music of P2 Nova:- M0:music of M0 M1:music of M1 ");
}

TEST_F(RosterWrite, AddingWithoutMissionOfficersMovesNothing) {
  roster(2, 0);
  new_player_character("New Player", "No Description", 5, 5, nullptr, "No Power Name", solid_portrait(192, 192, 192));
  EXPECT_EQ(names(), "P0 P1 New Player ");
  EXPECT_EQ(first_mission_character, 3);
  EXPECT_EQ(character[2]->powneeded, 0);
  EXPECT_EQ(read_file("data/missionplayers.dat"), "0\n");
  EXPECT_EQ(file_colour("data/player3.bmp"), 0xc0c0c0);
}

TEST_F(RosterWrite, RemovingRenumbersThePortraitsBehindTheOfficer) {
  struct removal {
    int index;
    const char* left;
    int file1, file2;
  };
  const removal cases[] = {
      {0, "P1 P2 M0 ", colour[1], colour[2]},
      {1, "P0 P2 M0 ", colour[0], colour[2]},
      {2, "P0 P1 M0 ", colour[0], colour[1]},  // the last player officer: nothing renamed
  };
  for (const removal& c : cases) {
    SCOPED_TRACE(c.index);
    delete_characters();
    release_avatars();
    for (const char* f : {"data/player1.bmp", "data/player2.bmp", "data/player3.bmp"}) std::remove(f);
    roster(3, 1);
    give_each_officer_music();
    std::vector<ol::Bitmap*> kept;
    for (int k = 0; k < 3; k++)
      if (k != c.index) kept.push_back(character[k]->avatar);
    remove_character(c.index);
    EXPECT_EQ(names(), c.left);
    EXPECT_EQ(first_mission_character, 2);
    EXPECT_EQ(character[0]->avatar, kept[0]);
    EXPECT_EQ(character[1]->avatar, kept[1]);
    EXPECT_EQ(file_colour("data/player1.bmp"), c.file1);
    EXPECT_EQ(file_colour("data/player2.bmp"), c.file2);
    EXPECT_FALSE(fs::exists("data/player3.bmp"));
    // The music moved with its officer, the mission officer's too.
    std::string music;
    for (const char* n : {"P0", "P1", "P2"})
      if (std::string(n) != "P" + std::to_string(c.index)) music += std::string(n) + ":music of " + n + " ";
    EXPECT_EQ(music_by_officer(), music + "M0:music of M0 ");
    EXPECT_FALSE(fs::exists(officer_music(3)));
    EXPECT_EQ(read_file("data/players.dat").substr(0, 2), "2\n");
    EXPECT_EQ(read_file("data/missionplayers.dat").substr(0, 5), "1\nM0\n");
    // After a restart each officer shows the portrait it had.
    delete_characters();
    release_avatars();
    ASSERT_EQ(load_characters(), 0);
    ASSERT_EQ(first_mission_character, 2);
    EXPECT_EQ((int)(character[0]->avatar->GetPixelPacked(5, 5) & 0xffffff), c.file1);
    EXPECT_EQ((int)(character[1]->avatar->GetPixelPacked(5, 5) & 0xffffff), c.file2);
  }
}

TEST_F(RosterWrite, RemovingKeepsEveryPortraitWhenAFileIsMissingOrWillNotMove) {
  roster(3, 0);
  std::remove("data/player2.bmp");  // officer 1 never had a portrait file
  remove_character(0);
  // Nothing stood in the way: officer 2's portrait is now file 2, file 1 is the gap.
  EXPECT_EQ(file_colour("data/player2.bmp"), colour[2]);
  EXPECT_FALSE(fs::exists("data/player1.bmp"));
  EXPECT_FALSE(fs::exists("data/player3.bmp"));

  delete_characters();
  release_avatars();
  roster(3, 0);
  update_playerdat();
  const std::string players = read_file("data/players.dat");
  take_unsaved_message();
  // A folder with something in it where the first portrait file was: it
  // can be neither removed nor replaced, so nothing of the removal happens,
  // and the officer stays in the editor as in the files.
  std::remove("data/player1.bmp");
  fs::create_directories("data/player1.bmp/inside");
  EXPECT_FALSE(remove_character(0));
  EXPECT_EQ(file_colour("data/player2.bmp"), colour[1]);
  EXPECT_EQ(file_colour("data/player3.bmp"), colour[2]);
  EXPECT_EQ(read_file("data/players.dat"), players);
  EXPECT_EQ(names(), "P0 P1 P2 ");
  EXPECT_EQ(first_mission_character, 3);
  EXPECT_EQ(take_unsaved_message(), "Unable to remove the officer");
}

TEST_F(RosterWrite, RemovingWithoutAMusicFolderOrWithAFolderForAPortrait) {
  // No officer has music and the folder for it is missing: nothing to move.
  roster(3, 0);
  fs::remove_all("data/music");
  EXPECT_TRUE(remove_character(0));
  EXPECT_EQ(names(), "P1 P2 ");
  EXPECT_EQ(file_colour("data/player1.bmp"), colour[1]);
  EXPECT_FALSE(fs::exists("data/player3.bmp"));
  EXPECT_FALSE(fs::exists("data/music"));
  // A folder where a portrait that moves down stands is no portrait to copy.
  fs::remove("data/player2.bmp");
  fs::create_directories("data/player2.bmp/inside");
  take_unsaved_message();
  EXPECT_FALSE(remove_character(0));
  EXPECT_EQ(names(), "P1 P2 ");
  EXPECT_EQ(take_unsaved_message(), "Unable to remove the officer");
}

TEST_F(RosterWrite, RemovingOutsideThePlayerOfficersChangesNothing) {
  roster(2, 1);
  update_playerdat();
  const std::string players = read_file("data/players.dat");
  for (int i : {-1, 2, 3, 100}) remove_character(i);
  EXPECT_EQ(names(), "P0 P1 M0 ");
  EXPECT_EQ(first_mission_character, 2);
  EXPECT_EQ(read_file("data/players.dat"), players);
  EXPECT_EQ(file_colour("data/player2.bmp"), colour[1]);
}

TEST_F(RosterWrite, UnwritableFileLeavesBothFilesAsTheyWere) {
  roster(2, 1);
  update_playerdat();
  const std::string players = read_file("data/players.dat");
  const std::string missions = read_file("data/missionplayers.dat");
  take_unsaved_message();
  // A folder where the new file would go: the write cannot start, and the
  // other file is not written alone either.
  fs::create_directory("data/players.dat.tmp");
  character[0]->setname("Renamed");
  character[2]->setname("Moved");
  EXPECT_FALSE(update_playerdat());
  EXPECT_EQ(read_file("data/players.dat"), players);
  EXPECT_EQ(read_file("data/missionplayers.dat"), missions);
  EXPECT_EQ(take_unsaved_message(), "Unable to save the roster");
  EXPECT_EQ(take_unsaved_message(), "");
  fs::remove("data/players.dat.tmp");
  EXPECT_TRUE(update_playerdat());
  EXPECT_NE(read_file("data/missionplayers.dat").find("Moved"), std::string::npos);
}

// A roster read while its last change could not be finished is part old,
// part new: nothing of the editor is written over it, and the player hears
// why; the start that can finish the change reads the roster whole.
TEST_F(RosterWrite, ARosterReadBeforeItsChangeWasFinishedIsNotWrittenOver) {
  roster(3, 0);
  update_playerdat();
  for (int k = 0; k < 3; k++) write_file(officer_music(k), "music of P" + std::to_string(k));
  commit_fault = [](commit_step step, const std::string& path) {
    return step == CS_RENAME && path == "data/players.dat" ? EIO : 0;
  };
  EXPECT_TRUE(remove_character(0));
  // A start that still cannot finish it.
  recover_game_files();
  delete_characters();
  release_avatars();
  ASSERT_EQ(load_characters(), 0);
  EXPECT_TRUE(roster_read_unfinished());
  commit_fault = nullptr;
  write_file("song.ogg", tune("a track"));
  character[0]->strength = CAT_AIR_UNITS;
  take_unsaved_message();
  EXPECT_FALSE(update_playerdat());
  std::string detail;
  EXPECT_EQ(take_unsaved_message(&detail), "Unable to save the roster");
  EXPECT_EQ(detail, "An earlier change is finished at the next start.");
  EXPECT_FALSE(remove_character(0));
  EXPECT_EQ(first_mission_character, 3);
  EXPECT_FALSE(import_music(0, "song.ogg"));
  EXPECT_EQ(take_unsaved_message(&detail), "Unable to save the music");
  EXPECT_EQ(detail, "An earlier change is finished at the next start.");
  // The next start finishes the removal and reads the roster it made.
  recover_game_files();
  delete_characters();
  release_avatars();
  ASSERT_EQ(load_characters(), 0);
  EXPECT_FALSE(roster_read_unfinished());
  EXPECT_EQ(rostertest::roster_names(), "P1 P2 ");
  EXPECT_EQ(character[0]->strength, CAT_LAND_UNITS);
  EXPECT_EQ(read_file(officer_music(0)), "music of P1");
}

// ---------------------------------------------------------------- dialogs

// The centre of category button k of the strength and weakness dialogs.
int button_y(int k) { return 180 + 30 * k; }

TEST_F(PlayerEditDialogs, OpenForFifteenTicksBeforeTakingAClick) {
  roster(1, 0);
  character[0]->strength = CAT_DIRECT_ATTACKS;
  character[0]->weakness = CAT_NONE;
  // A press on the 15th call and its release on the 16th: no click.
  for (int t = 1; t <= 14; t++) {
    ASSERT_EQ(rest(edit_strength, 0), 0);
    EXPECT_EQ(queued_text("Select this player's strength:"), 0) << "call " << t;
  }
  EXPECT_EQ(click(edit_strength, 0, 320, button_y(2)), 0);
  EXPECT_EQ(queued_text("Select this player's strength:"), 1);
  EXPECT_EQ(character[0]->strength, CAT_DIRECT_ATTACKS);
  // Pressed on the 17th, released on the 18th: chosen.
  EXPECT_EQ(click(edit_strength, 0, 320, button_y(2)), -1);
  EXPECT_EQ(character[0]->strength, CAT_LAND_UNITS);
  EXPECT_EQ(character[0]->weakness, CAT_DIRECT_ATTACKS);
}

TEST_F(PlayerEditDialogs, CoverFadesFromCall15To39) {
  roster(1, 0);
  std::vector<float> cover;
  for (int t = 1; t <= 41; t++) {
    rest(edit_weakness, 0);
    float a = -1;
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_RECTFILL && d.x == 223 && d.y == 123 && d.alpha < 1.0f) a = d.alpha;
    cover.push_back(a);
  }
  for (int t = 1; t <= 14; t++) EXPECT_EQ(cover[t - 1], -1) << t;
  EXPECT_NEAR(cover[14], 245 / 255.0f, 1e-5);
  EXPECT_NEAR(cover[38], 5 / 255.0f, 1e-5);
  EXPECT_EQ(cover[39], -1);
  EXPECT_EQ(cover[40], -1);
  EXPECT_EQ(click(edit_weakness, 0, 320, button_y(5)), -1);
}

TEST_F(PlayerEditDialogs, StrengthAndWeaknessRules) {
  struct choice {
    bool strength_dialog;
    int strength, weakness;  // before
    int clicked;
    bool hidden;  // the clicked button is not offered
    int new_strength, new_weakness;
  };
  const choice cases[] = {
      {true, CAT_DIRECT_ATTACKS, CAT_NONE, CAT_LAND_UNITS, false, CAT_LAND_UNITS, CAT_DIRECT_ATTACKS},
      {true, CAT_AIR_UNITS, CAT_SEA_UNITS, CAT_NONE, false, CAT_NONE, CAT_NONE},
      {true, CAT_AIR_UNITS, CAT_SEA_UNITS, CAT_SEA_UNITS, true, CAT_AIR_UNITS, CAT_SEA_UNITS},
      {true, CAT_NONE, CAT_NONE, CAT_DIRECT_ATTACKS, false, CAT_DIRECT_ATTACKS, CAT_RANGED_ATTACKS},
      {true, CAT_NONE, CAT_NONE, CAT_AIR_UNITS, false, CAT_AIR_UNITS, CAT_DIRECT_ATTACKS},
      {false, CAT_NONE, CAT_NONE, CAT_DIRECT_ATTACKS, false, CAT_RANGED_ATTACKS, CAT_DIRECT_ATTACKS},
      {false, CAT_NONE, CAT_NONE, CAT_SEA_UNITS, false, CAT_DIRECT_ATTACKS, CAT_SEA_UNITS},
      {false, CAT_LAND_UNITS, CAT_DIRECT_ATTACKS, CAT_NONE, false, CAT_NONE, CAT_NONE},
      {false, CAT_LAND_UNITS, CAT_DIRECT_ATTACKS, CAT_LAND_UNITS, true, CAT_LAND_UNITS, CAT_DIRECT_ATTACKS},
      {false, CAT_LAND_UNITS, CAT_DIRECT_ATTACKS, CAT_AIR_UNITS, false, CAT_LAND_UNITS, CAT_AIR_UNITS},
  };
  const char* captions[6] = {"Direct Attacks", "Ranged Attacks", "Land Units", "Air Units", "Sea Units", "None"};
  roster(2, 0);
  for (const choice& c : cases) {
    SCOPED_TRACE(std::string(c.strength_dialog ? "strength " : "weakness ") + captions[c.clicked]);
    dialog_fn dialog = c.strength_dialog ? edit_strength : edit_weakness;
    const int open = c.strength_dialog ? 0 : 1;
    character[1]->strength = c.strength;
    character[1]->weakness = c.weakness;
    for (int t = 0; t < 16; t++) ASSERT_EQ(rest(dialog, 1), open);
    // The hidden button's caption is missing; the other five (or six) are there.
    for (int k = 0; k < 6; k++) {
      const int other = c.strength_dialog ? c.weakness : c.strength;
      EXPECT_EQ(queued_text(captions[k]), (k == other && other != CAT_NONE) ? 0 : 1) << captions[k];
    }
    const int r = click(dialog, 1, 320, button_y(c.clicked));
    EXPECT_EQ(character[1]->strength, c.new_strength);
    EXPECT_EQ(character[1]->weakness, c.new_weakness);
    if (c.hidden) {
      EXPECT_EQ(r, open);
      EXPECT_EQ(click(dialog, 1, 320, button_y(5)), -1);  // close on "None" and put the officer back
    } else {
      EXPECT_EQ(r, -1);
    }
    EXPECT_EQ(character[0]->strength, CAT_LAND_UNITS);  // the other officer is untouched
  }
}

// "+" and "-" of power row k.
int plus_x() { return 175; }
int minus_x() { return 150; }
int row_y(int k) { return 178 + 45 * k; }

TEST_F(PlayerEditDialogs, PowerLevelsAndTheirCost) {
  roster(1, 0);
  for (int& p : character[0]->powers) p = 0;
  character[0]->powneeded = 0;
  ASSERT_EQ(rest(edit_power, 0), 2);
  EXPECT_EQ(queued_text("Ranged units have a 25% chance of firing twice"), 1);
  EXPECT_EQ(queued_text("Points needed to use power: 0"), 1);
  // Double shot: four clicks reach its top, a fifth does nothing.
  for (int n = 1; n <= 5; n++) click(edit_power, 0, plus_x(), row_y(POWER_DOUBLE_SHOT));
  EXPECT_EQ(character[0]->powers[POWER_DOUBLE_SHOT], 4);
  EXPECT_EQ(character[0]->powneeded, 800);
  EXPECT_EQ(queued_picture(glb.bmp(21 + POWER_DOUBLE_SHOT)), 4);
  // Damage stops at 5.
  for (int n = 1; n <= 6; n++) click(edit_power, 0, plus_x(), row_y(POWER_DAMAGE));
  EXPECT_EQ(character[0]->powers[POWER_DAMAGE], 5);
  EXPECT_EQ(character[0]->powneeded, 800 + 2500);
  EXPECT_EQ(queued_text("Points needed to use power: 3300"), 1);
  // Lowering a level at 0 does nothing; lowering one above does.
  click(edit_power, 0, minus_x(), row_y(POWER_HEAL));
  EXPECT_EQ(character[0]->powers[POWER_HEAL], 0);
  click(edit_power, 0, minus_x(), row_y(POWER_DAMAGE));
  EXPECT_EQ(character[0]->powers[POWER_DAMAGE], 4);
  EXPECT_EQ(character[0]->powneeded, 800 + 2000);
  EXPECT_EQ(click(edit_power, 0, 470, 410), -1);
}

TEST_F(PlayerEditDialogs, EveryPowerAtItsTop) {
  roster(1, 0);
  for (int k = 0; k < 6; k++)
    for (int n = 0; n < 11; n++) click(edit_power, 0, plus_x(), row_y(k));
  const int top[6] = {10, 10, 10, 5, 5, 4};
  for (int k = 0; k < 6; k++) EXPECT_EQ(character[0]->powers[k], top[k]) << k;
  // 10 x 500 + 10 x 250 + 10 x 250 + 5 x 500 + 5 x 500 + 4 x 200
  EXPECT_EQ(character[0]->powneeded, 15800);
  EXPECT_EQ(queued_text("Points needed to use power: 15800"), 1);
  EXPECT_EQ(click(edit_power, 0, 470, 410), -1);
  // The next opening starts afresh and shows the levels as they are.
  EXPECT_EQ(rest(edit_power, 0), 2);
  EXPECT_EQ(queued_picture(glb.bmp(21 + POWER_HEAL)), 10);
  EXPECT_EQ(click(edit_power, 0, 470, 410), -1);
}

// ---------------------------------------------------------------- portraits

// A 160 x 40 PNG: red top-left, blue top-right, green bottom-left, magenta bottom-right.
void write_quadrant_png(const std::string& path) {
  register_png_file_type();
  BITMAP* b = create_bitmap_ex(24, 160, 40);
  rectfill(b, 0, 0, 79, 19, makecol_depth(24, 255, 0, 0));
  rectfill(b, 80, 0, 159, 19, makecol_depth(24, 0, 0, 255));
  rectfill(b, 0, 20, 79, 39, makecol_depth(24, 0, 255, 0));
  rectfill(b, 80, 20, 159, 39, makecol_depth(24, 255, 0, 255));
  PALETTE pal;
  get_palette(pal);
  ASSERT_EQ(save_bitmap(path.c_str(), b, pal), 0);
  destroy_bitmap(b);
}

TEST_F(Portrait, StretchesTo80By80AndSavesTheFile) {
  roster(3, 0);
  write_quadrant_png("wide.png");
  ASSERT_TRUE(import_avatar(2, "wide.png"));
  const ol::Bitmap* p = character[2]->avatar;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, avatars.back());
  ASSERT_EQ(p->Width(), 80);
  ASSERT_EQ(p->Height(), 80);
  // Squeezed by 2 across and stretched by 2 down: the quadrants are 40 x 40.
  EXPECT_EQ(p->GetPixelPacked(10, 10), 0xffff0000u);
  EXPECT_EQ(p->GetPixelPacked(70, 10), 0xff0000ffu);
  EXPECT_EQ(p->GetPixelPacked(10, 70), 0xff00ff00u);
  EXPECT_EQ(p->GetPixel(70, 70).a, 0.0f);  // magenta stays transparent
  EXPECT_EQ(p->GetPixelPacked(39, 39), 0xffff0000u);
  EXPECT_EQ(p->GetPixelPacked(40, 39), 0xff0000ffu);
  EXPECT_EQ(p->GetPixelPacked(39, 40), 0xff00ff00u);
  // The officer at roster index 2 has its portrait in data/player3.bmp.
  ol::Bitmap back;
  ASSERT_TRUE(back.Load("data/player3.bmp", ol::CONVERT_MAGIC_PINK));
  EXPECT_EQ(back.Pixels(), p->Pixels());
  EXPECT_EQ(file_colour("data/player2.bmp"), colour[1]);
  EXPECT_FALSE(fs::exists("data/player3.bmp.tmp"));
  EXPECT_EQ(worldtest::log_count("  Saving new avatar over old one..."), 1);
}

// What the files do not take, the editor does not keep: a portrait that
// cannot be saved leaves the officer the one its file holds.
TEST_F(Portrait, APortraitThatCannotBeSavedIsNotUsedEither) {
  roster(3, 0);
  ol::Bitmap* const old = character[2]->avatar;
  write_quadrant_png("wide.png");
  fs::create_directories("data/player3.bmp.tmp/inside");
  take_unsaved_message();
  import_avatar(2, "wide.png");
  EXPECT_EQ(character[2]->avatar, old);
  std::string detail;
  EXPECT_EQ(take_unsaved_message(&detail), "Unable to save the portrait");
  EXPECT_EQ(detail, "The files keep what was saved before.");
  EXPECT_EQ(file_colour("data/player3.bmp"), colour[2]);
}

TEST_F(Portrait, JpegThroughItsLoader) {
  roster(1, 0);
  jpgalleg_init();
  BITMAP* b = create_bitmap_ex(24, 64, 64);
  rectfill(b, 0, 0, 31, 63, makecol_depth(24, 250, 0, 0));
  rectfill(b, 32, 0, 63, 63, makecol_depth(24, 0, 0, 250));
  ASSERT_EQ(save_jpg("face.jpg", b, nullptr), 0);
  destroy_bitmap(b);
  ASSERT_TRUE(import_avatar(0, "face.jpg"));
  const ol::Bitmap* p = character[0]->avatar;
  ASSERT_EQ(p->Width(), 80);
  // JPEG is lossy: the halves are near their colours, not exact.
  const ol::Rgba left = p->GetPixel(15, 40), right = p->GetPixel(65, 40);
  EXPECT_GT(left.r, 0.85f);
  EXPECT_LT(left.b, 0.15f);
  EXPECT_GT(right.b, 0.85f);
  EXPECT_LT(right.r, 0.15f);
  EXPECT_NE(file_colour("data/player1.bmp"), colour[0]);
}

TEST_F(Portrait, OfADamagedOrMissingFileChangesNothing) {
  roster(1, 0);
  write_file("broken.png", "this is no picture at all");
  const std::string before = read_file("data/player1.bmp");
  ol::Bitmap* old = character[0]->avatar;
  const size_t pictures = avatars.size();
  for (const char* file : {"broken.png", "nowhere.jpg"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(import_avatar(0, file));
    EXPECT_EQ(worldtest::log_lines_containing(file), 1);
    EXPECT_EQ(character[0]->avatar, old);
    EXPECT_EQ(avatars.size(), pictures);
    EXPECT_EQ(read_file("data/player1.bmp"), before);
  }
  EXPECT_EQ(worldtest::log_count("Error loading bitmap"), 2);
  EXPECT_EQ(worldtest::log_count("  Loading new avatar bitmap..."), 0);
}

TEST_F(Portrait, APictureTheGameRefusesSaysWhyAndTheV5BmpImports) {
  roster(1, 0);
  // Both once corrupted memory in the picture library's BMP loader.
  write_file("huge.bmp", read_file(DORVANE_SOURCE_DIR "/tests/fixtures/damaged/portrait-huge-header-overflow.bmp"));
  EXPECT_FALSE(import_avatar(0, "huge.bmp"));
  EXPECT_EQ(import_notice(), "Picture refused: not a BMP file");
  EXPECT_GT(import_ticks(), 0);
  // A 32-bit BMP with the V5 header, as ImageMagick writes it.
  write_file("im.bmp", read_file(DORVANE_SOURCE_DIR "/tests/fixtures/pictures/v5-32bit-imagemagick.bmp"));
  ASSERT_TRUE(import_avatar(0, "im.bmp"));
  EXPECT_EQ(import_notice(), "");
  EXPECT_EQ(character[0]->avatar->Width(), 80);
}

// What players bring: a camera's photo, a large PNG, and the run-length
// forms ImageMagick and paint programs write, each in quadrants of red,
// blue, green and magenta. Each becomes the 80 x 80 portrait, its magenta
// quadrant transparent, and is saved at once.
TEST_F(Portrait, OrdinaryPicturesOfEveryKindAndSizeImport) {
  using pictures::colour;
  const colour quarters[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 255}};
  const auto quadrants = [&](int w, int h) {
    return [&, w, h](int x, int y) { return quarters[(y >= h / 2) * 2 + (x >= w / 2)]; };
  };
  const auto rows_of = [&](int w, int h) {
    return [=](int y, uint8_t* line) {
      for (int x = 0; x < w; x++) {
        const colour c = quadrants(w, h)(x, y);
        line[x * 3] = (uint8_t)c.r;
        line[x * 3 + 1] = (uint8_t)c.g;
        line[x * 3 + 2] = (uint8_t)c.b;
      }
    };
  };
  pictures::indexed indexed;
  indexed.w = 400;
  indexed.h = 300;
  indexed.palette.assign(quarters, quarters + 4);
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 400; x++) indexed.index.push_back((uint8_t)((y >= 150) * 2 + (x >= 200)));
  ASSERT_TRUE(pictures::write_jpeg("photo.jpg", 1600, 1200, rows_of(1600, 1200)));
  ASSERT_TRUE(pictures::write_png("big.png", 2000, 1500, rows_of(2000, 1500)));
  write_file("runs.tga", pictures::tga_file(400, 300, quadrants(400, 300), 24, true));
  write_file("runs.bmp", pictures::rle_bmp(indexed, 8));
  write_file("packed.lbm", pictures::lbm_file(indexed, 2, true));
  write_file("planes.pcx", pictures::pcx_file(400, 300, [&](int x, int y, int k) {
    const colour c = quadrants(400, 300)(x, y);
    return k == 0 ? c.r : k == 1 ? c.g : c.b;
  }, 3));
  roster(1, 0);
  for (const char* file : {"photo.jpg", "big.png", "runs.tga", "runs.bmp", "packed.lbm", "planes.pcx"}) {
    SCOPED_TRACE(file);
    const bool lossy = std::string(file) == "photo.jpg";
    ASSERT_TRUE(import_avatar(0, file)) << import_notice();
    const ol::Bitmap* p = character[0]->avatar;
    ASSERT_EQ(p->Width(), 80);
    ASSERT_EQ(p->Height(), 80);
    const int at[4][2] = {{10, 10}, {70, 10}, {10, 70}, {70, 70}};
    for (int q = 0; q < 4; q++) {
      const ol::Rgba c = p->GetPixel(at[q][0], at[q][1]);
      if (q == 3 && !lossy) {
        EXPECT_EQ(c.a, 0.0f) << "magenta stays transparent";
        continue;
      }
      EXPECT_NEAR(c.r * 255, quarters[q].r, lossy ? 8 : 0) << "quadrant " << q;
      EXPECT_NEAR(c.g * 255, quarters[q].g, lossy ? 8 : 0) << "quadrant " << q;
      EXPECT_NEAR(c.b * 255, quarters[q].b, lossy ? 8 : 0) << "quadrant " << q;
    }
    ol::Bitmap back;
    ASSERT_TRUE(back.Load("data/player1.bmp", ol::CONVERT_MAGIC_PINK));
    EXPECT_EQ(back.Pixels(), p->Pixels());
  }
  EXPECT_EQ(worldtest::log_count("Error loading bitmap"), 0);
}

// A picture with a transparent background, in each form tools write one and
// over white or over black: the background is see-through in the portrait
// and in the file it is saved to, the rest in its own colours.
TEST_F(Portrait, ATransparentBackgroundStaysSeeThroughInThePortraitAndItsFile) {
  roster(1, 0);
  for (const char* form : pictures::see_through_forms)
    for (const pictures::colour& under : {pictures::colour{255, 255, 255}, pictures::colour{0, 0, 0}}) {
      const std::string name = (under.r ? "over white " : "over black ") + std::string(form);
      SCOPED_TRACE(name);
      ASSERT_TRUE(pictures::write_see_through(form, name, 8, 6, under));
      ASSERT_TRUE(import_avatar(0, name)) << import_notice();
      const pictures::colour upper = pictures::see_through_upper(form);
      const uint32_t opaque = 0xff000000u | (uint32_t)upper.r << 16 | (uint32_t)upper.g << 8 | (uint32_t)upper.b;
      ol::Bitmap back;
      ASSERT_TRUE(back.Load("data/player1.bmp", ol::CONVERT_MAGIC_PINK));
      for (const ol::Bitmap* p : {(const ol::Bitmap*)character[0]->avatar, (const ol::Bitmap*)&back}) {
        ASSERT_EQ(p->Width(), 80);
        ASSERT_EQ(p->Height(), 80);
        int wrong = 0;
        // Rows 0-39 sample the picture's upper 3 rows, 40-79 its lower 3.
        for (int y = 0; y < 80; y++)
          for (int x = 0; x < 80; x++) wrong += p->GetPixelPacked(x, y) != (y < 40 ? opaque : 0u);
        EXPECT_EQ(wrong, 0) << (p == &back ? "data/player1.bmp" : "the portrait");
      }
    }
}

TEST_F(Portrait, MusicCopyIsWholeOrNothing) {
  std::string track;
  for (int k = 0; k < 2500; k++) track += (char)(k * 7 % 256);
  write_file("song.xm", track);
  filecopy("song.xm", officer_music(0));
  EXPECT_EQ(read_file("data/player1.m"), track);
  write_file("empty.mod", "");
  filecopy("empty.mod", officer_music(1));
  EXPECT_TRUE(fs::exists("data/player2.m"));
  EXPECT_EQ(fs::file_size("data/player2.m"), 0u);
  // A missing source leaves the old track; a track copied onto itself survives.
  filecopy("missing.mod", officer_music(0));
  EXPECT_EQ(read_file("data/player1.m"), track);
  filecopy(officer_music(0), officer_music(0));
  EXPECT_EQ(read_file("data/player1.m"), track);
  // No folder to write into: nothing is made and nothing breaks.
  filecopy("song.xm", "no/such/folder/player1");
  EXPECT_FALSE(fs::exists("no"));
}

// The music a player gives an officer is what that officer's side hears at
// the start of its turns, also after the roster is renumbered under it.
TEST_F(RosterWrite, EachSideHearsItsOfficersImportedMusicAtItsTurnStart) {
  roster(3, 1);
  write_file("song.ogg", tune("the track chosen for P2"));
  write_file("march.ogg", tune("the track chosen for M0"));
  ASSERT_TRUE(import_music(2, "song.ogg"));
  ASSERT_TRUE(import_music(3, "march.ogg"));
  player[1].playing = player[1].everplaying = 1;
  song_watch watch;
  // What the turn start of a side led by that officer asks to hear.
  auto heard = [&](int officer) -> std::string {
    player[1].number = officer;
    pturn = 1;
    song_watch::asked().clear();
    init_logic();
    if (song_watch::asked().size() != 1) return "asked for " + std::to_string(song_watch::asked().size()) + " songs";
    const std::string song = song_watch::asked()[0];
    return fs::exists(song) ? read_file(song) : "nothing at " + song;
  };
  EXPECT_EQ(heard(2), tune("the track chosen for P2"));
  EXPECT_EQ(heard(3), tune("the track chosen for M0"));
  ASSERT_TRUE(remove_character(0));  // P2 is officer 1 now, M0 officer 2
  EXPECT_EQ(heard(1), tune("the track chosen for P2"));
  EXPECT_EQ(heard(2), tune("the track chosen for M0"));
  ASSERT_TRUE(new_player_character("Nova", "", 5, 5, nullptr, "None", solid_portrait(1, 2, 3)));  // M0 is officer 3
  EXPECT_EQ(heard(3), tune("the track chosen for M0"));
  EXPECT_EQ(heard(2), "nothing at " + officer_music(2));
  EXPECT_FALSE(import_music(0, "missing.ogg"));
  EXPECT_EQ(import_notice(), "Music refused: there is no such file");
  EXPECT_EQ(take_unsaved_message(), "");
  import_notice().clear();
  import_ticks() = 0;
  EXPECT_FALSE(import_music(9, "song.ogg"));
}

// ---------------------------------------------------------------- screen

int tick() {
  drawqueue.clear();
  return playeredit();
}

int screen_click(int x, int y) {
  testsupport::rest_hand();
  feed_pointer(x, y, 1);
  tick();
  feed_buttons(0);
  return tick();
}

int screen_rest() {
  feed_pointer(320, 250, 0);
  return tick();
}

// "Remove" asks first; Enter answers the box.
void answer_yes() {
  key[KEY_ENTER] = 1;
  screen_rest();
  key[KEY_ENTER] = 0;
}

// "OK" of the box a change not saved shows, wherever its lines put it.
void click_ok() {
  screen_rest();
  for (size_t k = 0; k + 1 < drawqueue.size(); k++) {
    const drawthing& b = drawqueue[k];
    if (b.type == DQ_RECTROUNDED && drawqueue[k + 1].text == "OK") {
      screen_click(b.x + b.w / 2, b.y + b.h / 2);
      return;
    }
  }
  ADD_FAILURE() << "no \"OK\" shown";
}

int page_shown() {
  for (int p = 1; p < 50; p++)
    if (queued_text("Page " + std::to_string(p))) return p;
  return 0;
}

class PlayerEditScreen : public PlayerEditFixture {
 protected:
  void TearDown() override {
    // "Done" re-arms the screen for the next test.
    if (screen_rest() == LOOP_PLAYEREDIT) screen_click(45, 466);
    PlayerEditFixture::TearDown();
  }
};

TEST_F(PlayerEditScreen, ARefusedImportStaysOnTheScreenForFourSeconds) {
  roster(2, 0);
  write_file("huge.bmp", read_file(DORVANE_SOURCE_DIR "/tests/fixtures/damaged/portrait-huge-header-overflow.bmp"));
  EXPECT_FALSE(import_avatar(0, "huge.bmp"));
  int shown = 0;
  for (int k = 0; k < 250; k++) {
    tick();
    if (queued_text("Picture refused: not a BMP file")) shown++;
  }
  EXPECT_EQ(shown, 200);
}

// A JPEG cut short and mended with its end mark: the player reads why,
// whole, on the editor's screen, and the log names the file. A palette PNG
// with a transparent background, as most tools write a small picture, then
// imports with its background see-through.
TEST_F(PlayerEditScreen, ACutJpegSaysWhyAndAPalettePngWithTransparencyImports) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  roster(1, 0);
  ol::Bitmap* const old = character[0]->avatar;
  ASSERT_TRUE(pictures::write_jpeg("face.jpg", 64, 64, [](int y, uint8_t* line) {
    for (int x = 0; x < 64; x++) {
      line[x * 3] = (uint8_t)(x * 4);
      line[x * 3 + 1] = (uint8_t)(y * 4);
      line[x * 3 + 2] = (uint8_t)(x * y);
    }
  }));
  write_file("cut.jpg", pictures::cut_jpeg_scan(read_file("face.jpg")));
  EXPECT_FALSE(import_avatar(0, "cut.jpg"));
  const std::string why = "a damaged JPEG file (the file ends inside its pixels)";
  screen_rest();
  EXPECT_EQ(queued_text("Picture refused: " + why), 1);
  EXPECT_TRUE(layouttest::ink_of("Picture refused: " + why).inside({0, 0, 640, 480}));
  EXPECT_EQ(worldtest::log_lines_containing("cut.jpg: " + why), 1);
  EXPECT_EQ(character[0]->avatar, old);

  pictures::png_form icon{PNG_COLOR_TYPE_PALETTE, 8};
  icon.palette = {{250, 0, 0}, {0, 0, 250}};
  icon.alpha = {0};  // the red upper half is the transparent background
  ASSERT_TRUE(pictures::write_png_form("icon.png", 32, 32, icon, [](int, int y, int) { return y < 16 ? 0 : 1; }));
  ASSERT_TRUE(import_avatar(0, "icon.png")) << import_notice();
  EXPECT_EQ(import_notice(), "");
  EXPECT_EQ(character[0]->avatar->GetPixel(40, 20).a, 0.0f);
  EXPECT_EQ(character[0]->avatar->GetPixelPacked(40, 60), 0xff0000fau);
}

// The row of a name in a list box on the screen, -1 when it is not listed.
int listed_at(const std::string& name) {
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_CLIPPED_TEXTOUT && d.text == name) return d.y;
  return -1;
}

// As the player does it: "Play Current Music" before any music is chosen
// leaves the title music playing and says why; "Change Music" offers the
// Ogg file beside the MIDI and tracker files; the same button then asks for
// the file chosen.
TEST_F(PlayerEditScreen, MusicIsChosenAmongOggFilesAndPlayedFromTheOfficersFile) {
  roster(1, 0);
  song_watch watch;
  screen_click(220, 180);  // "Play Current Music"
  EXPECT_TRUE(song_watch::asked().empty()) << "asked for " << song_watch::asked()[0];
  EXPECT_EQ(queued_text("This officer has no music yet: choose it with \"Change Music\""), 1);

  // Without a system driver the chooser opens on the working folder.
  for (const char* f : {"tune.ogg", "TUNE.MID", "beat.mod", "song.mp3", "notes.txt"})
    write_file(f, tune(std::string("bytes of ") + f));
  screen_click(100, 180);  // "Change Music"
  screen_rest();
  EXPECT_EQ(queued_text(music_chooser_title), 1);
  for (const char* f : {"tune.ogg", "TUNE.MID", "beat.mod"}) EXPECT_GE(listed_at(f), 0) << f;
  for (const char* f : {"song.mp3", "notes.txt"}) EXPECT_EQ(listed_at(f), -1) << f;
  const int row = listed_at("tune.ogg");
  if (row < 0) {
    screen_click(90, 420);  // "Cancel", so that the next test finds the editor
    FAIL() << "the chooser does not offer the Ogg file";
  }
  screen_click(400, row + 5);
  screen_click(550, 420);  // "OK"
  screen_rest();
  EXPECT_EQ(queued_text(music_chooser_title), 0);
  EXPECT_EQ(read_file(officer_music(0)), tune("bytes of tune.ogg"));

  screen_click(220, 180);
  EXPECT_EQ(song_watch::asked(), std::vector<std::string>{officer_music(0)});
  import_ticks() = 0;
}

// Every reason the game refuses a tune for, as "Play Current Music" and the
// import say it at the foot of the editor, measured with the game's font:
// each shows whole on the screen.
TEST_F(PlayerEditScreen, EveryRefusalOfATuneShowsWholeAtTheFootOfTheEditor) {
  using namespace music_files;
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  roster(1, 0);
  ASSERT_TRUE(disk_audio::open()) << SDL_GetError();
  const std::string sound = chunk("data", disk_audio::square_wav(0.5, 8000).substr(44));
  const struct {
    std::string head;
    uint64_t size;  // 0: as long as the head
  } tunes[] = {
      {"", (1ull << 30) + 1},
      {"", (1ull << 30) - 1},
      {mod_tune(), 17u << 20},
      {midi_tune(), 17u << 20},
      {"", 0},
      {id3_tag(3, "TIT2", 1 << 20) + noise(MF_MP3, 1, 8000), 0},
      {wave_looping_past_its_chunk(sound), 0},
      {wave_of_chunks(300, sound), 0},
      {wave_with_a_chunk_of(500u << 20), (500u << 20) + 100},
      {riff_wave(chunk("data", "no sound")), 0},
  };
  const std::string song = officer_music(0);
  for (const auto& t : tunes) {
    sized_file(song, t.head, t.size ? t.size : t.head.size());
    std::string why;
    ASSERT_FALSE(music_file_plays(song, &why));
    SCOPED_TRACE(why);
    screen_click(220, 180);  // "Play Current Music"
    screen_rest();
    EXPECT_TRUE(layouttest::ink_of("Music not played: " + why).inside({0, 0, 640, 480}));
  }
  sized_file("long.mod", mod_tune(), 17u << 20);
  EXPECT_FALSE(import_music(0, "long.mod"));
  screen_rest();
  EXPECT_TRUE(layouttest::ink_of("Music refused: the file is larger than the 16 MiB the import takes")
                  .inside({0, 0, 640, 480}));
  stop_music();
  global.sound = false;
  fs::remove(song);
  import_ticks() = 0;
}

TEST_F(PlayerEditScreen, PagesOfTwoOfficers) {
  roster(3, 1);
  EXPECT_EQ(screen_rest(), LOOP_PLAYEREDIT);
  EXPECT_EQ(page_shown(), 1);
  EXPECT_EQ(queued_text("P0"), 1);
  EXPECT_EQ(queued_text("P1"), 1);
  EXPECT_EQ(queued_text("Remove"), 2);
  EXPECT_EQ(queued_picture(character[1]->avatar), 1);
  screen_click(615, 230);  // "Next"
  screen_rest();
  EXPECT_EQ(page_shown(), 2);
  EXPECT_EQ(queued_text("P2"), 1);
  EXPECT_EQ(queued_text("M0"), 0);  // mission officers are never shown
  EXPECT_EQ(queued_text("Remove"), 1);
  screen_click(615, 230);
  screen_rest();
  EXPECT_EQ(page_shown(), 1);
  screen_click(20, 230);  // "Last" wraps to the last page
  screen_rest();
  EXPECT_EQ(page_shown(), 2);
  EXPECT_EQ(screen_click(45, 466), LOOP_MENU);  // "Done"
  EXPECT_EQ(screen_rest(), LOOP_PLAYEREDIT);
  EXPECT_EQ(page_shown(), 1);  // the next visit starts on the first page
}

TEST_F(PlayerEditScreen, StrengthDialogRewritesTheRosterOnClose) {
  roster(2, 1);
  update_playerdat();
  character[1]->setname("Renamed");
  screen_click(600, 79 + 240);  // "Strength" of the lower officer
  int r = 0;
  for (int t = 0; t < 16; t++) r = screen_rest();
  EXPECT_EQ(r, LOOP_PLAYEREDIT);
  EXPECT_EQ(queued_text("Select this player's strength:"), 1);
  EXPECT_EQ(read_file("data/players.dat").find("Renamed"), std::string::npos);
  screen_click(320, button_y(CAT_AIR_UNITS));
  EXPECT_EQ(character[1]->strength, CAT_AIR_UNITS);
  EXPECT_EQ(character[0]->strength, CAT_LAND_UNITS);
  // Closing the dialog wrote the roster, with the name edited before it.
  EXPECT_NE(read_file("data/players.dat").find("Renamed\nAbout P1\nPower of P1\n3\n4\n"), std::string::npos);
  screen_rest();
  EXPECT_EQ(queued_text("Strength: Air Units"), 1);
}

TEST_F(PlayerEditScreen, RemovingToNoneAndAddingANewPlayer) {
  roster(3, 0);
  screen_rest();
  screen_click(20, 230);  // to page 2: officer 2 alone
  screen_click(25, 55);   // its "Remove"
  answer_yes();
  EXPECT_EQ(first_mission_character, 2);
  screen_rest();
  EXPECT_EQ(page_shown(), 1);
  screen_click(25, 55);
  answer_yes();
  screen_click(25, 55);
  answer_yes();
  EXPECT_EQ(first_mission_character, 0);
  screen_rest();
  EXPECT_EQ(queued_text("No players found"), 1);
  EXPECT_EQ(queued_text("Remove"), 0);
  EXPECT_FALSE(fs::exists("data/player1.bmp"));
  screen_click(350, 467);  // "New Player"
  screen_rest();
  EXPECT_EQ(page_shown(), 1);
  EXPECT_EQ(queued_text("New Player"), 2);  // the officer's name and the button
  EXPECT_EQ(queued_text("No Description"), 1);
  EXPECT_EQ(queued_text("Strength: None"), 1);
  EXPECT_EQ(queued_text("Weakness: None"), 1);
  EXPECT_EQ(file_colour("data/player1.bmp"), 0xc0c0c0);
  EXPECT_EQ(read_file("data/players.dat"),
            "1\nNew Player\nNo Description\nNo Power Name\n5\n5\n0\n0\n0\n0\n0\n0\n");
}

TEST_F(PlayerEditScreen, AChangeThatCannotBeSavedIsShownInABoxUntilOK) {
  // The removal that cannot be made is said whole, in the game's font.
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  roster(3, 0);
  update_playerdat();
  const std::string players = read_file("data/players.dat");
  // Something in the way of the new roster file: the removal cannot be saved.
  fs::create_directory("data/players.dat.tmp");
  screen_rest();
  screen_click(25, 55);  // "Remove" of officer 0
  answer_yes();
  screen_rest();
  EXPECT_EQ(queued_text("Unable to remove the officer"), 1);
  const layouttest::rect said = layouttest::ink_of("Unable to remove the officer");
  EXPECT_TRUE(said.inside({0, 0, 640, 480})) << said;
  EXPECT_GT(said.r - said.l, 0) << "no ink";
  // Which file stopped it and why, then what the files hold: lines queued
  // after the first, up to "OK", each within the box's 300 pixels.
  {
    const std::vector<layouttest::inked> texts = layouttest::queued_texts();
    auto line = std::find_if(texts.begin(), texts.end(),
                             [](const layouttest::inked& t) { return t.text == "Unable to remove the officer"; });
    std::vector<layouttest::inked> box;
    for (; line != texts.end() && !(line->caption && line->text == "OK"); ++line) box.push_back(*line);
    ASSERT_NE(line, texts.end()) << "no \"OK\" below the message";
    ASSERT_GE(box.size(), 4u) << "the cause takes two lines at the least";
    std::string cause;
    for (size_t k = 1; k + 1 < box.size(); k++) cause += (cause.empty() ? "" : " ") + box[k].text;
    EXPECT_EQ(cause, "data/players.dat.tmp cannot be created (File exists)");
    EXPECT_EQ(box.back().text, "The files keep what was saved before.");
    for (const layouttest::inked& t : box)
      EXPECT_TRUE(t.ink.inside({171, 191, 470, line->box.t})) << "\"" << t.text << "\" inks " << t.ink;
    layouttest::expect_whole("the box of a removal not saved", 6);
  }
  EXPECT_EQ(queued_text("P0"), 1) << "the officer is still there, as in the files";
  EXPECT_EQ(first_mission_character, 3);
  EXPECT_EQ(read_file("data/players.dat"), players);
  EXPECT_EQ(file_colour("data/player1.bmp"), colour[0]);
  // Nothing under the box takes a click meanwhile.
  EXPECT_EQ(screen_click(45, 466), LOOP_PLAYEREDIT);  // "Done"
  screen_click(25, 55);                               // "Remove"
  EXPECT_EQ(first_mission_character, 3);
  click_ok();
  screen_rest();
  EXPECT_EQ(queued_text("Unable to remove the officer"), 0);
  // Once the way is clear the same click removes it.
  fs::remove("data/players.dat.tmp");
  screen_click(25, 55);
  answer_yes();
  EXPECT_EQ(first_mission_character, 2);
  EXPECT_EQ(file_colour("data/player1.bmp"), colour[1]);
}

// A tune the files will not take says in its box which file stopped it
// and why, each line whole within the box.
TEST_F(PlayerEditScreen, AMusicImportTheFilesRefuseNamesTheFileThatStoppedIt) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  roster(2, 0);
  update_playerdat();
  write_file("song.mid", music_files::midi_tune());
  fs::create_directory(commit_temporary(officer_music(0)));
  screen_rest();
  EXPECT_FALSE(import_music(0, "song.mid"));
  screen_rest();
  const std::vector<layouttest::inked> texts = layouttest::queued_texts();
  auto line = std::find_if(texts.begin(), texts.end(),
                           [](const layouttest::inked& t) { return t.text == "Unable to save the music"; });
  ASSERT_NE(line, texts.end()) << "no box";
  std::string said;
  for (; line != texts.end() && !(line->caption && line->text == "OK"); ++line) {
    said += " " + line->text;
    EXPECT_TRUE(line->ink.inside({171, 191, 470, 400})) << "\"" << line->text << "\" inks " << line->ink;
  }
  EXPECT_NE(said.find("data/player1.m.tmp cannot be created"), std::string::npos) << said;
  layouttest::expect_whole("the box of a tune not saved", 6);
  click_ok();
  EXPECT_FALSE(fs::exists(officer_music(0)));
}

// The roster file keeps a thousand officers at the most: the editor adds
// none past them, so none is lost at the next start.
TEST_F(PlayerEditScreen, NoNewPlayerPastTheThousandthOfficer) {
  roster(999, 1);
  update_playerdat();
  screen_rest();
  screen_click(350, 467);  // "New Player": the thousandth
  EXPECT_EQ(first_mission_character, 1000);
  const std::string players = read_file("data/players.dat");
  ASSERT_EQ(players.substr(0, 5), "1000\n");
  screen_click(350, 467);
  screen_rest();
  EXPECT_EQ(first_mission_character, 1000);
  EXPECT_EQ(character.size(), 1001u);
  EXPECT_EQ(read_file("data/players.dat"), players);
  EXPECT_FALSE(fs::exists("data/player1001.bmp"));
  EXPECT_EQ(queued_text("The roster is full: it holds 1000 officers"), 1);
  click_ok();
  screen_rest();
  EXPECT_EQ(queued_text("The roster is full: it holds 1000 officers"), 0);
}

// A strength the roster files do not take is not kept in the editor either.
TEST_F(PlayerEditScreen, AStrengthThatCannotBeSavedIsPutBack) {
  roster(2, 1);
  update_playerdat();
  const std::string players = read_file("data/players.dat");
  fs::create_directory("data/players.dat.tmp");
  screen_click(600, 79 + 240);  // "Strength" of the lower officer
  for (int t = 0; t < 16; t++) screen_rest();
  screen_click(320, button_y(CAT_AIR_UNITS));
  screen_rest();
  EXPECT_EQ(queued_text("Unable to save the roster"), 1);
  EXPECT_EQ(queued_text("The files keep what was saved before."), 1);
  EXPECT_EQ(character[1]->strength, CAT_LAND_UNITS);
  EXPECT_EQ(read_file("data/players.dat"), players);
  click_ok();
  screen_rest();
  EXPECT_EQ(queued_text("Strength: Land Units"), 2);
}

namespace {
std::string refused_target;
int renames_seen = 0;
// The second rename of a commit, and every later try at it, refused.
int second_rename_refused(commit_step step, const std::string& path) {
  if (step != CS_RENAME) return 0;
  if (++renames_seen == 2) refused_target = path;
  return path == refused_target ? EIO : 0;
}
}  // namespace

// A removal the system refuses part way is carried forward: the editor
// shows the roster the files will hold and says when they will.
TEST_F(PlayerEditScreen, AChangeCarriedForwardSaysItIsFinishedAtTheNextStart) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  roster(3, 0);
  update_playerdat();
  renames_seen = 0;
  refused_target.clear();
  commit_fault = second_rename_refused;
  screen_rest();
  screen_click(25, 55);  // "Remove" of officer 0
  answer_yes();
  commit_fault = nullptr;
  screen_rest();
  EXPECT_EQ(queued_text("Saved, but not all in place yet"), 1);
  EXPECT_EQ(queued_text("It is finished when the game next starts."), 1);
  layouttest::expect_whole("the box of a change carried forward", 8);
  EXPECT_EQ(queued_text("P0"), 0) << "the officer is gone, as it will be from the files";
  EXPECT_EQ(first_mission_character, 2);
  click_ok();
  // The next start puts it all in place.
  recover_game_files();
  delete_characters();
  release_avatars();
  ASSERT_EQ(load_characters(), 0);
  EXPECT_EQ(rostertest::roster_names(), "P1 P2 ");
  EXPECT_EQ(file_colour("data/player1.bmp"), colour[1]);
  EXPECT_EQ(file_colour("data/player2.bmp"), colour[2]);
  EXPECT_FALSE(fs::exists("data/player3.bmp"));
}

TEST_F(PlayerEditScreen, ButtonsAreDeadWhileAChooserIsOpen) {
  roster(1, 0);
  ol::Bitmap* old = character[0]->avatar;
  const std::string file = read_file("data/player1.bmp");
  screen_click(100, 144);  // "Change"
  EXPECT_EQ(screen_click(45, 466), LOOP_PLAYEREDIT);  // "Done" does nothing
  screen_click(350, 467);                             // nor does "New Player"
  EXPECT_EQ(first_mission_character, 1);
  screen_click(90, 420);  // the chooser's "Cancel"
  screen_rest();
  EXPECT_EQ(queued_text("Select a new avatar (jpg, jpeg, png, bmp, pcx, lbm, tga)"), 0);
  // Cancelling changed neither the portrait nor its file.
  EXPECT_EQ(character[0]->avatar, old);
  EXPECT_EQ(read_file("data/player1.bmp"), file);
  EXPECT_EQ(worldtest::log_count("Error loading bitmap"), 0);
  EXPECT_EQ(screen_click(45, 466), LOOP_MENU);
}

// The shipped roster, measured with the game's font: every caption in its
// button, the descriptions clear of the buttons beside them, on every page
// and in each attribute dialog.
TEST_F(PlayerEditScreen, EveryTextShowsWholeOnEveryPageAndDialog) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  testsupport::enter_game_copy();
  fs::create_directories("data/music");
  ASSERT_EQ(load_characters(), 0);
  ASSERT_GE(first_mission_character, 2);
  const int pages = (first_mission_character + 1) / 2;
  for (int p = 1; p <= pages; p++) {
    screen_rest();
    ASSERT_EQ(page_shown(), p);
    layouttest::expect_whole("player editor page " + std::to_string(p), 20);
    screen_click(615, 230);  // "Next"
  }
  struct dialog {
    const char* name;
    int y;  // the upper officer's button
  };
  for (const dialog& d : {dialog{"strength", 79}, dialog{"weakness", 93}, dialog{"power", 121}}) {
    screen_click(600, d.y);
    for (int t = 0; t < 40; t++) screen_rest();
    layouttest::expect_whole(std::string("the ") + d.name + " dialog", 4);
    // Each closes on a choice, the powers' on "Done", the last button queued.
    layouttest::rect last;
    for (const layouttest::inked& t : layouttest::queued_texts())
      if (t.caption) last = t.box;
    screen_click((last.l + last.r) / 2, (last.t + last.b) / 2);
    ASSERT_EQ(screen_rest(), LOOP_PLAYEREDIT);
    ASSERT_EQ(page_shown(), 1) << "the " << d.name << " dialog did not close";
  }
}

// "Remove" takes an officer out of the files with its portrait and music:
// it asks first, naming the officer, and only its own "Remove" or Enter
// removes.  Every other answer leaves the files byte for byte.
TEST_F(PlayerEditScreen, RemoveAsksFirstAndOnlyADeliberateAnswerRemoves) {
  struct row {
    const char* answer;
    void (*give)();
    bool removes;
  } rows[] = {
      {"Esc", [] { key[KEY_ESC] = 1; screen_rest(); key[KEY_ESC] = 0; }, false},
      {"Keep", [] { screen_click(385, 262); }, false},
      {"a click elsewhere, on the officer's own Remove", [] { screen_click(25, 55); }, false},
      {"a right click", [] { feed_pointer(320, 250, 2); tick(); feed_buttons(0); tick(); }, false},
      {"the box's Remove", [] { screen_click(255, 262); }, true},
      {"Enter", answer_yes, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer);
    delete_characters();
    release_avatars();
    roster(2, 0);
    ASSERT_TRUE(update_playerdat());
    const std::string players = read_file("data/players.dat"), portrait = read_file("data/player1.bmp");
    screen_rest();
    screen_click(25, 55);  // "Remove" of officer 0
    screen_rest();
    EXPECT_EQ(queued_text("Remove the officer \"P0\"?"), 1);
    EXPECT_EQ(first_mission_character, 2) << "the first click alone removes nothing";
    EXPECT_EQ(read_file("data/players.dat"), players);
    r.give();
    screen_rest();
    EXPECT_EQ(queued_text("Keep"), 0) << "the answer closes the box";
    if (r.removes) {
      EXPECT_EQ(first_mission_character, 1);
      EXPECT_EQ(rostertest::roster_names(), "P1 ");
      EXPECT_EQ(file_colour("data/player1.bmp"), colour[1]);
    } else {
      EXPECT_EQ(first_mission_character, 2);
      EXPECT_EQ(read_file("data/players.dat"), players);
      EXPECT_EQ(read_file("data/player1.bmp"), portrait);
    }
  }
}

// A text the player confirms in its box is in the roster files at once,
// through the same commit as a strength: read back from the files after
// "Done", not from memory.  Esc writes nothing.
TEST_F(PlayerEditScreen, EachConfirmedTextIsInTheRosterFilesAtOnceAndEscWritesNothing) {
  struct text_row {
    const char* name;
    int y;  // the lower officer's button
    std::string typed;
    std::string (*of)(const _character*);
  } rows[] = {
      {"Name", 51 + 240, "Rena Vale", [](const _character* c) { return std::string(c->name); }},
      {"Description", 65 + 240, "Holds the river line at any cost",
       [](const _character* c) { return std::string(c->description); }},
      {"Power Name", 107 + 240, "Iron Tide", [](const _character* c) { return std::string(c->powername); }},
  };
  for (const text_row& r : rows) {
    SCOPED_TRACE(r.name);
    delete_characters();
    release_avatars();
    roster(2, 1);
    ASSERT_TRUE(update_playerdat());
    const std::string players = read_file("data/players.dat"), missions = read_file("data/missionplayers.dat");
    const std::string old = r.of(character[1]);
    // Esc: the old text, and the files as they were.
    feed_text_box("_CANCEL_");
    screen_click(600, r.y);
    EXPECT_EQ(r.of(character[1]), old);
    EXPECT_EQ(read_file("data/players.dat"), players);
    EXPECT_EQ(read_file("data/missionplayers.dat"), missions);
    // Enter: written before the player leaves.
    feed_text_box(r.typed);
    screen_click(600, r.y);
    EXPECT_EQ(r.of(character[1]), r.typed);
    EXPECT_EQ(screen_click(45, 466), LOOP_MENU);  // "Done"
    // The next start reads what the files hold.
    delete_characters();
    release_avatars();
    ASSERT_EQ(load_characters(), 0);
    ASSERT_EQ(first_mission_character, 2);
    EXPECT_EQ(r.of(character[1]), r.typed);
    EXPECT_EQ(rostertest::roster_names(), r.y == 51 + 240 ? "P0 Rena Vale M0 " : "P0 P1 M0 ");
    EXPECT_EQ(read_file("data/missionplayers.dat"), missions) << "the mission officers are untouched";
  }
}

// A text the files refuse is not kept either, and the player is told, as
// for a strength.
TEST_F(PlayerEditScreen, ATextThatCannotBeSavedIsPutBackAndSaysSo) {
  roster(2, 0);
  ASSERT_TRUE(update_playerdat());
  const std::string players = read_file("data/players.dat");
  commit_fault = [](commit_step step, const std::string&) { return step == CS_RENAME ? EIO : 0; };
  feed_text_box("Rena Vale");
  screen_click(600, 51);  // "Name" of the upper officer
  commit_fault = nullptr;
  screen_rest();
  EXPECT_EQ(queued_text("Unable to save the roster"), 1);
  EXPECT_EQ(queued_text("The files keep what was saved before."), 1);
  EXPECT_STREQ(character[0]->name, "P0");
  EXPECT_EQ(read_file("data/players.dat"), players);
  click_ok();
  screen_rest();
  EXPECT_EQ(queued_text("P0"), 1);
}

// Keys as the keyboard delivers them: letters, spaces and Enter.
void type(const std::string& keys) {
  for (char c : keys) {
    const int lower = c | 0x20;
    const bool letter = lower >= 'a' && lower <= 'z';
    const int scancode = c == '\r' ? KEY_ENTER : c == ' ' ? KEY_SPACE : letter ? KEY_A + lower - 'a' : 0;
    feed_key(c, scancode);
  }
}

// A quick hand clicks "Name" and types at once, after the name the box
// starts with: the letters it types once the button is let go are the box's, though the box shows only in the
// tick that takes the click up, after them; what it typed before is not.
TEST_F(PlayerEditScreen, KeysTypedAfterTheClickThatOpensABoxAreInIt) {
  struct typing {
    const char* name;
    std::string before, held, after;  // before the press, while held, after the release
    bool one_tick;                    // press and release taken up in one tick
    const char* expected;
  } rows[] = {
      {"typed between the release and the tick that takes it", "", "", "Brann Holt\r", false, "P0Brann Holt"},
      {"the whole click and the name inside one tick", "", "", "Brann Holt\r", true, "P0Brann Holt"},
      {"game keys typed before the click", "xy", "", "Brann\r", false, "P0Brann"},
      {"keys typed with the button still down", "", "q", "Brann\r", false, "P0Brann"},
  };
  for (const typing& r : rows) {
    SCOPED_TRACE(r.name);
    delete_characters();
    release_avatars();
    roster(1, 0);
    ASSERT_TRUE(update_playerdat());
    screen_rest();
    testsupport::rest_hand();
    type(r.before);
    feed_pointer(600, 51, 1);  // "Name" of the upper officer
    if (!r.one_tick) tick();
    type(r.held);
    feed_buttons(0);
    type(r.after);
    tick();
    EXPECT_STREQ(character[0]->name, r.expected);
  }
}

TEST_F(PlayerEditScreen, WithoutAKeyboardTheBoxesAnswerAsEscDoes) {
  roster(1, 0);
  ASSERT_TRUE(update_playerdat());
  const std::string players = read_file("data/players.dat");
  screen_click(600, 51);  // "Name"
  EXPECT_STREQ(character[0]->name, "P0");
  screen_click(600, 65);  // "Description"
  EXPECT_STREQ(character[0]->description, "About P0");
  EXPECT_EQ(read_file("data/players.dat"), players);
}

}  // namespace
