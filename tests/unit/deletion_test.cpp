// Deleting a player's file asks first: a save slot's "Delete" on the
// load-game screen and a right click on a name of the map editor's list each
// open a box that names what goes, and only Enter or the box's own "Delete"
// removes it.  Every other answer leaves the files byte for byte.
#include <allegro.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/gamefiles.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/savegame.h"
#include "editors/mapedit.h"
#include "frontend/loadgame.h"
#include "frontend/mainmenu.h"
#include "frontend/maplist.h"
#include "frontend/mapunit.h"
#include "layout_support.h"
#include "presentation/commit.h"
#include "presentation/confirm.h"
#include "presentation/mouse.h"
#include "support/hand.h"
#include "world_support.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;
namespace fs = std::filesystem;

using screen_fn = std::function<int()>;

// One tick with the pointer at (x, y) and buttons b.
int at(const screen_fn& screen, int x, int y, int b) { return testsupport::tick_at(screen, x, y, b); }

// A press in one tick and its release in the next, of button bit b.
int click(const screen_fn& screen, int x, int y, int b = 1) {
  at(screen, x, y, b);
  return at(screen, x, y, 0);
}

int queued(const std::string& text) {
  int n = 0;
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE) && d.text == text) n++;
  return n;
}

// The middle of the last button queued with this caption: the box is drawn
// over the screen, so its "Delete" comes after every other.
bool last_caption(const std::string& text, int& x, int& y) {
  const drawthing* found = nullptr;
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE) && d.text == text) found = &d;
  if (!found) return false;
  // Button captions are queued at the box's centre less half their width.
  x = (int)found->x + 2;
  y = (int)found->y + 5;
  return true;
}

// What a deletion may take, with the files it must leave byte for byte.
struct target {
  const char* name;
  std::function<void()> make;
  std::function<int()> screen;
  std::function<void()> open;  // the first press on the screen, then the box opens
  std::string question;        // the box's first line
  std::vector<std::string> files;
  std::function<bool()> shows_it_gone;
};

// One answer to the box: what it does, and whether it deletes.
struct answer {
  const char* name;
  std::function<void(const screen_fn&)> give;
  bool deletes;
};

class Deletion : public worldtest::World {
 protected:
  ol::Bitmap unitpics[72];
  void SetUp() override {
    World::SetUp();
    for (int i = 0; i < 72; i++) mapunits[i] = &unitpics[i];
    clear_all_units();
    mload_vars() = _mload_vars();
    global.maporder = 0;
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
    fs::create_directories("saves");
    fs::create_directories("maps");
  }
  void TearDown() override {
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
    // The load-game screen keeps its state between tests: "Back" re-arms it,
    // clicked on its own, not as the second click of the test's last one.
    idle_gameload();
    testsupport::rest_hand();
    click(do_gameload, 60, 465);
    minimap.destroy();
    World::TearDown();
  }
  static void idle_gameload() { at(do_gameload, 630, 5, 0); }
};

std::vector<std::string> contents(const std::vector<std::string>& files) {
  std::vector<std::string> c;
  for (const std::string& f : files) c.push_back(fs::exists(f) ? read_file(f) : "<none>");
  return c;
}

target save_slot() {
  target t;
  t.name = "save slot 3";
  t.make = [] {
    // A game of two sides on a small field, as the save dialog writes it.
    worldmap.length = 4;
    worldmap.height = 3;
    for (int p = 0; p < 2; p++) {
      player[p].playing = player[p].everplaying = 1;
      player[p].team = p;
    }
    pturn = 0;
    player[0].cash = 4321;
    ASSERT_TRUE(write_savegame(savegame_path(2), "Quagmire"));
    write_file("saves/game2.sav.p3.bmp", "picture");
  };
  t.screen = do_gameload;
  // "Delete" of the third slot, at (375, 152), 80 x 16.
  t.open = [] {
    at(do_gameload, 630, 5, 0);
    click(do_gameload, 415, 160);
  };
  t.question = "Delete the saved game \"Quagmire\" in slot 3?";
  t.files = {"saves/game2.sav", "saves/game2.sav.characters", "saves/game2.sav.p3.bmp"};
  t.shows_it_gone = [] {
    at(do_gameload, 630, 5, 0);
    return queued("Empty") == 9;
  };
  return t;
}

target map_name() {
  target t;
  t.name = "map in the editor's list";
  t.make = [] {
    // A visit of its own: the pause after a deletion is another test's.
    mload_vars() = _mload_vars();
    write_file("maps/Duel.map", testsupport::fixture_map("duel.map"));
    write_file("maps/Duel.ai", "a profile of the player's own\n");
  };
  t.screen = mload;
  // A right click on the first name of the list.
  t.open = [] {
    mload();
    at(mload, 250, 22, 0);
    click(mload, 250, 22, 2);
  };
  t.question = "Delete the map \"Duel\" and its profile?";
  t.files = {"maps/Duel.map", "maps/Duel.ai"};
  t.shows_it_gone = [] {
    at(mload, 630, 5, 0);
    return queued("No maps found") == 1 && mload_vars().mapnum == 0;
  };
  return t;
}

TEST_F(Deletion, OnlyADeliberateAnswerDeletesAndEveryOtherKeepsTheFilesByteForByte) {
  const answer answers[] = {
      {"Esc", [](const screen_fn& s) { key[KEY_ESC] = 1; at(s, 630, 5, 0); key[KEY_ESC] = 0; at(s, 630, 5, 0); },
       false},
      {"a right click on the box's Delete",
       [](const screen_fn& s) {
         int x = 0, y = 0;
         at(s, 630, 5, 0);
         ASSERT_TRUE(last_caption("Delete", x, y));
         click(s, x, y, 2);
       },
       false},
      {"a click elsewhere", [](const screen_fn& s) { click(s, 60, 465); }, false},
      {"Keep",
       [](const screen_fn& s) {
         int x = 0, y = 0;
         at(s, 630, 5, 0);
         ASSERT_TRUE(last_caption("Keep", x, y));
         click(s, x, y);
       },
       false},
      {"the box's Delete",
       [](const screen_fn& s) {
         int x = 0, y = 0;
         at(s, 630, 5, 0);
         ASSERT_TRUE(last_caption("Delete", x, y));
         click(s, x, y);
       },
       true},
      {"Enter", [](const screen_fn& s) { key[KEY_ENTER] = 1; at(s, 630, 5, 0); key[KEY_ENTER] = 0; }, true},
  };
  for (const target& t : {save_slot(), map_name()}) {
    for (const answer& a : answers) {
      SCOPED_TRACE(std::string(t.name) + ", " + a.name);
      for (const std::string& f : t.files) fs::remove(f);
      t.make();
      const std::vector<std::string> before = contents(t.files);
      // Enter held from before the box opened is no answer.
      key[KEY_ENTER] = 1;
      t.open();
      at(t.screen, 630, 5, 0);
      EXPECT_EQ(queued(t.question), 1) << "the box names what goes";
      EXPECT_EQ(queued("Keep"), 1);
      EXPECT_EQ(contents(t.files), before) << "the first press alone deletes nothing";
      key[KEY_ENTER] = 0;
      at(t.screen, 630, 5, 0);
      a.give(t.screen);
      at(t.screen, 630, 5, 0);
      EXPECT_EQ(queued("Keep"), 0) << "the answer closes the box";
      if (a.deletes) {
        for (const std::string& f : t.files) EXPECT_FALSE(fs::exists(f)) << f;
        EXPECT_TRUE(t.shows_it_gone());
      } else {
        EXPECT_EQ(contents(t.files), before);
      }
      // "Back", at the same place on both screens, so the next row opens
      // the screen afresh.
      testsupport::rest_hand();
      click(t.screen, 60, 465);
    }
  }
}

// The main menu's "Load Game" link lies under the third slot's "Delete": a
// double-click on the link opens the screen, and its second click lands on
// nothing.  A click on "Delete" made on its own then asks.
TEST_F(Deletion, ADoubleClickOnLoadGameKeepsTheThirdSave) {
  // The link is as wide as its caption in the game's font.
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  save_slot().make();
  const std::vector<std::string> files = save_slot().files, before = contents(files);
  menu_rearm();
  auto front = [] { return menu(); };
  for (int i = 0; i < 3; i++) at(front, 630, 5, 0);
  ASSERT_EQ(menu_state(), MENU_MAIN);
  // Both clicks at the link's spot, the second in the ticks right after.
  click(front, 400, 162);
  ASSERT_EQ(menu_state(), MENU_LOADGAME);
  click(front, 400, 162);
  for (int i = 0; i < 5; i++) at(front, 400, 162, 0);
  at(front, 630, 5, 0);
  EXPECT_EQ(contents(files), before);
  EXPECT_EQ(queued("Delete the saved game \"Quagmire\" in slot 3?"), 0) << "the second click asked";
  EXPECT_EQ(queued("Quagmire"), 1);
  // The same spot clicked once, after a rest, asks; a click elsewhere keeps it.
  testsupport::rest_hand();
  click(front, 400, 162);
  at(front, 630, 5, 0);
  EXPECT_EQ(queued("Delete the saved game \"Quagmire\" in slot 3?"), 1);
  testsupport::rest_hand();
  click(front, 100, 300);
  at(front, 630, 5, 0);
  EXPECT_EQ(contents(files), before);
  // And the save loads.
  global.loadedgame = 0;
  testsupport::rest_hand();
  click(front, 280, 90 + 35 * 2);
  EXPECT_EQ(global.loadedgame, 1);
  EXPECT_EQ(at(front, 630, 5, 0), LOOP_PLAY);
  menu_rearm();
}

// After a map is deleted the list comes back from its top, and for 50 ticks
// a right click asks nothing, as before.
TEST_F(Deletion, AfterAMapIsDeletedTheListPausesFiftyTicks) {
  write_file("maps/A.map", testsupport::fixture_map("duel.map"));
  write_file("maps/B.map", testsupport::fixture_map("duel.map"));
  mload();
  click(mload, 250, 22, 2);
  key[KEY_ENTER] = 1;
  at(mload, 630, 5, 0);
  key[KEY_ENTER] = 0;
  ASSERT_FALSE(fs::exists("maps/A.map"));
  for (int i = 0; i < 10; i++) at(mload, 630, 5, 0);
  click(mload, 250, 22, 2);
  at(mload, 630, 5, 0);
  EXPECT_EQ(queued("Keep"), 0) << "no box within the pause";
  for (int i = 0; i < 50; i++) at(mload, 630, 5, 0);
  click(mload, 250, 22, 2);
  at(mload, 630, 5, 0);
  EXPECT_EQ(queued("Delete the map \"B\" and its profile?"), 1);
}

// A name from the disk may be far wider than the box: every letter of it
// shows inside the box, the long word broken between its characters, and
// the buttons stay clear of the lines.
TEST_F(Deletion, ALongNameShowsWholeInsideTheBox) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  const std::string name(70, 'W');
  _confirmbox box;
  box.ask({"Delete the map \"" + name + "\" and its profile?", "It cannot be brought back."}, 480, 190);
  feed_pointer(630, 5, 0);
  take_pointer_events();
  drawqueue.clear();
  ASSERT_EQ(box.check(), CONFIRM_WAITING);
  layouttest::expect_whole("the delete box", 5);
  std::string joined;
  for (const layouttest::inked& t : layouttest::queued_texts()) {
    EXPECT_TRUE(t.ink.inside({box.x1, box.y1, box.x2, box.y2})) << t.text;
    if (!t.caption) joined += t.text;
  }
  EXPECT_NE(joined.find(name), std::string::npos) << joined;
}

namespace {
// The lines of the queued texts, joined with blanks, as the player reads them.
std::string queued_words() {
  std::string all;
  for (const layouttest::inked& t : layouttest::queued_texts()) all += t.text + " ";
  return all;
}
}  // namespace

// A deletion the system refuses is said on the screen where it was asked
// for, whole and in the game's font, and what the slot or the list shows
// afterwards is what stays on the disk.
TEST_F(Deletion, ADeletionThatCannotBeMadeIsSaidOnTheScreen) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  struct row {
    target t;
    int (*fault)(commit_step, const std::string&);
    std::string said;
    bool gone_later;  // the files go at the next start, as the player is told
  };
  // The folder of the saves will not sync and nothing in it will go: the
  // record stands, so the deletion is carried out at the next start.
  const auto nothing_goes = [](commit_step step, const std::string& path) {
    return step == CS_REMOVE || (step == CS_FSYNC && path == "saves") ? EIO : 0;
  };
  // The map's files will not go, but its record does: nothing changes.
  const auto files_stay = [](commit_step step, const std::string& path) {
    const bool record = path.size() > 7 && path.compare(path.size() - 7, 7, ".commit") == 0;
    return step == CS_REMOVE && !record ? EACCES : 0;
  };
  const row rows[] = {
      {save_slot(), nothing_goes, "The save in slot 3 goes when the game next starts: the system would not let it go now.", true},
      {map_name(), files_stay,
       "The map \"Duel\" could not be deleted: maps/Duel.map could not be removed (Permission denied).", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.t.name);
    r.t.make();
    const std::vector<std::string> before = contents(r.t.files);
    r.t.open();
    at(r.t.screen, 630, 5, 0);
    commit_fault = r.fault;
    key[KEY_ENTER] = 1;
    at(r.t.screen, 630, 5, 0);
    key[KEY_ENTER] = 0;
    commit_fault = r.fault;
    at(r.t.screen, 630, 5, 0);
    EXPECT_NE(queued_words().find(r.said), std::string::npos) << queued_words();
    layouttest::expect_whole(r.t.name, 3);
    commit_fault = nullptr;
    EXPECT_EQ(contents(r.t.files), before) << "nothing went while the system refused";
    if (r.gone_later) {
      recover_game_files();
      for (const std::string& f : r.t.files) EXPECT_FALSE(fs::exists(f)) << f;
    }
    click(r.t.screen, 60, 465);
  }
}
}  // namespace
