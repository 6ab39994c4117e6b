// A double-click acts once: its second press belongs to whatever took the
// first click, and to nothing the first click opened, closed or put under
// the pointer.  Each row double-clicks through the real screens, tick by
// tick, with the hand resting between the clicks (the pointer stays where
// the game leaves it), and checks that the world is what the first click
// alone would leave.  The rows at the end are quick clicks that must go on
// counting: a widget that stays, a unit and then its own tile, a held "+".
#include <allegro.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/humanturn.h"
#include "core/ingamemenu.h"
#include "core/savegame.h"
#include "editors/mapedit.h"
#include "frontend/loadgame.h"
#include "frontend/mainmenu.h"
#include "frontend/matchsettings.h"
#include "frontend/mapunit.h"
#include "play_support.h"
#include "support/testdir.h"
#include "presentation/fileselect.h"
#include "presentation/mouse.h"
#include "support/hand.h"
#include "world_support.h"

namespace {

namespace fs = std::filesystem;
using screen_fn = std::function<int()>;

using testsupport::tick_at;
int at(const screen_fn& screen, int x, int y, int b) { return tick_at(screen, x, y, b); }

// One tick with buttons b and the hand where it was: the pointer stays
// wherever the game put it.
int still(const screen_fn& screen, int b) {
  feed_buttons(b);
  take_pointer_events();
  drawqueue.clear();
  return screen();
}

// A deliberate click, the hand rested first.
int click_on(const screen_fn& screen, int x, int y) {
  testsupport::rest_hand();
  at(screen, x, y, 1);
  return at(screen, x, y, 0);
}

// Two clicks at (x, y) a fifth of a second apart, as a desktop's
// double-click comes, the hand not moving between them, then a second of
// rest.  Returns every tick's result.
std::vector<int> double_click(const screen_fn& screen, int x, int y) {
  testsupport::rest_hand();
  std::vector<int> r = {at(screen, x, y, 1), still(screen, 0)};
  for (int k = 0; k < 10; k++) r.push_back(still(screen, 0));
  r.push_back(still(screen, 1));
  r.push_back(still(screen, 0));
  for (int k = 0; k < 50; k++) r.push_back(still(screen, 0));
  return r;
}

bool returned(const std::vector<int>& results, int value) {
  for (int r : results)
    if (r == value) return true;
  return false;
}

// A file chooser on the test's folder, as the player editor's imports open it.
_fileselect& chooser() {
  static _fileselect f;
  return f;
}
int choose() { return chooser().check() == "/NOTHING YET/" ? 0 : 1; }
int row_of(const _listbox& list, const std::string& name) {
  for (int i = 0; i < list.count; i++)
    if (name == list.items[i]) return i;
  return -1;
}

int tile_code(int x, int y) { return worldmap.tiles[x][y].get_set() * 100 + worldmap.tiles[x][y].get_number(); }

class DoubleClick : public playtest::Play {
 protected:
  ol::Bitmap unitpics[72];
  void SetUp() override {
    Play::SetUp();
    // A menu a row left open holds the pointer in its panel.
    close_ingame_menus();
    free_pointer();
    for (int i = 0; i < 72; i++) mapunits[i] = &unitpics[i];
    clear_all_units();
    mapedit_rearm();
    fs::create_directories("saves");
    fs::create_directories("maps");
  }
  void TearDown() override {
    // The load-game screen keeps its state between openings: "Back" re-arms it.
    click_on(do_gameload, 60, 465);
    mapedit_rearm();
    menu_rearm();
    Play::TearDown();
  }

  // The map editor's editing screen on a new 20 x 15 map, the land picture
  // 7 chosen in the palette, with one tile laid at (3, 3).
  static void edit_new_map() {
    const screen_fn editor = mapedit;
    at(editor, 630, 5, 0);
    click_on(editor, 280, 465);  // "New Map"
    click_on(editor, 320, 225);  // "Create New"
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
    at(editor, 630, 5, 0);
    medit_vars().set = SET_LAND;
    medit_vars().selected = 7;
    testsupport::rest_hand();
    at(editor, 3 * 32 + 16, 3 * 32 + 16, 1);
    at(editor, 3 * 32 + 16, 3 * 32 + 16, 0);
    ASSERT_EQ(tile_code(3, 3), 7);
  }
  // The map laid as edit_new_map lays it, and the editor's "Back" to its
  // entry screen: its changes are not saved.
  static void unsaved_map_at_entry() {
    edit_new_map();
    click_on(mapedit, 60, 465);
    ASSERT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
  }
  // The box that asks before the map goes is up, and answered by a click
  // away from it; the map is still the one edited.
  static void asked_and_kept(const screen_fn& screen) {
    still(screen, 0);
    EXPECT_TRUE(shown("Discard the unsaved map?")) << "the second click answered the box";
    click_on(screen, 600, 440);
    still(screen, 0);
    EXPECT_FALSE(shown("Discard the unsaved map?"));
  }
  // Slots 3 and 6 hold saves.
  static void two_saves() {
    worldmap.length = 4;
    worldmap.height = 3;
    ASSERT_TRUE(write_savegame(savegame_path(2), "Third"));
    ASSERT_TRUE(write_savegame(savegame_path(5), "Sixth"));
  }
};

struct doubled {
  const char* name;
  std::function<void()> setup;
  screen_fn screen;
  int x, y;  // where both clicks are made
  std::function<void(const std::vector<int>&)> check;
};

TEST_F(DoubleClick, TheSecondPressActsOnlyOnWhatTookTheFirst) {
  const doubled rows[] = {
      {"the editing screen's Back, over the entry screen's Back",
       [] { edit_new_map(); }, mapedit, 60, 465,
       [](const std::vector<int>& r) {
         EXPECT_FALSE(returned(r, LOOP_MENU)) << "the editor was left";
         EXPECT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
         EXPECT_EQ(tile_code(3, 3), 7) << "the map being edited was thrown away";
         EXPECT_EQ(worldmap.length, 20);
         click_on(mapedit, 500, 465);  // "Continue Map"
         EXPECT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
         EXPECT_EQ(tile_code(3, 3), 7);
       }},
      {"Create New, over the box that asks before the edits go",
       [] {
         unsaved_map_at_entry();
         click_on(mapedit, 280, 465);  // "New Map"
       },
       mapedit, 320, 225,
       [](const std::vector<int>&) {
         EXPECT_EQ(mapedit_vars().status, MAPEDIT_NEW);
         asked_and_kept(mapedit);
         click_on(mapedit, 320, 260);  // "Cancel"
         click_on(mapedit, 500, 465);  // "Continue Map"
         EXPECT_EQ(tile_code(3, 3), 7) << "the edits were thrown away";
       }},
      {"a name of the load list, over the box that asks before the edits go",
       [] {
         testsupport::write_file("maps/Other.map", testsupport::fixture_map("duel.map"));
         unsaved_map_at_entry();
         click_on(mapedit, 390, 465);  // "Load Map"
         at(mapedit, 630, 5, 0);
       },
       mapedit, 250, 22,
       [](const std::vector<int>&) {
         EXPECT_EQ(mapedit_vars().status, MAPEDIT_LOAD);
         asked_and_kept(mapedit);
         click_on(mapedit, 60, 465);   // the list's "Back"
         click_on(mapedit, 500, 465);  // "Continue Map"
         EXPECT_NE(worldmap.get_name(), "Other");
         EXPECT_EQ(tile_code(3, 3), 7) << "the edits were thrown away";
       }},
      {"the main menu's Quit, over the box that asks before the edits go",
       [] {
         unsaved_map_at_entry();
         click_on(mapedit, 60, 465);  // the entry screen's "Back"
         ASSERT_EQ(at(mapedit, 630, 5, 0), LOOP_MENU);
         menu_rearm();
         at(menu, 630, 5, 0);
       },
       menu, 324, 270,
       [](const std::vector<int>& r) {
         EXPECT_FALSE(returned(r, LOOP_QUIT)) << "the program quit";
         EXPECT_EQ(menu_state(), MENU_MAIN);
         asked_and_kept(menu);
         for (int k = 0; k < 5; k++) EXPECT_EQ(still(menu, 0), LOOP_MENU);
       }},
      {"the delete box's Delete, over the sixth slot's name",
       [] {
         two_saves();
         at(do_gameload, 630, 5, 0);
         click_on(do_gameload, 415, 160);  // slot 3's "Delete"
       },
       do_gameload, 255, 262,
       [](const std::vector<int>& r) {
         EXPECT_FALSE(fs::exists(savegame_path(2))) << "the first click deletes, as asked";
         EXPECT_TRUE(fs::exists(savegame_path(5)));
         EXPECT_FALSE(returned(r, LOOP_PLAY)) << "a game was loaded";
         EXPECT_EQ(global.loadedgame, 0);
       }},
      {"the resize dialog's Cancel, over the map",
       [] {
         edit_new_map();
         click_on(mapedit, 258, 457);  // "Resize Map"
         ASSERT_EQ(medit_vars().resize_select, 1);
       },
       mapedit, 320, 260,
       [](const std::vector<int>&) {
         EXPECT_EQ(medit_vars().resize_select, 0);
         EXPECT_NE(tile_code(10, 8), 7) << "a tile was laid under the pointer";
         EXPECT_EQ(worldmap.length, 20);
       }},
      {"a chosen unit's own tile, under the action menu's first entry",
       [this] {
         // An infantry on the other side's city: its menu opens with "Capture".
         paint(3, 3, SET_BUILDINGS, building(BLD_CITY, 1));
         make(0, UNIT_INFANTRY, 3, 3);
         make(1, UNIT_TANK, 10, 8);
         start_game();
         click_tile(3, 3);
         ASSERT_EQ(var.state, PS_UNIT_SELECTED);
       },
       logic, sx(3), sy(3),
       [](const std::vector<int>&) {
         EXPECT_EQ(var.state, PS_ACTION_MENU);
         const _unit& u = player[0].units[0];
         EXPECT_EQ(u.capturing, -1) << "the menu's first entry was fired";
         EXPECT_EQ(u.ready, 1);
         EXPECT_EQ(worldmap.tiles[3][3].unit_here(), 0);
       }},
      {"a folder of the file chooser, over a folder inside it",
       [] {
         fs::create_directories("a/b");
         chooser().init("Choose a tune", "mid");
         chooser().changedir((fs::current_path().string() + "/").c_str());
         at(choose, 630, 5, 0);
         ASSERT_EQ(row_of(chooser().dirs, "a"), 1);
       },
       choose, 100, 100 + 12 * 1 + 5,
       [](const std::vector<int>&) {
         const std::string path = chooser().path;
         EXPECT_EQ(path, fs::current_path().string() + "/a/") << "the second click went on into another folder";
         // The same row of the folder it opened holds a folder too.
         EXPECT_EQ(row_of(chooser().dirs, "b"), 1);
       }},
      // Quick clicks that go on counting.
      {"Down in a long map list",
       [] {
         for (int k = 0; k < 30; k++)
           testsupport::write_file("maps/M" + std::to_string(10 + k) + ".map", testsupport::fixture_map("duel.map"));
         at(mload, 630, 5, 0);
       },
       mload, 327, 365, [](const std::vector<int>&) { EXPECT_EQ(mload_vars().lscroll, 2); }},
      {"a unit, then its own tile",
       [this] {
         make(0, UNIT_TANK, 3, 3);
         make(1, UNIT_TANK, 10, 8);
         start_game();
       },
       logic, sx(3), sy(3),
       [](const std::vector<int>&) {
         EXPECT_EQ(var.state, PS_ACTION_MENU) << "the second click opens the menu";
         EXPECT_EQ(var.moved, 0);
       }},
      {"the match settings' funds, stepped in their place",
       [] { at(ingame_options, 630, 5, 0); }, ingame_options, 153, 175,
       [](const std::vector<int>&) { EXPECT_EQ(gameoptions.funds, 3000) << "from 1000, two steps of 1000"; }},
  };
  for (const doubled& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    row.setup();
    if (HasFatalFailure()) return;
    row.check(double_click(row.screen, row.x, row.y));
  }
}

// The hand on a busy machine: its presses and releases happen at their own
// moments, and the loop takes them up in ticks fifty a second, except while
// it stalls.  After a stall it runs the ticks it owes back to back, a
// millisecond apart, or, where a screen resets the tick count, drops them.
struct stall {
  long long from, to;  // the loop runs no tick in [from, to)
  bool drops = false;
};
struct busy_hand {
  const char* name;
  std::vector<stall> stalls;
  long long press1, release1, press2, release2;  // milliseconds
};

// Each row's moments start afresh past every moment fed before.
long long fresh_moments() {
  static long long base = 1000000000LL;
  return base += 1000000000LL;
}

// Plays the two clicks at (x, y) as the loop of `h` would take them up; `tick`
// is one tick of the screen.  The hand rests for a second after.
void play_busy(const busy_hand& h, int x, int y, const std::function<void()>& tick) {
  const long long base = fresh_moments();
  const struct {
    long long ms;
    int buttons;
  } edges[] = {{h.press1, 1}, {h.release1, 0}, {h.press2, 1}, {h.release2, 0}};
  feed_moment(base);
  feed_pointer(x, y, 0);
  long long done = 0;  // ticks taken
  for (long long ms = 0; ms <= h.release2 + 1000; ms++) {
    for (const auto& e : edges)
      if (e.ms == ms) {
        feed_moment(base + ms);
        feed_buttons(e.buttons);
      }
    bool stalled = false;
    for (const stall& s : h.stalls) {
      if (ms >= s.from && ms < s.to) stalled = true;
      if (ms == s.to && s.drops) done = ms / TICK_MS;
    }
    if (!stalled && done < ms / TICK_MS) {
      tick();
      done++;
    }
  }
}

// The second press of each row comes 350 ms after the first release, the
// gap at which a hand's double-click got through on a loaded machine.
const busy_hand within_half_a_second[] = {
    // Taken up in the first of the thirty ticks owed, the first click is
    // thirty-two ticks older than the second press by the ticks.
    {"the whole first click made while the loop stalls", {{0, 600}}, 240, 300, 650, 710},
    {"the first release let go while the loop stalls, taken up at the start of its catch-up", {{80, 700}}, 40, 560,
     910, 970},
    {"the whole double-click taken up in one tick after a stall", {{0, 800}}, 100, 160, 510, 570},
    {"the second click made while the loop stalls, taken up in its catch-up", {{300, 900}}, 0, 60, 410, 470},
    {"the second press made in the middle of a catch-up run", {{100, 700}}, 0, 365, 715, 775},
    {"the first release taken up after a stall whose ticks were dropped", {{100, 400, true}}, 0, 200, 550, 610},
};

// The busy machine's double-click on the editing screen's "Back": the
// entry screen, whose own "Back" lies at the same spot and would throw the
// map away, stands, and "Continue Map" brings the map back.
TEST_F(DoubleClick, TheEditingScreensBackHoldsWhateverTheLoopsPace) {
  for (const busy_hand& h : within_half_a_second) {
    SCOPED_TRACE(h.name);
    SetUp();
    edit_new_map();
    if (HasFatalFailure()) return;
    testsupport::rest_hand();
    std::vector<int> results;
    play_busy(h, 60, 465, [&] {
      take_pointer_events();
      drawqueue.clear();
      results.push_back(mapedit());
    });
    EXPECT_FALSE(returned(results, LOOP_MENU)) << "the editor was left";
    EXPECT_EQ(mapedit_vars().status, MAPEDIT_ENTRY);
    click_on(mapedit, 500, 465);  // "Continue Map"
    EXPECT_EQ(mapedit_vars().status, MAPEDIT_EDIT);
    EXPECT_EQ(tile_code(3, 3), 7) << "the map being edited was thrown away";
  }
}

// The same rule between two widgets at one spot: the first takes the first
// click and goes; the second is asked from the next tick on.  A press within
// half a second of the release, however many ticks ran between, is no one's;
// a press after it is a click of its own, however few ticks ran.
TEST_F(DoubleClick, TheHalfSecondIsTheHandsNotTheTicks) {
  std::vector<std::pair<busy_hand, bool>> rows;
  for (const busy_hand& h : within_half_a_second) rows.push_back({h, false});
  const busy_hand apart[] = {
      {"600 ms apart, the loop keeping time", {}, 0, 60, 660, 720},
      {"600 ms apart, the ticks owed in the gap dropped", {{100, 600, true}}, 0, 60, 660, 720},
      {"600 ms apart, the whole first click taken up after a stall that dropped its ticks", {{0, 500, true}}, 100,
       160, 760, 820},
  };
  for (const busy_hand& h : apart) rows.push_back({h, true});
  for (const auto& [h, own] : rows) {
    SCOPED_TRACE(h.name);
    click_catcher first, second;
    bool first_gone = false;
    int second_clicks = 0;
    testsupport::rest_hand();
    play_busy(h, 200, 200, [&] {
      take_pointer_events();
      if (!first_gone)
        first_gone = first.take(0, 190, 190, 210, 210);
      else if (second.take(0, 190, 190, 210, 210))
        second_clicks++;
    });
    EXPECT_TRUE(first_gone);
    EXPECT_EQ(second_clicks, own ? 1 : 0);
  }
}

// A tap on New Map's "+" and a hold right after it both count: the counter
// acts while held and takes no clicks, so neither press is the second of a
// double-click.
TEST_F(DoubleClick, AHeldPlusRightAfterATapStillCounts) {
  const screen_fn editor = mapedit;
  at(editor, 630, 5, 0);
  click_on(editor, 280, 465);  // "New Map"
  ASSERT_EQ(mapedit_vars().status, MAPEDIT_NEW);
  testsupport::rest_hand();
  at(editor, 290, 167, 1);
  still(editor, 0);
  EXPECT_FLOAT_EQ(length, 20.25f) << "one tick held";
  for (int k = 0; k < 8; k++) still(editor, 1);
  still(editor, 0);
  EXPECT_FLOAT_EQ(length, 22.25f) << "eight ticks more";
}

}  // namespace
