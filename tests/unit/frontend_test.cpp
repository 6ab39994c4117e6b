// The front end one tick at a time: the menu's states and hand-over, the
// main menu, the intro fade, the winner screen, the map selection with its
// preview, the map unit records and the ordered map list.
#include <SDL_mixer.h>
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/gamefiles.h"
#include "core/globals.h"
#include "core/minimap.h"
#include "frontend/intro.h"
#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "frontend/maplist.h"
#include "frontend/mapselect.h"
#include "frontend/mapunit.h"
#include "presentation/commit.h"
#include "presentation/mouse.h"
#include "core/dorvane.h"
#include "layout_support.h"
#include "support/disk_audio.h"
#include "world_support.h"
#include "support/hand.h"

namespace {

struct record {
  int x, y, type, owner;
};

// A map file of plain land (code 0) with the given unit records and end marker.
void write_map(const std::string& name, int w, int h, int players, const std::vector<record>& units = {},
               bool endmarker = true) {
  std::string t = std::to_string(w) + "\n" + std::to_string(h) + "\n" + std::to_string(players) + "\n";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) t += "0 ";
    t += "\n";
  }
  for (const record& r : units)
    t += std::to_string(r.x) + "\n" + std::to_string(r.y) + "\n" + std::to_string(r.type) + "\n" +
         std::to_string(r.owner) + "\n";
  if (endmarker) t += "-1\n";
  testsupport::write_file("maps/" + name + ".map", t);
}

int count_text(const std::string& s) {
  int n = 0;
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE || d.type == DQ_CLIPPED_TEXTOUT) && d.text == s) n++;
  return n;
}

const drawthing* find_text(const std::string& s) {
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE || d.type == DQ_CLIPPED_TEXTOUT) && d.text == s) return &d;
  return nullptr;
}

const drawthing* find_bmp(const ol::Bitmap* b) {
  if (!b) return nullptr;
  for (const drawthing& d : drawqueue)
    if (d.bmp == b) return &d;
  return nullptr;
}

bool pointer_drawn() {
  for (int i = 0; i < mouse.count; i++)
    if (find_bmp(mouse.bmp(i))) return true;
  return false;
}

class FrontEnd : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    worldtest::fill_set(glb, 27, 400);
    worldtest::fill_set(mouse, 5);
    feed_pointer(0, 0, 0);
    mouse_clicked();
    key[KEY_ESC] = key[KEY_ENTER] = 0;
    global.sound = false;
    global.maporder = 0;
    menu_rearm();
    mapselect_rearm();
    winner_rearm();
    clear_all_units();
    forget_minimap_preview();
    testsupport::write_file("dordebug.txt", "");
    make_maps_folder();
    take_recovery_notices();
  }
  void TearDown() override {
    feed_pointer(0, 0, 0);
    key[KEY_ESC] = key[KEY_ENTER] = 0;
    global.maporder = 0;
    mouse.destroy();
    minimap.destroy();
    World::TearDown();
  }
  static void make_maps_folder() { mkdir("maps", 0755); }

  // A press held over (x, y) for one tick and released on the next; f runs
  // once per tick and the release tick's result is returned.  The hand
  // rests first: no click here is the second of a double-click.
  template <typename F>
  static int click(int x, int y, F f) {
    testsupport::rest_hand();
    feed_pointer(x, y, 1);
    drawqueue.clear();
    f();
    feed_buttons(0);
    drawqueue.clear();
    return f();
  }
  static int tick_menu() {
    drawqueue.clear();
    return menu();
  }
  static int tick_load() {
    drawqueue.clear();
    return do_load();
  }
  // Row i of the map list, clicked; returns the tick after the release.
  static int pick_map(int i) {
    click(200, 55 + 12 * i + 6, do_load);
    return tick_load();
  }
};

class MainMenu : public FrontEnd {};
class MapSelect : public FrontEnd {};
class MapUnit : public FrontEnd {};
class MapList : public FrontEnd {};
class Intro : public FrontEnd {};

// ---------------------------------------------------------------- main menu

TEST_F(MainMenu, DrawsLogoAndLinksWithoutPointerOnItsFirstFrame) {
  EXPECT_EQ(tick_menu(), LOOP_MENU);
  const drawthing* logo = find_bmp(glb.bmp(0));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->x, 120);  // (640 - 400) / 2
  EXPECT_EQ(logo->y, 100);
  const drawthing* back = find_bmp(glb.bmp(1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x, 58);
  EXPECT_EQ(back->y, 0);
  EXPECT_FALSE(pointer_drawn());
  for (const char* c : {"Skirmish", "Load Game", "Quit", "Options"}) EXPECT_EQ(count_text(c), 1) << c;
  // Modes not in the game yet keep their links out of sight.
  EXPECT_EQ(count_text("Map Editor"), menu_offers_mapeditor ? 1 : 0);
  EXPECT_EQ(count_text("Player Editor"), menu_offers_playereditor ? 1 : 0);
  EXPECT_EQ(count_text("Missions"), menu_offers_missions ? 1 : 0);
  tick_menu();
  EXPECT_TRUE(pointer_drawn());
}

// Measured with the game's font: every link's letters lie where the pointer
// takes the link, so a click anywhere on a word is a click on it.
TEST_F(MainMenu, EachLinkIsWhollyInsideTheAreaThatTakesItsClick) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  tick_menu();
  tick_menu();
  layouttest::expect_whole("the main menu", 4);
  int links = 0;
  for (const drawthing& d : drawqueue) {
    int l, t, r, b;
    if (d.font != &big || !text_ink(d, l, t, r, b)) continue;
    links++;
    // A link is as wide as its caption and five more, 20 high, both far edges included.
    const layouttest::rect hot{d.x, d.y, d.x + big.Width(d.text) + 6, d.y + 21};
    EXPECT_TRUE((layouttest::rect{l, t, r, b}.inside(hot))) << d.text << ": " << layouttest::rect{l, t, r, b};
  }
  EXPECT_GE(links, 4);
}

TEST_F(MainMenu, EscQuitsOneTickLaterAndStaysQuit) {
  tick_menu();
  key[KEY_ESC] = 1;
  EXPECT_EQ(tick_menu(), LOOP_MENU);
  EXPECT_EQ(menu_state(), LOOP_QUIT);
  key[KEY_ESC] = 0;
  EXPECT_EQ(tick_menu(), LOOP_QUIT);
  EXPECT_EQ(tick_menu(), LOOP_QUIT);
}

// The map editor is left with Esc held; the same press reaching the menu
// must not quit the program as well.  A fresh press still does.
TEST_F(MainMenu, AnEscHeldFromTheScreenBeforeDoesNotQuit) {
  key[KEY_ESC] = 1;
  for (int t = 0; t < 10; t++) {
    EXPECT_EQ(tick_menu(), LOOP_MENU);
    EXPECT_EQ(menu_state(), MENU_MAIN);
  }
  key[KEY_ESC] = 0;
  tick_menu();
  key[KEY_ESC] = 1;
  EXPECT_EQ(tick_menu(), LOOP_MENU);
  EXPECT_EQ(menu_state(), LOOP_QUIT);
  key[KEY_ESC] = 0;
}

TEST_F(MainMenu, LinksLeadToTheirStatesAndTheMenuComesBackFresh) {
  tick_menu();
  // Skirmish sits at (370, 125); its hot spot starts at the link's left edge.
  EXPECT_EQ(click(372, 135, tick_menu), LOOP_MENU);
  EXPECT_EQ(menu_state(), MENU_MAPSELECT);
  tick_menu();
  EXPECT_NE(find_bmp(glb.bmp(10)), nullptr) << "the map selection runs on the next tick";
  EXPECT_NE(find_text("SELECT THE BATTLEGROUND"), nullptr);
  // Back to the main menu: built anew, so no pointer on its first frame.
  EXPECT_EQ(click(20, 460, tick_menu), LOOP_MENU);
  EXPECT_EQ(menu_state(), MENU_MAIN);
  tick_menu();
  EXPECT_NE(find_bmp(glb.bmp(0)), nullptr);
  EXPECT_FALSE(pointer_drawn());
  // Options runs the options screen, "Load Game" the load-game screen.
  tick_menu();
  click(307, 330, tick_menu);
  EXPECT_EQ(menu_state(), MENU_OPTIONS);
  menu_rearm();
  tick_menu();
  click(359, 170, tick_menu);
  EXPECT_EQ(menu_state(), MENU_LOADGAME);
}

// A record that start-up refused, or a write it could not finish, is told
// over the menu, where the player is, until "OK"; only then do the links
// take a click.
TEST_F(MainMenu, WhatStartUpCouldNotSettleIsShownUntilOK) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  mkdir("saves", 0755);
  testsupport::write_file("saves/game6.sav", "another slot");
  testsupport::write_file("saves/game5.sav.commit", "commit 2\nremove\nsaves/game6.sav\nend\n");
  recover_game_files();
  EXPECT_EQ(testsupport::read_file("saves/game6.sav"), "another slot");
  tick_menu();
  tick_menu();
  const std::string told =
      "Ignored saves/game5.sav.commit: saves/game6.sav is not a file a write of saves/game5.sav makes. Nothing it "
      "names was changed.";
  std::string shown;
  for (const drawthing& d : drawqueue)
    if (d.font == &normal && !d.text.empty() && d.text != "OK" && d.text != "Your saved files")
      shown += (shown.empty() ? "" : " ") + d.text;
  EXPECT_EQ(shown, told);
  EXPECT_EQ(count_text("Your saved files"), 1);
  layouttest::expect_whole("the notice over the main menu", 3);
  for (const layouttest::inked& t : layouttest::queued_texts())
    EXPECT_TRUE((t.ink.inside(layouttest::rect{85, 0, 556, 480}))) << t.text << ": " << t.ink;
  EXPECT_EQ(count_text("Skirmish"), 0);
  // Neither a click where a link stands nor Esc leaves the box.
  click(372, 135, tick_menu);
  key[KEY_ESC] = 1;
  tick_menu();
  key[KEY_ESC] = 0;
  EXPECT_EQ(menu_state(), MENU_MAIN);
  layouttest::rect ok;
  for (const layouttest::inked& t : layouttest::queued_texts())
    if (t.text == "OK") ok = t.box;
  click((ok.l + ok.r) / 2, (ok.t + ok.b) / 2, tick_menu);
  tick_menu();
  EXPECT_EQ(count_text("Your saved files"), 0);
  EXPECT_EQ(count_text("Skirmish"), 1);
  click(372, 135, tick_menu);
  EXPECT_EQ(menu_state(), MENU_MAPSELECT);
}

// A map chosen and loaded on the map selection moves the front end to the
// player set-up; the states above hand a main-loop mode over one tick late.
TEST_F(MapSelect, NextLoadsTheMapAndTheMenuMovesToThePlayers) {
  write_map("duelist", 12, 10, 2, {{1, 1, 8, 0}, {10, 8, 17, 1}});
  tick_menu();
  click(372, 135, tick_menu);
  tick_menu();
  click(200, 61, tick_menu);
  tick_menu();
  EXPECT_EQ(click(535, 460, tick_menu), LOOP_MENU);
  EXPECT_EQ(menu_state(), MENU_PLAYERS);
  EXPECT_EQ(worldmap.get_name(), "duelist");
  EXPECT_EQ(worldmap.length, 12);
  EXPECT_EQ(worldmap.height, 10);
  EXPECT_EQ(numplayers, 2);
  EXPECT_EQ(worldmap.tiles[1][1].unit_here(), 0);
  EXPECT_EQ(worldmap.tiles[10][8].unit_here(), 100);
  EXPECT_EQ(player[1].units[0].type, UNIT_TANK);
  EXPECT_EQ(player[0].playing, 1);
  EXPECT_EQ(player[2].playing, 0);
}

// The whole skirmish road through the front end's states, with two player
// officers on the roster: the mode chosen by the match settings' "OK" is
// held for one tick, handed over on the next with nothing queued, and the
// front end is back at a fresh main menu afterwards.
class MainMenuRoad : public FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    roster = character;
    first_mission = first_mission_character;
    character.clear();
    for (int i = 0; i < 3; i++) {
      portrait[i] = new ol::Bitmap(80, 80);
      int powers[6] = {0, 0, 0, 0, 0, 0};
      officer[i].create(("Officer" + std::to_string(i)).c_str(), "Steady", 2, 3, powers, "Rally", portrait[i]);
      character.push_back(&officer[i]);
    }
    first_mission_character = 2;
  }
  void TearDown() override {
    for (_character*& c : currentcharacter) c = nullptr;
    character = roster;
    first_mission_character = first_mission;
    for (int i = 0; i < 3; i++) {
      officer[i].destroy();
      delete portrait[i];
    }
    FrontEnd::TearDown();
  }
  _character officer[3];
  ol::Bitmap* portrait[3] = {};
  std::vector<_character*> roster;
  int first_mission = 0;
};

TEST_F(MainMenuRoad, PlayStartsOneTickAfterTheMatchSettingsOk) {
  write_map("duelist", 12, 10, 2, {{1, 1, 8, 0}, {10, 8, 17, 1}});
  tick_menu();
  click(372, 135, tick_menu);  // Skirmish
  tick_menu();
  click(200, 61, tick_menu);  // the only map
  tick_menu();
  click(535, 460, tick_menu);  // Next
  ASSERT_EQ(menu_state(), MENU_PLAYERS);
  tick_menu();
  EXPECT_EQ(click(590, 465, tick_menu), LOOP_MENU);  // the set-up's OK
  ASSERT_EQ(menu_state(), MENU_GAMESETTINGS);
  tick_menu();
  EXPECT_EQ(click(590, 465, tick_menu), LOOP_MENU);  // the match settings' OK
  EXPECT_EQ(menu_state(), LOOP_PLAY);
  EXPECT_EQ(tick_menu(), LOOP_PLAY);
  EXPECT_TRUE(drawqueue.empty()) << "the hand-over tick queues nothing";
  EXPECT_EQ(menu_state(), MENU_MAIN);
  EXPECT_EQ(currentcharacter[0], &officer[0]);
  EXPECT_EQ(currentcharacter[1], &officer[1]);
  EXPECT_EQ(global.newgame, 1);
  // Coming back after the game shows the main menu, built anew.
  EXPECT_EQ(tick_menu(), LOOP_MENU);
  EXPECT_NE(find_bmp(glb.bmp(0)), nullptr);
  EXPECT_FALSE(pointer_drawn());
}

// The title music, heard through the real mixer: the intro's last tick is
// the menu's first call, and the song starts on the third; later visits to
// the front end do not start it again.
TEST_F(MainMenu, TitleMusicStartsOnTheThirdCallAndOnlyOnce) {
  testsupport::enter_game_copy();
  global.musicvolume = 100;
  ASSERT_TRUE(disk_audio::open()) << SDL_GetError();
  // A path of its own, so the mixer layer does not take it for the song already loaded.
  static int run = 0;
  const std::string song = "data/music/title_menu" + std::to_string(run++);
  testsupport::write_file(song, testsupport::read_file("data/music/title"));
  const std::string kept = title_music;
  title_music = song;
  Mix_HaltMusic();
  menu();
  EXPECT_FALSE(Mix_PlayingMusic());
  menu();
  EXPECT_FALSE(Mix_PlayingMusic());
  menu();
  EXPECT_TRUE(Mix_PlayingMusic());
  Mix_HaltMusic();
  for (int i = 0; i < 5; i++) menu();
  EXPECT_FALSE(Mix_PlayingMusic());
  title_music = kept;
  global.sound = false;
}

// ---------------------------------------------------------------- intro

TEST_F(Intro, FadesFiftyOneTicksHoldsTwentyFiveFlashesTwoAndHandsOverOnThe79th) {
  intro_rearm();
  int fade = 0, full = 0, white = 0, calls = 0;
  float last_alpha = -1.0f;
  for (;;) {
    drawqueue.clear();
    const int r = intro();
    calls++;
    if (r == LOOP_MENU) break;
    ASSERT_EQ(r, LOOP_INTRO);
    ASSERT_LT(calls, 200);
    const drawthing* logo = find_bmp(glb.bmp(0));
    if (logo && logo->alpha < 1.0f) {
      EXPECT_EQ(logo->x, 120);
      EXPECT_EQ(logo->y, 100);
      EXPECT_GT(logo->alpha, last_alpha);
      last_alpha = logo->alpha;
      fade++;
    } else if (logo) {
      full++;
    } else {
      ASSERT_EQ(drawqueue.size(), 1u);
      EXPECT_EQ(drawqueue[0].type, DQ_CLEAR_TO_COLOR);
      EXPECT_EQ(drawqueue[0].color, makecol(255, 255, 255));
      white++;
    }
  }
  EXPECT_EQ(fade, 51);
  EXPECT_EQ(full, 25);
  EXPECT_EQ(white, 2);
  EXPECT_EQ(calls, 79);
  // Its last tick is the front end's first: the main menu is queued.
  EXPECT_NE(find_bmp(glb.bmp(1)), nullptr);
  EXPECT_EQ(menu_state(), MENU_MAIN);
}

// ---------------------------------------------------------------- winner

class Winner : public FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    for (int p = 0; p < 4; p++) {
      avatar[p] = new ol::Bitmap(80, 80);
      officer[p].avatar = avatar[p];
      currentcharacter[p] = &officer[p];
    }
  }
  void TearDown() override {
    for (int p = 0; p < 4; p++) {
      currentcharacter[p] = nullptr;
      avatar[p]->Destroy();
      delete avatar[p];
    }
    FrontEnd::TearDown();
  }
  static void took_part(int p, bool still_plays) {
    player[p].everplaying = 1;
    player[p].playing = still_plays ? 1 : 0;
  }
  static int tick() {
    drawqueue.clear();
    return show_winner();
  }
  ol::Bitmap* avatar[4];
  _character officer[4];
};

TEST_F(Winner, TwoSidesSpend105TicksOnTheStrikesThenNameTheWinner) {
  took_part(0, false);
  took_part(1, true);
  int calls = 0;
  int first_struck = 0;
  while (!find_text("The Winner!")) {
    ASSERT_EQ(tick(), LOOP_WINNER);
    calls++;
    ASSERT_LT(calls, 1000);
    if (!first_struck && find_bmp(glb.bmp(19))) first_struck = calls;
  }
  // time 0 (1), shutters 1-59 (59), grey 60-127 (68), boxes 128-219 (92),
  // strikes at 220 (105), then the first tick of 221.
  EXPECT_EQ(calls, 1 + 59 + 68 + 92 + 105 + 1);
  // Side 0 is judged on the first strike tick and shown struck from the next one.
  EXPECT_EQ(first_struck, 1 + 59 + 68 + 92 + 2);
  EXPECT_EQ(count_text("The Winners!"), 0);
  EXPECT_NE(find_text("Press Enter"), nullptr);
  const drawthing* win = find_bmp(avatar[1]);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->x, 232);
  EXPECT_EQ(win->y, 102);
  EXPECT_EQ(find_bmp(avatar[0]), nullptr);
  int rounded = 0;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECTROUNDED) {
      rounded++;
      EXPECT_EQ(d.x, 229);
    }
  EXPECT_EQ(rounded, 1);
  // It stays on this frame until Enter.
  EXPECT_EQ(tick(), LOOP_WINNER);
  EXPECT_NE(find_text("The Winner!"), nullptr);
}

TEST_F(Winner, ShuttersAndSlidingBoxesFollowTheTickCount) {
  took_part(0, true);
  took_part(2, true);
  took_part(3, false);
  for (int i = 0; i <= 40; i++) tick();  // the tick of time 40
  // Left shutter lines at 40 * 320 / 60 = 213 and 40 * 321 / 60 = 214; with
  // r = 20 the right shutter starts at 20 * 321 / 60 + 320 = 427, lines at
  // 20 * 320 / 60 + 320 = 426 and 425.
  std::vector<int> rects, lines;
  for (const drawthing& d : drawqueue) {
    if (d.type == DQ_RECTFILL) rects.push_back(d.x);
    if (d.type == DQ_VLINE) lines.push_back(d.x);
  }
  EXPECT_EQ(rects, (std::vector<int>{0, 427}));
  EXPECT_EQ(lines, (std::vector<int>{213, 214, 426, 425}));
  const drawthing* title = find_text("Game Over");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x, 320);
  EXPECT_EQ(title->y, -10);
  while (true) {  // to time 130: boxes raised by 6 * (187 - 130) = 342
    tick();
    const drawthing* p2 = find_bmp(avatar[2]);
    if (p2) {
      EXPECT_EQ(p2->x, 332);
      EXPECT_EQ(p2->y, 102 + 6 * (187 - 128));
      break;
    }
  }
  EXPECT_EQ(find_bmp(avatar[1]), nullptr) << "a side that took no part has no box";
  int more = 0;
  while (!find_text("The Winners!") && more < 1000) tick(), more++;
  ASSERT_NE(find_text("The Winners!"), nullptr);
  EXPECT_NE(find_bmp(avatar[0]), nullptr);
  EXPECT_NE(find_bmp(avatar[2]), nullptr);
  EXPECT_EQ(find_bmp(avatar[3]), nullptr);
  const drawthing* struck = find_bmp(glb.bmp(19));
  ASSERT_NE(struck, nullptr);
  EXPECT_EQ(struck->x, 432);
}

TEST_F(Winner, EnterEndsItAtOnceAndResetsTheSides) {
  took_part(0, true);
  took_part(1, false);
  key[KEY_ENTER] = 1;
  EXPECT_EQ(tick(), LOOP_MENU);
  key[KEY_ENTER] = 0;
  for (int p = 0; p < 4; p++) {
    EXPECT_EQ(player[p].everplaying, 0);
    EXPECT_EQ(player[p].playing, 0);
  }
  // Entered again it starts from the beginning: nothing queued at time 0.
  EXPECT_EQ(tick(), LOOP_WINNER);
  EXPECT_TRUE(drawqueue.empty());
  tick();
  EXPECT_NE(find_text("Game Over"), nullptr);
}

// ---------------------------------------------------------------- map selection

TEST_F(MapSelect, WithoutMapsOffersNothingToChoose) {
  tick_load();
  EXPECT_EQ(count_text("NO MAPS FOUND!"), 1);
  EXPECT_EQ(pick_map(0), MENU_MAPSELECT);
  EXPECT_EQ(count_text("Next"), 0);
  EXPECT_EQ(find_bmp(minimap.bmp), nullptr);
  EXPECT_EQ(click(535, 460, do_load), MENU_MAPSELECT);
}

TEST_F(MapSelect, ShowsTheHighlightedMapsCountAndPreview) {
  write_map("alpha", 20, 15, 3, {{2, 3, 0, 2}});
  write_map("beta", 25, 20, 4);
  tick_load();
  EXPECT_EQ(count_text("Next"), 0) << "Next waits for a highlight";
  EXPECT_EQ(pick_map(1), MENU_MAPSELECT);
  EXPECT_NE(find_text("beta"), nullptr);
  EXPECT_NE(find_text("4 Players"), nullptr);
  EXPECT_EQ(count_text("Next"), 1);
  const drawthing* pre = find_bmp(minimap.bmp);
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->x, 400);
  EXPECT_EQ(pre->y, 178);
  EXPECT_EQ(worldmap.length, 25);
  pick_map(0);
  EXPECT_NE(find_text("3 Players"), nullptr);
  EXPECT_EQ(worldmap.tiles[2][3].unit_here(), 200) << "the preview marks its units for the minimap";
  // Staying on one map reads nothing more.
  const int reads = worldtest::log_count("Recreating minimap...");
  for (int i = 0; i < 5; i++) tick_load();
  EXPECT_EQ(worldtest::log_count("Recreating minimap..."), reads);
}

TEST_F(MapSelect, RefusesAMapWithAHeaderOutOfRange) {
  write_map("good", 20, 15, 2);
  testsupport::write_file("maps/huge.map", "60\n15\n2\n");
  testsupport::write_file("maps/lonely.map", "20\n15\n1\n");
  numplayers = 3;
  for (int row : {1, 2}) {  // good, huge, lonely by name
    SCOPED_TRACE(row);
    pick_map(row);
    EXPECT_EQ(find_bmp(minimap.bmp), nullptr) << "the preview shows nothing";
    EXPECT_EQ(find_text("2 Players"), nullptr);
    EXPECT_EQ(click(535, 460, do_load), MENU_MAPSELECT) << "Next does nothing";
    EXPECT_EQ(numplayers, 3) << "no game was set up";
    EXPECT_EQ(player[0].playing, 0);
  }
  EXPECT_GE(worldtest::log_lines_containing("maps/huge.map"), 1);
  EXPECT_GE(worldtest::log_lines_containing("maps/lonely.map"), 1);
  // A refused preview is logged once, not once a tick.
  const int lines = worldtest::log_lines_containing("maps/lonely.map");
  for (int i = 0; i < 5; i++) tick_load();
  EXPECT_EQ(worldtest::log_lines_containing("maps/lonely.map"), lines);
  pick_map(0);
  EXPECT_NE(find_bmp(minimap.bmp), nullptr);
}

// Every queued text of this tick, joined by blanks (a wrapped text comes
// back as one line).
std::string queued_words() {
  std::string all;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE || d.type == DQ_CLIPPED_TEXTOUT) all += d.text + " ";
  return all;
}

TEST_F(MapSelect, ARefusedMapSaysWhyOnTheScreen) {
  // 20 x 15 of plain land, then one code no tile set has.
  std::string tiles;
  for (int i = 0; i < 20 * 15 - 1; i++) tiles += "0 ";
  struct row {
    const char* name;
    std::string text;
    const char* why;
  };
  const row rows[] = {
      {"a-unknown-tile", "20\n15\n2\n" + tiles + "499\n-1\n", "tile (19, 14) has code 499, which names no tile"},
      {"b-cut", "20\n15\n2\n0 0 0\n", "the map file ends before tile (3, 0)"},
      {"c-huge", "60\n15\n2\n", "a map of 60 x 15 tiles does not fit the 50 x 50 grid"},
      {"d-empty", "", "the map file ends before its size and player count"},
  };
  for (const row& r : rows) testsupport::write_file(std::string("maps/") + r.name + ".map", r.text);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(rows[i].name);
    pick_map(i);
    EXPECT_NE(queued_words().find(std::string("This map cannot be played: ") + rows[i].why + "."), std::string::npos)
        << queued_words();
    EXPECT_EQ(find_bmp(minimap.bmp), nullptr);
    EXPECT_EQ(click(535, 460, do_load), MENU_MAPSELECT);
    EXPECT_NE(queued_words().find(rows[i].why), std::string::npos) << "still said after Next";
  }
}

TEST_F(MapSelect, NextLeavesOutTheUnitsOfSidesTheMapDoesNotHave) {
  write_map("duo", 20, 15, 2, {{2, 3, UNIT_TANK, 2}, {4, 5, UNIT_TANK, 1}, {6, 7, UNIT_TANK, 3}});
  pick_map(0);
  EXPECT_EQ(click(535, 460, do_load), MENU_PLAYERS);
  EXPECT_EQ(worldmap.tiles[2][3].unit_here(), -1);
  EXPECT_EQ(worldmap.tiles[6][7].unit_here(), -1);
  EXPECT_EQ(worldmap.tiles[4][5].unit_here(), 100);
  for (int p = 2; p < 4; p++) EXPECT_EQ(player[p].units_in_play(), 0) << p;
  EXPECT_EQ(worldtest::log_lines_containing("maps/duo.map: the unit of player 3 at (2, 3)"), 1);
  EXPECT_EQ(worldtest::log_lines_containing("maps/duo.map: the unit of player 4 at (6, 7)"), 1);
}

TEST_F(MapSelect, NextLimitsRecordsToThePlayerCountAndBackRereadsTheFolder) {
  std::vector<record> many;
  for (int i = 0; i < 120; i++) many.push_back({i % 20, i / 20, 8, i < 60 ? 0 : 1});
  write_map("crowd", 20, 15, 2, many);
  pick_map(0);
  EXPECT_EQ(click(535, 460, do_load), MENU_PLAYERS);
  // The first 100 records count: side 0's first 50 of its 60 (the side is
  // then full) and side 1's 40; record 100 on is never read.
  int on_map = 0;
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 20; x++)
      if (worldmap.tiles[x][y].unit_here() != -1) on_map++;
  EXPECT_EQ(on_map, 90);
  EXPECT_EQ(worldmap.tiles[15][2].unit_here(), -1) << "record 55 finds side 0 full";
  EXPECT_EQ(worldmap.tiles[19][4].unit_here(), 139) << "record 99 is side 1's 40th unit";
  EXPECT_EQ(worldmap.tiles[0][5].unit_here(), -1) << "record 100 is beyond the limit";
  // Entering again lists the folder anew in the current order, nothing highlighted.
  write_map("aaa", 20, 15, 4);
  global.maporder = 1;
  tick_load();
  EXPECT_EQ(count_text("aaa"), 1);
  EXPECT_EQ(count_text("Next"), 0);
  EXPECT_EQ(maplist, (std::vector<std::string>{"crowd", "aaa"}));
}

// ---------------------------------------------------------------- map unit records

TEST_F(MapUnit, RecordsStayCompactAndKeepFiftyAPlayer) {
  new_unit(3, 4, 8, 1, 0);
  EXPECT_EQ(check_for_unit(3, 4), 0);
  new_unit(3, 4, 8, 1, 0);  // identical: left alone
  EXPECT_EQ(find_free_unit(), 1);
  new_unit(3, 4, 17, 2, 0);  // another type and owner: changed in place
  EXPECT_EQ(mapunit[0].type, 17);
  EXPECT_EQ(mapunit[0].player, 2);
  EXPECT_FALSE(munit_exists(1));
  EXPECT_TRUE(munit_exists(2));
  remove_unit(0);
  EXPECT_EQ(find_free_unit(), 0) << "removing the only record empties the table";

  for (int i = 0; i < 51; i++) new_unit(i % 50, i / 50, 8, 0, 0);
  EXPECT_EQ(units_for_player(0), 50) << "the 51st record of one player is refused";
  for (int i = 0; i < 200; i++) new_unit(i % 50, 10 + i / 50, 0, 1 + i % 3, 0);
  EXPECT_EQ(find_free_unit(), -1);
  EXPECT_EQ(units_for_player(0), 50);
  // Changing a record ignores the limit of 50.
  const int on = check_for_unit(0, 10);
  new_unit(0, 10, 0, 0, 0);
  EXPECT_EQ(mapunit[on].player, 0);
  EXPECT_EQ(units_for_player(0), 51);
  remove_unit(5);
  EXPECT_EQ(find_free_unit(), MAPUNIT_MAX - 1);
  for (int i = 0; i < MAPUNIT_MAX - 1; i++)
    for (int j = i + 1; j < MAPUNIT_MAX - 1; j++)
      ASSERT_FALSE(mapunit[i].x == mapunit[j].x && mapunit[i].y == mapunit[j].y) << i << " " << j;
}

TEST_F(MapUnit, PreviewReadsAFileOnlyWhenAnotherIsAskedFor) {
  write_map("a", 20, 15, 2, {{1, 1, 8, 2}, {2, 2, 9, 3}});
  write_map("b", 20, 15, 2);
  for (const char* f : {"maps/a.map", "maps/a.map", "maps/b.map", "maps/a.map"}) draw_minimap(0, 0, f);
  EXPECT_EQ(worldtest::log_count("Recreating minimap..."), 3);
  // Records of sides the header does not count are loaded like the others.
  EXPECT_EQ(units_for_player(2), 1);
  EXPECT_EQ(units_for_player(3), 1);
  EXPECT_EQ(worldmap.tiles[2][2].unit_here(), 309);
  EXPECT_FLOAT_EQ(minimap.alpha, 1.0f);
  // A missing file is tried again on the next call.
  draw_minimap(0, 0, "maps/none.map");
  draw_minimap(0, 0, "maps/none.map");
  EXPECT_EQ(worldtest::log_count("Recreating minimap..."), 5);
}

TEST_F(MapUnit, DrawUnitsShowsTheTwentyByTwelveWindowOnly) {
  ol::Bitmap sprite[2] = {ol::Bitmap(32, 32), ol::Bitmap(32, 32)};
  ol::Bitmap* kept[72];
  for (int i = 0; i < 72; i++) kept[i] = mapunits[i];
  mapunits[UNIT_TANK * 4 + 1] = &sprite[0];
  mapunits[UNIT_INFANTRY * 4 + 3] = &sprite[1];
  new_unit(24, 16, UNIT_TANK, 1, 0);      // the window's bottom-right tile
  new_unit(5, 5, UNIT_INFANTRY, 3, 0);    // its top-left tile
  new_unit(25, 10, UNIT_TANK, 1, 0);      // one column right of it
  new_unit(10, 17, UNIT_INFANTRY, 3, 0);  // one row below it
  new_unit(4, 8, UNIT_TANK, 1, 0);        // one column left of it
  drawqueue.clear();
  draw_units(5, 5);
  ASSERT_EQ(drawqueue.size(), 2u);
  EXPECT_EQ(drawqueue[0].bmp, &sprite[0]);
  EXPECT_EQ(drawqueue[0].x, 19 * 32);
  EXPECT_EQ(drawqueue[0].y, 11 * 32);
  EXPECT_EQ(drawqueue[1].bmp, &sprite[1]);
  EXPECT_EQ(drawqueue[1].x, 0);
  EXPECT_EQ(drawqueue[1].y, 0);
  for (int i = 0; i < 72; i++) mapunits[i] = kept[i];
}

TEST_F(MapList, HugeHeadersStillSortBySize) {
  testsupport::write_file("maps/vast.map", "2000000000 2000000000 2\n");
  write_map("small", 20, 15, 2);
  write_map("mid", 30, 20, 2);
  global.maporder = 2;
  refresh_maplist();
  EXPECT_EQ(maplist, (std::vector<std::string>{"small", "mid", "vast"}));
}

// ---------------------------------------------------------------- map list



TEST_F(MapList, ThreeOrdersOverTheSameFolder) {
  write_map("bay", 20, 15, 4);
  write_map("arc", 30, 20, 2);
  write_map("cove", 20, 30, 3);
  write_map("Arc2", 20, 15, 2);
  struct {
    int order;
    std::vector<std::string> expect;
  } cases[] = {
      {0, {"arc", "Arc2", "bay", "cove"}},
      {1, {"arc", "Arc2", "cove", "bay"}},
      // 300, 600, 600, 300: equal sizes go by name.
      {2, {"Arc2", "bay", "arc", "cove"}},
  };
  for (const auto& c : cases) {
    global.maporder = c.order;
    refresh_maplist();
    EXPECT_EQ(maplist, c.expect) << "order " << c.order;
  }
}

TEST_F(MapList, ScanOrderIsKeptByOtherOrdersAndByUnreadableMaps) {
  write_map("bay", 20, 15, 4);
  write_map("arc", 20, 15, 2);
  write_map("cove", 20, 15, 3);
  const std::vector<std::string> scanned = {"bay", "gone", "cove", "arc"};  // "gone" has no file
  global.maporder = 3;
  maplist = scanned;
  arrange_mapnames();
  EXPECT_EQ(maplist, scanned);
  global.maporder = 1;
  maplist = scanned;
  arrange_mapnames();
  EXPECT_EQ(maplist, (std::vector<std::string>{"arc", "gone", "cove", "bay"}));
  global.maporder = 0;  // by name the unreadable map takes part
  maplist = scanned;
  arrange_mapnames();
  EXPECT_EQ(maplist, (std::vector<std::string>{"arc", "bay", "cove", "gone"}));
}

TEST_F(MapList, FileNamesBecomeMapNames) {
  write_map("x.map", 20, 15, 2);
  testsupport::write_file("maps/notes.txt", "");
  refresh_maplist();
  EXPECT_EQ(maplist, (std::vector<std::string>{"x.map"}));
  std::vector<std::string> list;
  EXPECT_EQ(add_filename("maps/Big Bay.map", 0, &list), 0);
  EXPECT_EQ(list, (std::vector<std::string>{"Big Bay"}));
}

}  // namespace
