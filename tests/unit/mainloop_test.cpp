// The main loop's rules, run pass by pass without a window or a timer: the
// test gives the ticks the timer would have counted and watches what each
// pass runs and presents.  The screen fall-backs run with an opener that
// fails the sizes a case names.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/globals.h"
#include "presentation/draw.h"
#include "presentation/settings.h"
#include "program/modes.h"
#include "support/testdir.h"

namespace {
int calls = 0;
int resets_left = 0;  // calls that still reset the counter, as work holding the loop up does
int counted_mode() {
  calls++;
  if (resets_left > 0) {
    resets_left--;
    counter = 0;
  }
  return LOOP_MENU;
}
const mode_function counted_modes[LOOP_MODES] = {counted_mode};

std::vector<std::vector<drawthing>> shown;  // the queue at each present
int ticks_while_shown = 0;                  // timer ticks that come in while a frame is shown
void present() {
  shown.push_back(drawqueue);
  counter += ticks_while_shown;
}

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    testsupport::enter_empty_dir();
    release_keys();
    counter = 0;
    calls = resets_left = ticks_while_shown = 0;
    shown.clear();
    global.sound = false;
    global.mode = LOOP_MENU;
    drawqueue.clear();
  }
  void TearDown() override {
    release_keys();
    counter = 0;
    global.mode = LOOP_MENU;
    drawqueue.clear();
  }
  static void release_keys() {
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
  }
  // One pass of the loop after `ticks` more timer ticks.
  void pass(const mode_function* modes, int ticks) {
    counter += ticks;
    run_loop_pass(modes, frame_due, present);
  }
  bool frame_due = true;
};

bool black_frame(const std::vector<drawthing>& q) {
  return q.size() == 1 && q[0].type == DQ_CLEAR_TO_COLOR && q[0].color == makecol(0, 0, 0);
}
}  // namespace

TEST_F(MainLoop, ModesSevenAndEightShowBlackFramesUntilLeftCtrlB) {
  for (int mode : {7, (int)LOOP_TRANSITION}) {
    global.mode = mode;
    shown.clear();
    for (int p = 0; p < 3; p++) pass(loop_modes, 2);
    EXPECT_EQ(global.mode, mode) << "the mode must keep itself";
    ASSERT_EQ(shown.size(), 3u) << "mode " << mode << ": one frame a pass";
    for (const auto& frame : shown) EXPECT_TRUE(black_frame(frame)) << "mode " << mode;
    key[KEY_LCONTROL] = key[KEY_B] = 1;
    pass(loop_modes, 1);
    EXPECT_EQ(global.mode, LOOP_QUIT) << "mode " << mode;
    release_keys();
  }
}

TEST_F(MainLoop, OnlyLeftCtrlWithBQuitsAndThatTickCallsNoMode) {
  struct row {
    int keys[2];
    bool quits;
  };
  for (const row& r : {row{{KEY_LCONTROL, KEY_B}, true}, row{{KEY_RCONTROL, KEY_B}, false},
                       row{{KEY_B, KEY_B}, false}, row{{KEY_LCONTROL, KEY_LCONTROL}, false}}) {
    global.mode = LOOP_MENU;
    calls = 0;
    key[r.keys[0]] = key[r.keys[1]] = 1;
    pass(counted_modes, 3);
    EXPECT_EQ(global.mode == LOOP_QUIT, r.quits) << "keys " << r.keys[0] << ", " << r.keys[1];
    // Quitting, none of the pending ticks runs the mode; otherwise all three do.
    EXPECT_EQ(calls, r.quits ? 0 : 3);
    EXPECT_EQ(counter.load(), 0);
    release_keys();
  }
}

TEST_F(MainLoop, AResetInsideAModeAbsorbsTheNextTick) {
  resets_left = 1;
  pass(counted_modes, 5);
  EXPECT_EQ(calls, 1) << "the reset drops the ticks still pending";
  EXPECT_EQ(counter.load(), -1) << "the decrement follows the mode's reset";
  ASSERT_EQ(shown.size(), 1u);
  pass(counted_modes, 1);
  EXPECT_EQ(calls, 1) << "the next timer tick is absorbed";
  EXPECT_EQ(shown.size(), 1u) << "no tick ran, so no frame is due";
  pass(counted_modes, 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(MainLoop, F12DropsTheTicksThatCameInWhileTheLoopWasHeld) {
  for (bool f12 : {false, true}) {
    calls = 0;
    counter = 0;
    key[KEY_F12] = f12;
    ticks_while_shown = 4;
    pass(counted_modes, 1);
    ticks_while_shown = 0;
    EXPECT_EQ(calls, 1);
    pass(counted_modes, 0);
    // Without F12 the loop catches the four ticks up; with it they are gone.
    EXPECT_EQ(calls, f12 ? 1 : 5) << (f12 ? "F12 held" : "F12 up");
    release_keys();
  }
}

namespace {
struct size_try {
  int w, h;
  bool fullscreen;
  bool operator==(const size_try& o) const { return w == o.w && h == o.h && fullscreen == o.fullscreen; }
};
std::vector<size_try> tries;
std::vector<size_try> failing;
bool fake_open(int w, int h, bool fullscreen) {
  tries.push_back({w, h, fullscreen});
  for (const size_try& f : failing)
    if (f == size_try{w, h, fullscreen}) return false;
  return true;
}
}  // namespace

TEST_F(MainLoop, TheScreenFallsBackThroughTheWindowSizes) {
  const size_try fs{640, 480, true}, s640{640, 480, false}, s800{800, 600, false}, s1024{1024, 768, false},
      s1280{1280, 960, false};
  struct row {
    const char* name;
    int fullscreen, windowedres;
    std::vector<size_try> failing, tries;
    bool opened;
    int fullscreen_after, windowedres_after;
  };
  const std::vector<row> rows = {
      {"the size asked for opens", 0, 1, {}, {s800}, true, 0, 1},
      {"1280 x 960 fails, then 640 and 800", 0, 3, {s1280, s640, s800}, {s1280, s640, s800, s1024}, true, 0, 2},
      {"every size fails", 0, 1, {s640, s800, s1024, s1280}, {s800, s1024, s1280, s640}, false, 0, 1},
      // An unknown size is 640 x 480, and moving on from it wraps to 0: 640 x 480 again.
      {"an unknown size", 0, 7, {s640}, {s640, s640, s800}, true, 0, 1},
      {"full screen fails without using a try", 1, 2, {fs, s1024, s1280, s640}, {fs, s1024, s1280, s640, s800},
       true, 0, 1},
      {"full screen opens", 1, 3, {}, {fs}, true, 1, 3},
  };
  for (const row& r : rows) {
    global.fullscreen = r.fullscreen;
    global.windowedres = r.windowedres;
    global.screenwidth = global.screenheight = 0;
    failing = r.failing;
    tries.clear();
    EXPECT_EQ(open_screen(fake_open), r.opened) << r.name;
    EXPECT_TRUE(tries == r.tries) << r.name << ": " << tries.size() << " tries";
    EXPECT_EQ(global.fullscreen, r.fullscreen_after) << r.name;
    EXPECT_EQ(global.windowedres, r.windowedres_after) << r.name;
    if (r.opened) {
      EXPECT_EQ(global.screenwidth, r.tries.back().w) << r.name;
      EXPECT_EQ(global.screenheight, r.tries.back().h) << r.name;
    }
  }
  global.fullscreen = 0;
  global.windowedres = 0;
}
