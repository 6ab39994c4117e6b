// The map being edited outlives the editor being left: edits made through its
// screens, then "Back" on the editing screen and on the entry screen (or
// Esc), then whatever the player does meanwhile (a skirmish played over two
// turns, a mission started and quit), and "Continue Map" brings back the map
// as it was edited: its tiles, size, name, units and profile.  Everything
// runs through the program's own loop and its table of modes.
#include <allegro.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "core/dorvane.h"
#include "core/ingamemenu.h"
#include "core/player.h"
#include "editors/mapedit.h"
#include "frontend/mainmenu.h"
#include "frontend/mapselect.h"
#include "frontend/mapunit.h"
#include "frontend/maplist.h"
#include "frontend/mission.h"
#include "opponent/ai_types.h"
#include "layout_support.h"
#include "play_support.h"
#include "presentation/commit.h"
#include "presentation/textbox.h"
#include "program/modes.h"

namespace {

class EditorRoad : public playtest::Play {
 protected:
  ol::Bitmap unitpics[72];
  bool frame_due = true;

  void SetUp() override {
    Play::SetUp();
    testsupport::enter_game_copy();
    ASSERT_EQ(load_characters(), 0);
    for (int i = 0; i < 72; i++) mapunits[i] = &unitpics[i];
    global.maporder = 0;
    take_recovery_notices();
    rearm_all();
  }
  void TearDown() override {
    rearm_all();
    counter = 0;
    delete_characters();
    release_avatars();
    Play::TearDown();
  }
  static void rearm_all() {
    close_ingame_menus();
    free_pointer();
    menu_rearm();
    mapselect_rearm();
    mission_rearm();
    mapedit_rearm();
    clear_all_units();
    theai = defaultai;
    forget_minimap_preview();
    global.mode = LOOP_MENU;
  }
  // The map being edited as a save writes it, with its name and profile.
  struct edited {
    std::string map, name, ai;
  };
  static edited as_edited() { return {map_file_text(), worldmap.get_name(), ai_profile_text(theai)}; }
  // From the main menu as the run starts it: a map edited, as it stood
  // then, and the editing screen's "Back" to the entry screen.
  void edit_a_map_and_go_back(edited& before) {
    rearm_all();
    edit_a_map();
    if (HasFatalFailure()) return;
    before = as_edited();
    press(20, 460);  // the editing screen's "Back"
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
  }
  // "Continue Map" on the entry screen edits the map as it was.
  void continue_map_as(const edited& before) {
    press(460, 460);  // "Continue Map"
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
    idle();
    EXPECT_EQ(map_file_text(), before.map) << "tiles, size and units";
    EXPECT_EQ(worldmap.get_name(), before.name);
    EXPECT_EQ(ai_profile_text(theai), before.ai);
  }
  // A key held over n ticks, then let go for one.
  void hold_key(int scancode, int n = 1) {
    key[scancode] = 1;
    idle(n);
    key[scancode] = 0;
    idle();
  }

  // One tick of the program's loop with the pointer at (x, y) and buttons b.
  void step(int x, int y, int b) {
    feed_pointer(x, y, b);
    counter = 1;
    run_loop_pass(loop_modes, frame_due, [] {});
  }
  void idle(int n = 1) {
    for (int k = 0; k < n; k++) step(pointer_x(), pointer_y(), 0);
  }
  // A press held for one tick and released on the next, made on its own.
  void press(int x, int y, int b = 1) {
    testsupport::rest_hand();
    step(x, y, b);
    step(x, y, 0);
  }
  // Ticks until the loop is in `mode` (at most n ticks); true when it got there.
  bool until_mode(int mode, int n = 600) {
    for (int k = 0; k < n && global.mode != mode; k++) idle();
    return global.mode == mode;
  }
  // Ticks until a turn has begun and its side may act (at most n ticks):
  // the turn's start runs on the next tick, and its glide to the side's
  // headquarters may follow.
  bool until_turn_begun(int n = 600) {
    idle();
    for (int k = 0; k < n && (var.newturn || var.state != PS_NOTHING_HAPPENING); k++) idle();
    return !var.newturn && var.state == PS_NOTHING_HAPPENING;
  }
  // Clicks the button with that caption as the last tick drew it.
  void press_caption(const std::string& caption) {
    idle();
    const drawthing* d = find_text(caption);
    ASSERT_NE(d, nullptr) << "no " << caption;
    press((int)d->x + 2, (int)d->y + 5);
  }
  // In play, on the turn of a human side: the general menu's "Quit to Menu",
  // answered "Quit", back to the main menu.
  void quit_to_menu(int back_to) {
    ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
    press(300, 300, 2);
    ASSERT_EQ(var.state, PS_GENERAL_MENU);
    press_caption("Quit to Menu");
    press_caption("Quit");
    ASSERT_TRUE(until_mode(back_to));
  }

  // The map editor from the main menu, a new 24 x 18 map made, two sea tiles
  // painted, a unit placed, the map named and a weight of its profile raised.
  void edit_a_map() {
    idle();
    press(292, 378);  // "Map Editor"
    ASSERT_TRUE(until_mode(LOOP_MAPEDIT, 3));
    idle();
    press(240, 460);  // "New Map"
    idle();
    // Held, a counter grows a quarter a tick.
    testsupport::rest_hand();
    for (int i = 0; i < 16; i++) step(280, 167, 1);  // width "+"
    step(280, 167, 0);
    testsupport::rest_hand();
    for (int i = 0; i < 12; i++) step(340, 167, 1);  // height "+"
    step(340, 167, 0);
    press(300, 225);  // "Create New"
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
    idle();
    press(260, 437);  // "Sea"
    press(23 + 33 * 2 + 5, 400);  // its third picture
    for (int t : {2, 5}) press(t * 32 + 16, (t + 2) * 32 + 16);  // tiles (2, 4) and (5, 7)
    press(598, 437);  // "Units"
    press(23 + 33 + 5, 400);  // the first type in player 2's colour
    press(8 * 32 + 16, 9 * 32 + 16);
    feed_text_box("Harbour");
    press(480, 457);  // "Name"
    press(530, 457);  // "AI"
    press(320, 75);   // the Anti-Air weight's ">"
    press(70, 410);   // "Done"
    idle();
    ASSERT_EQ(worldmap.length, 24);
    ASSERT_EQ(worldmap.height, 18);
    ASSERT_EQ(worldmap.tiles[2][4].get_set() * 100 + worldmap.tiles[2][4].get_number(), 202);
    ASSERT_EQ(worldmap.tiles[5][7].get_set() * 100 + worldmap.tiles[5][7].get_number(), 202);
    ASSERT_EQ(check_for_unit(8, 9), 0);
    ASSERT_EQ(mapunit[0].player, 1);
    ASSERT_EQ(worldmap.get_name(), "Harbour");
    ASSERT_EQ(theai.weight[UNIT_ANTI_AIR], defaultai.weight[UNIT_ANTI_AIR] + 1);
  }
};

struct meanwhile {
  const char* what;
  bool esc;  // the entry screen left with Esc rather than its "Back"
  std::function<void()> play;
};

TEST_F(EditorRoad, ContinueMapBringsBackTheMapBeingEditedWhateverWasPlayedMeanwhile) {
  const meanwhile rows[] = {
      {"nothing, the editor left with Esc", true, [] {}},
      {"a skirmish played over two turns", false,
       [this] {
         idle();
         press(372, 135);  // "Skirmish"
         idle();
         press(200, 55 + 6);  // the first map of the list
         idle();
         press(535, 460);  // "Next"
         idle();
         press(590, 465);  // the sides' "OK"
         idle();
         press(590, 465);  // the match settings' "OK"
         ASSERT_TRUE(until_mode(LOOP_PLAY, 3));
         ASSERT_TRUE(until_turn_begun());
         ASSERT_NE(worldmap.get_name(), "Harbour") << "play has a map of its own";
         press(300, 300, 2);
         ASSERT_EQ(var.state, PS_GENERAL_MENU);
         press_caption("End Turn");
         ASSERT_TRUE(until_turn_begun());
         EXPECT_EQ(pturn, 1) << "the second side's turn";
         quit_to_menu(LOOP_MENU);
       }},
      {"a mission started and quit", false,
       [this] {
         idle();
         press(342, 220);  // "Missions"
         ASSERT_TRUE(until_mode(LOOP_MISSION, 3));
         idle();
         press(100, 55 + 6);  // the first mission
         press(535, 460);     // "Start Mission"
         ASSERT_EQ(mission_state(), MISSION_SELECTPLAYER);
         idle(30);
         press(535, 460);  // "Start"
         ASSERT_EQ(mission_state(), MISSION_INPROGRESS);
         ASSERT_TRUE(until_turn_begun());
         ASSERT_NE(worldmap.get_name(), "Harbour") << "the mission has a map of its own";
         quit_to_menu(LOOP_MENU);
       }},
  };
  for (const meanwhile& r : rows) {
    SCOPED_TRACE(r.what);
    edited before;
    edit_a_map_and_go_back(before);
    if (HasFatalFailure()) return;
    if (r.esc) {
      key[KEY_ESC] = 1;
      idle();
      key[KEY_ESC] = 0;
    } else {
      press(20, 460);  // the entry screen's "Back"
    }
    ASSERT_TRUE(until_mode(LOOP_MENU, 3));
    r.play();
    if (HasFatalFailure()) return;
    idle();
    press(292, 378);  // "Map Editor"
    ASSERT_TRUE(until_mode(LOOP_MAPEDIT, 3));
    idle();
    continue_map_as(before);
    if (HasFatalFailure()) return;
    int marked = 0;  // tiles that still name a unit of the game played
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++) marked += worldmap.tiles[x][y].unit_here() != -1;
    EXPECT_EQ(marked, 0);
    ASSERT_NE(minimap.bmp, nullptr);
    EXPECT_EQ(minimap.bmp->Width(), 24 * 4) << "the minimap shows the edited map";
  }
}

// The editor's first visit of a run starts from a plain 20 x 15 map of its
// own, without the units or the profile of a map chosen for a skirmish.
TEST_F(EditorRoad, TheFirstVisitShowsNoneOfAMapChosenForASkirmishBefore) {
  idle();
  press(372, 135);  // "Skirmish"
  idle();
  press(200, 55 + 6);  // the first map of the list, previewed
  idle();
  press(535, 460);  // "Next": the map and its profile are loaded
  ASSERT_EQ(menu_state(), MENU_PLAYERS);
  ASSERT_NE(find_free_unit(), 0) << "the preview read the map's units";
  ASSERT_NE(ai_profile_text(theai), ai_profile_text(defaultai)) << "the map has a profile of its own";
  idle();
  press(20, 460);  // the sides' "Back"
  idle();
  press(20, 460);  // the map list's "Back"
  ASSERT_EQ(menu_state(), MENU_MAIN);
  idle();
  press(292, 378);  // "Map Editor"
  ASSERT_TRUE(until_mode(LOOP_MAPEDIT, 3));
  idle();
  press(460, 460);  // "Continue Map"
  ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
  idle();
  EXPECT_EQ(worldmap.length, 20);
  EXPECT_EQ(worldmap.height, 15);
  EXPECT_EQ(find_free_unit(), 0) << "no unit of the previewed map";
  EXPECT_EQ(ai_profile_text(theai), ai_profile_text(defaultai));
}

// ---- the question before the map being edited is thrown away ----

const char* const DISCARD_QUESTION = "Discard the unsaved map?";
const char* const DISCARD_REASON = "Changes since the last save are lost.";

// A way to throw the edited map away, from the editor's entry screen.
struct dropping {
  const char* what;
  std::function<void()> ask;        // up to the moment the box would open
  std::function<bool()> on_screen;  // still on the screen the way began on
  std::function<void()> gone;       // checks what the way gives without the map
  std::function<void()> back;       // from that screen to the entry screen
};

class UnsavedMap : public EditorRoad {
 protected:
  const std::vector<dropping>& ways() {
    static std::vector<dropping> w;
    w = {
        {"Create New",
         [this] {
           press(240, 460);  // "New Map"
           idle();
           press(300, 225);  // "Create New"
         },
         [] { return global.mode == LOOP_MAPEDIT && mapedit_vars().status == MAPEDIT_NEW; },
         [this] {
           EXPECT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
           EXPECT_EQ(map_file_text(), plain_map()) << "a plain 20 x 15 map without units";
           EXPECT_EQ(worldmap.get_name(), "");
         },
         [this] { press(300, 260); }},  // "Cancel"
        {"a map chosen in the load list",
         [this] {
           press(390, 465);  // "Load Map"
           idle();
           ASSERT_FALSE(maplist.empty());
           press(250, 22);  // the first name
         },
         [] { return global.mode == LOOP_MAPEDIT && mapedit_vars().status == MAPEDIT_LOAD; },
         [] {
           EXPECT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
           EXPECT_EQ(worldmap.get_name(), maplist[0]);
         },
         [this] { press(20, 460); }},  // the list's "Back"
        {"Quit on the main menu",
         [this] {
           press(20, 460);  // the entry screen's "Back"
           ASSERT_TRUE(until_mode(LOOP_MENU, 3));
           idle();
           press(324, 270);  // "Quit"
         },
         [] { return global.mode == LOOP_MENU && menu_state() == MENU_MAIN; },
         [this] { EXPECT_TRUE(until_mode(LOOP_QUIT, 3)) << "the program did not end"; },
         [this] {
           press(292, 378);  // "Map Editor"
           ASSERT_TRUE(until_mode(LOOP_MAPEDIT, 3));
           idle();
         }},
        {"Esc on the main menu",
         [this] {
           press(20, 460);
           ASSERT_TRUE(until_mode(LOOP_MENU, 3));
           idle();
           hold_key(KEY_ESC);
         },
         [] { return global.mode == LOOP_MENU && menu_state() == MENU_MAIN; },
         [this] { EXPECT_TRUE(until_mode(LOOP_QUIT, 3)) << "the program did not end"; },
         [this] {
           press(292, 378);
           ASSERT_TRUE(until_mode(LOOP_MAPEDIT, 3));
           idle();
         }},
    };
    return w;
  }
  // What a fresh 20 x 15 map writes.
  static std::string plain_map() {
    std::string text = "20\n15\n2\n";
    for (int y = 0; y < 15; y++) {
      for (int x = 0; x < 20; x++) text += "3 ";
      text += "\n";
    }
    return text + "-1\n";
  }
  // The box in the last frame, cut from what the screen behind queued under
  // it: its lines whole, inside it, clear of its buttons and of each other.
  static void expect_box_whole(const std::string& where) {
    size_t at = drawqueue.size();
    for (size_t k = 0; k < drawqueue.size(); k++)
      if (drawqueue[k].type == DQ_MENUBACK) at = k;
    ASSERT_LT(at, drawqueue.size()) << where << ": no box";
    const std::vector<drawthing> frame = drawqueue;
    const drawthing panel = frame[at];
    drawqueue.erase(drawqueue.begin(), drawqueue.begin() + (long)at);
    layouttest::expect_whole(where, 4);
    const layouttest::rect box{panel.x, panel.y, panel.x + panel.w, panel.y + panel.h};
    for (const char* line : {DISCARD_QUESTION, DISCARD_REASON, "Discard", "Keep"})
      EXPECT_TRUE(layouttest::ink_of(line).inside(box)) << where << ": \"" << line << "\" outside " << box;
    drawqueue = frame;
  }
};

enum { KEEPS, DISCARDS, QUITS };
struct answer {
  const char* what;
  std::function<void()> give;
  int gives;
};

// Edits made and not saved go only when the player says "Discard": every
// other answer leaves them whole and the player on the screen they were on,
// and "Continue Map" edits them still.  Left Ctrl+B ends the program at
// once, as it does everywhere.
TEST_F(UnsavedMap, OnlyDiscardThrowsTheEditsAway) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  const answer answers[] = {
      {"Keep", [this] { press_caption("Keep"); }, KEEPS},
      {"Esc, held on after the box closed", [this] { hold_key(KEY_ESC, 10); }, KEEPS},
      {"a click away from the box", [this] { press(600, 440); }, KEEPS},
      {"Enter, the pointer on neither button", [this] { hold_key(KEY_ENTER); }, KEEPS},
      {"Discard", [this] { press_caption("Discard"); }, DISCARDS},
      // The program's own key asks nothing, box or not.
      {"Left Ctrl+B",
       [this] {
         key[KEY_LCONTROL] = 1;
         hold_key(KEY_B);
         key[KEY_LCONTROL] = 0;
       },
       QUITS},
  };
  for (const dropping& way : ways()) {
    for (const answer& a : answers) {
      SCOPED_TRACE(std::string(way.what) + ", answered " + a.what);
      edited before;
      edit_a_map_and_go_back(before);
      if (HasFatalFailure()) return;
      way.ask();
      if (HasFatalFailure()) return;
      idle();
      ASSERT_TRUE(find_text(DISCARD_QUESTION)) << "nothing asked";
      ASSERT_TRUE(way.on_screen());
      expect_box_whole(way.what);
      a.give();
      if (a.gives == DISCARDS) way.gone();
      if (a.gives == QUITS) {
        EXPECT_EQ(global.mode, LOOP_QUIT) << "the program did not end at once";
      }
      if (a.gives != KEEPS) continue;
      idle(5);
      EXPECT_FALSE(find_text(DISCARD_QUESTION)) << "the box stayed";
      EXPECT_TRUE(way.on_screen()) << "not back on the screen the player was on";
      way.back();
      ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
      idle();
      continue_map_as(before);
      if (HasFatalFailure()) return;
    }
  }
}

// A map saved and not changed since is on the disk as it stands: nothing
// asks, whichever way it goes.
TEST_F(UnsavedMap, ASavedMapGoesWithoutAQuestion) {
  for (const dropping& way : ways()) {
    SCOPED_TRACE(way.what);
    rearm_all();
    edit_a_map();
    if (HasFatalFailure()) return;
    press(598, 457);  // "Save Map", which writes on the next tick
    idle();
    ASSERT_EQ(testsupport::read_file("maps/Harbour.map"), map_file_text());
    press(20, 460);  // the editing screen's "Back"
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
    way.ask();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(find_text(DISCARD_QUESTION));
    way.gone();
  }
}

// A map just loaded from the list is what its file holds, and a map just
// made with "Create New" is what nothing on the disk could differ from:
// giving either up asks nothing, whichever way it goes.  Each is taken over
// edits not saved, which the player discards, so that neither can pass for
// unchanged by standing level with what the editor held before it.
TEST_F(UnsavedMap, AMapJustLoadedOrMadeGoesWithoutAQuestion) {
  const struct {
    const char* what;
    std::function<void()> take;  // from the entry screen to the editing screen
  } fresh[] = {
      {"a map just loaded from the list",
       [this] {
         press(390, 465);  // "Load Map"
         idle();
         ASSERT_GE(maplist.size(), 2u);
         press(250, 20 + 15 + 7);  // the second name, not the one a way below takes
         press_caption("Discard");
         ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
         ASSERT_EQ(worldmap.get_name(), maplist[1]);
       }},
      {"a map just made with Create New",
       [this] {
         press(240, 460);  // "New Map"
         idle();
         // Width "+" held for a unit, a quarter a tick: a size no map before had.
         testsupport::rest_hand();
         for (int i = 0; i < 4; i++) step(280, 167, 1);
         step(280, 167, 0);
         press(300, 225);  // "Create New"
         press_caption("Discard");
         ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
         ASSERT_EQ(worldmap.length, 21);
         ASSERT_EQ(worldmap.height, 15);
       }},
  };
  for (const auto& f : fresh) {
    for (const dropping& way : ways()) {
      SCOPED_TRACE(std::string(f.what) + ", then " + way.what);
      edited before;
      edit_a_map_and_go_back(before);
      if (HasFatalFailure()) return;
      f.take();
      if (HasFatalFailure()) return;
      idle();
      press(20, 460);  // the editing screen's "Back"
      ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
      way.ask();
      if (HasFatalFailure()) return;
      EXPECT_FALSE(find_text(DISCARD_QUESTION));
      way.gone();
    }
  }
}

// A saved map whose file the player then deletes from the load list is saved
// nowhere: giving it up asks again.
TEST_F(UnsavedMap, AMapWhoseFileIsDeletedAsksAgain) {
  edit_a_map();
  if (HasFatalFailure()) return;
  press(598, 457);  // "Save Map"
  idle();
  ASSERT_EQ(testsupport::read_file("maps/Harbour.map"), map_file_text());
  press(20, 460);  // the editing screen's "Back"
  ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
  press(390, 465);  // "Load Map"
  idle();
  const auto at = std::find(maplist.begin(), maplist.end(), "Harbour");
  ASSERT_NE(at, maplist.end());
  const int row = (int)(at - maplist.begin());
  ASSERT_LT(row, 22) << "the list scrolls before Harbour";
  press(250, 20 + 15 * row + 7, 2);  // a right click on its name
  idle();
  ASSERT_TRUE(find_text("Delete the map \"Harbour\" and its profile?"));
  press_caption("Delete");
  idle();
  ASSERT_FALSE(std::filesystem::exists("maps/Harbour.map"));
  press(20, 460);  // the list's "Back"
  ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
  press(240, 460);  // "New Map"
  idle();
  press(300, 225);  // "Create New"
  idle();
  EXPECT_TRUE(find_text(DISCARD_QUESTION)) << "the map whose file is gone went without a question";
  press_caption("Keep");
  idle();
  EXPECT_EQ(worldmap.get_name(), "Harbour");
}

// Each kind of edit of a saved map is a change not saved, and only what
// changes what a save writes is: a tile laid and laid back again asks
// nothing.
TEST_F(UnsavedMap, EveryKindOfEditOfASavedMapAsks) {
  const auto tile = [this](int x, int y) { press(x * 32 + 16, y * 32 + 16); };
  const struct {
    const char* what;
    std::function<void()> edit;
    bool asks;
  } edits[] = {
      {"nothing", [] {}, false},
      {"a tile laid",
       [&] {
         press(260, 437);  // "Sea"
         press(23 + 33 * 2 + 5, 400);
         tile(10, 3);
       },
       true},
      {"a tile laid and laid back",
       [&] {
         press(260, 437);
         press(23 + 33 * 2 + 5, 400);
         tile(10, 3);
         press(88, 437);  // "Land"
         press(23 + 33 * 3 + 5, 400);  // plain land, as the map had
         tile(10, 3);
       },
       false},
      {"a unit placed",
       [&] {
         press(598, 437);  // "Units"
         press(23 + 33 + 5, 400);
         tile(12, 3);
       },
       true},
      {"a unit removed",
       [&] {
         key[KEY_LCONTROL] = 1;
         tile(8, 9);
         key[KEY_LCONTROL] = 0;
       },
       true},
      {"a resize",
       [this] {
         press(258, 457);  // "Resize Map"
         press(290, 167);  // width "+"
         press(320, 225);  // "Resize"
       },
       true},
      {"a paste",
       [&] {
         press(343, 457);  // "Copy Tiles"
         tile(2, 4);
         tile(3, 5);
         tile(10, 10);
       },
       true},
      {"a profile change",
       [this] {
         press(530, 457);  // "AI"
         press(320, 75);   // the Anti-Air weight's ">"
         press(70, 410);   // "Done"
       },
       true},
      {"a new name",
       [this] {
         feed_text_box("Bay");
         press(480, 457);  // "Name"
       },
       true},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    rearm_all();
    edit_a_map();
    if (HasFatalFailure()) return;
    press(598, 457);  // "Save Map"
    idle();
    const edited saved = as_edited();
    e.edit();
    idle();
    const edited now = as_edited();
    EXPECT_EQ(now.map != saved.map || now.name != saved.name || now.ai != saved.ai, e.asks)
        << "the edit was not made as the row means";
    press(20, 460);  // "Back"
    press(240, 460);  // "New Map"
    idle();
    press(300, 225);  // "Create New"
    idle();
    EXPECT_EQ(find_text(DISCARD_QUESTION) != nullptr, e.asks);
    EXPECT_EQ(mapedit_vars().status, e.asks ? MAPEDIT_NEW : MAPEDIT_EDIT);
  }
}

}  // namespace
