// Every unit test runs in one process with the others, in any order and any
// subset: what a test leaves open carries into the next one.  After each
// test this names what it left behind as that test's own failure (so a leak
// is found where it happens, whatever runs after it), then clears it, so
// that one leak does not fail every test after it as well.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ingamemenu.h"
#include "core/player.h"
#include "frontend/mainmenu.h"
#include "frontend/mapunit.h"
#include "presentation/commit.h"
#include "presentation/confirm.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "support/hand.h"

namespace {

// The range the pointer is held in, told by where a fed hand can reach: the
// fed input is what every screen under test reads.
struct range {
  int x1, y1, x2, y2;
};
range pointer_range() {
  feed_pointer(0, 0, 0);
  const int x1 = pointer_x(), y1 = pointer_y();
  feed_pointer(639, 479, 0);
  return {x1, y1, pointer_x(), pointer_y()};
}

std::vector<std::string> leftovers() {
  std::vector<std::string> left;
  // Buttons a test holds down are a press the next test's first screen may take.
  take_pointer_events();
  if (pointer_buttons()) left.push_back("a button held down (" + std::to_string(pointer_buttons()) + ")");
  const range r = pointer_range();
  if (r.x1 != 0 || r.y1 != 0 || r.x2 != 639 || r.y2 != 479)
    left.push_back("the pointer held inside (" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ")-(" +
                   std::to_string(r.x2) + ", " + std::to_string(r.y2) + "), as by a menu or box left open");
  if (quit_asked()) left.push_back("the question whether to quit the game open");
  // The next test's main menu would ask before its Quit.
  if (map_edits_unsaved()) left.push_back("the map editor left holding changes not saved");
  // The main menu shows them in a box in place of its links.
  const std::vector<std::string> notices = take_recovery_notices();
  if (!notices.empty()) left.push_back("a notice of the saved files for the main menu: \"" + notices[0] + "\"");
  return left;
}

// What the program has before any screen ran: no menu open, the pointer
// free and not fed, no press or key pending, the hand rested past a
// double-click, no side playing or led by an officer (a fixture's officers
// are gone with it), no map preview kept by its file's name (the next test's
// file of that name is another), no edited map for the main menu to ask
// about, and the settings and flags as they start.
void clear() {
  close_ingame_menus();
  free_pointer();
  stop_feeding_pointer();
  testsupport::rest_hand();
  drop_pointer_events();
  for (_player& p : player) {
    p.reset();
    for (_unit& u : p.units) u = _unit();
  }
  for (_character*& c : currentcharacter) c = nullptr;
  forget_minimap_preview();
  map_edits_unsaved() = false;
  global = _globals{};
  for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
  settle_spent_keys();
  mouse_type = 0;
}

class leftover_check : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const std::string& what : leftovers()) ADD_FAILURE() << "The test left " << what;
    clear();
  }
};

// Listeners end in the reverse of their order, so this one's failures come
// before the result is printed.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new leftover_check);
  return true;
}();

}  // namespace
