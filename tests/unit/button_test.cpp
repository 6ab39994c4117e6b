// The push button and the mouse helpers, driven by pointer input fed through
// the mouse module, one call per tick as the screens make them.
#include <allegro.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "support/disk_audio.h"
#include "support/hand.h"
#include "support/testdir.h"

namespace {
// What the hand does between ticks, and what clicked() must say at a tick.
// Input steps: "m x y" moves, "p" / "r" press and release the left button,
// "P" / "R" the right one, where the pointer is.  "t0" / "t1" end a tick:
// the main loop takes up what happened, and clicked() must say false / true.
// "x" is another widget asking for its clicks in the middle of a tick, after
// this button was asked.
struct click_case {
  const char* name;
  const char* steps;
};

// Plays the steps against the button; returns the first tick that said the
// wrong thing, or "" when all were right.
std::string play(_button& b, const char* steps, const std::vector<_button*>& others = {}) {
  std::istringstream in(steps);
  std::string op;
  int x = 0, y = 0, held = 0, tick = 0;
  feed_pointer(x, y, 0);
  while (in >> op) {
    if (op == "m") {
      in >> x >> y;
      feed_pointer(x, y);
    } else if (op == "p" || op == "r" || op == "P" || op == "R") {
      const int bit = (op == "p" || op == "r") ? 1 : 2;
      held = (op == "p" || op == "P") ? (held | bit) : (held & ~bit);
      feed_buttons(held);
    } else if (op == "x") {
      mouse_rclicked();
    } else if (op == "t0" || op == "t1") {
      take_pointer_events();
      const bool got = b.clicked();
      for (_button* o : others) o->clicked();
      if (got != (op == "t1")) return "tick " + std::to_string(tick) + " said " + (got ? "click" : "no click");
      tick++;
    }
  }
  return "";
}

class PushButton : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    feed_pointer(0, 0, 0);
    drawqueue.clear();
  }
  void TearDown() override {
    feed_buttons(0);
    drop_pointer_events();
    drawqueue.clear();
  }
};
}  // namespace

TEST_F(PushButton, ClickTable) {
  // A 100 x 20 button at (10, 455): inside is (10..110, 455..475).
  const std::vector<click_case> cases = {
      {"press and release inside", "m 50 465 t0 p t0 t0 r t1 t0"},
      {"press on the far corner edge", "m 110 475 p t0 r t1"},
      {"one pixel past the edge", "m 111 475 p t0 r t0 m 10 476 p t0 r t0"},
      {"drag out and release outside", "m 50 465 p t0 m 300 300 t0 r t0"},
      // A press released elsewhere is over: passing over the button later fires nothing.
      {"released outside, back over it later", "m 50 465 p t0 m 300 300 r t0 t0 m 60 470 t0 t0"},
      {"released outside, back over it within the tick", "m 50 465 p t0 m 300 300 r m 60 470 t0 t0"},
      {"dragged off and back while held, released inside", "m 50 465 p t0 m 300 300 t0 m 60 470 t0 r t1"},
      {"pressed outside, dragged in, released inside", "m 300 300 p t0 m 50 465 t0 r t0"},
      {"right button does not press", "m 50 465 P t0 R t0"},
      {"pointer over it without a press", "m 50 465 t0 m 51 466 t0"},
      // Clicks quicker than a tick.
      {"press and release inside one slow tick", "m 50 465 t0 p r t1 t0"},
      {"release and move away in one tick", "m 50 465 p t0 r m 300 300 t1 t0"},
      {"whole click and move away in one tick", "m 50 465 t0 p r m 300 300 t1"},
      {"pressed, dragged off and released in one tick", "m 50 465 t0 p m 300 300 r t0 m 50 465 t0"},
      {"pressed off, dragged on and released in one tick", "m 300 300 t0 p m 50 465 r t0"},
      {"two clicks in one slow tick count twice", "m 50 465 t0 p r p r t1 t1 t0"},
      {"a press that came while the tick was under way", "m 50 465 t0 p x t0 r t1"},
      {"a whole click that came while the tick was under way", "m 50 465 t0 p r x t1 t0"},
      {"click released outside, then one inside, in one tick", "m 50 465 t0 p m 300 300 r m 50 465 p r t1 t0"},
  };
  for (const click_case& c : cases) {
    _button b;
    b.init(10, 455, 100, 20, "Back", 0);
    EXPECT_EQ(play(b, c.steps), "") << c.name;
    feed_buttons(0);
    drop_pointer_events();
  }
}

TEST_F(PushButton, AClickIsUsedByOneButtonAndNotByTheScreenItOpens) {
  // Two buttons over the same spot, as a screen's button and the button of
  // the screen it opens in the same place.
  _button first, second;
  first.init(10, 10, 100, 20, "Skirmish", 0);
  second.init(10, 10, 100, 20, "Next", 0);
  EXPECT_EQ(play(first, "m 50 15 t0 p r t1 t0", {&second}), "");
  EXPECT_FALSE(second.clicked()) << "the click was the first button's";

  // The second screen comes up while the button is held; the release over
  // its button is not a click of it, and the first button is gone.
  first.init(10, 10, 100, 20, "Skirmish", 0);
  second.init(10, 10, 100, 20, "Next", 0);
  feed_pointer(50, 15, 1);
  take_pointer_events();
  EXPECT_FALSE(first.clicked());
  for (int k = 0; k < 3; k++) {
    take_pointer_events();
    EXPECT_FALSE(second.clicked());
  }
  feed_buttons(0);
  take_pointer_events();
  EXPECT_FALSE(second.clicked());
  take_pointer_events();
  EXPECT_FALSE(mouse_clicked()) << "nor is it a click anywhere";

  // Nor does a whole-screen detector asked after a button take its click.
  first.init(10, 10, 100, 20, "Skirmish", 0);
  testsupport::rest_hand();
  feed_pointer(50, 15, 1);
  feed_buttons(0);
  take_pointer_events();
  EXPECT_TRUE(first.clicked());
  EXPECT_FALSE(mouse_clicked());
}

TEST_F(PushButton, InertUntilInitAndWhenInactive) {
  _button fresh;
  EXPECT_FALSE(fresh.active);
  EXPECT_EQ(fresh.get_text(), "");
  EXPECT_EQ(fresh.bitmap, nullptr);
  _button off;
  off.init(0, 0, 50, 50, "Off", 0);
  off.active = false;
  for (_button* b : {&fresh, &off}) {
    feed_pointer(0, 0, 1);
    EXPECT_FALSE(b->clicked());
    feed_buttons(0);
    EXPECT_FALSE(b->clicked());
  }
}

TEST_F(PushButton, ReinitDisarmsAndTextLinkTakesItsCaptionWidth) {
  _button b;
  b.init(10, 10, 100, 20, "One", 0);
  feed_pointer(20, 20, 1);
  b.clicked();
  b.init(10, 10, 100, 20, "Two", 0);
  feed_buttons(0);
  EXPECT_FALSE(b.clicked()) << "a new caption must not inherit the old press";
  EXPECT_EQ(b.get_text(), "Two");
  EXPECT_FLOAT_EQ(b.alpha, 1.0f);

  _button link;
  link.init(100, 200, 999, 30, "Skirmish", 1);
  EXPECT_EQ(link.textwidth, big.Width("Skirmish"));
  EXPECT_EQ(link.w, link.textwidth + 5);
  EXPECT_FLOAT_EQ(link.alpha, 0.5f);
}

TEST_F(PushButton, BoxedButtonBrightensUnderThePointerAndItsCaptionSinksWhileHeld) {
  _button b;
  b.init(100, 50, 60, 20, "OK", 0);
  struct row {
    int x, y, held;
    float box_alpha;
    int text_dx, text_dy;
  };
  const int tx = 100 + 30 - b.textwidth / 2, ty = 50 + 10 - 5;
  for (const row& r : {row{0, 0, 0, 0.4f, 0, 0}, row{0, 0, 1, 0.4f, 0, 0}, row{120, 60, 0, 0.7f, 0, 0},
                       row{120, 60, 1, 0.7f, 1, 1}}) {
    feed_pointer(r.x, r.y, r.held);
    drawqueue.clear();
    b.draw();
    ASSERT_EQ(drawqueue.size(), 2u);
    EXPECT_EQ(drawqueue[0].type, DQ_RECTROUNDED);
    EXPECT_EQ(drawqueue[0].x, 100);
    EXPECT_EQ(drawqueue[0].y, 50);
    EXPECT_EQ(drawqueue[0].color, makecol(255, 255, 255));
    EXPECT_FLOAT_EQ(drawqueue[0].alpha, r.box_alpha);
    EXPECT_EQ(drawqueue[1].color, makecol(0, 0, 0));
    EXPECT_EQ(drawqueue[1].type, DQ_TEXTOUT);
    EXPECT_EQ(drawqueue[1].text, "OK");
    EXPECT_EQ(drawqueue[1].x, tx + r.text_dx);
    EXPECT_EQ(drawqueue[1].y, ty + r.text_dy);
  }
}

TEST_F(PushButton, PictureButtonShowsOnlyItsPictureAndOtherStylesNothing) {
  ol::Bitmap pic(64, 64);
  _button b;
  b.init(5, 6, 40, 30, "Hidden", &pic, 0);
  b.draw();
  ASSERT_EQ(drawqueue.size(), 1u);
  EXPECT_EQ(drawqueue[0].type, DQ_BLIT_CLIPPED);
  EXPECT_EQ(drawqueue[0].bmp, &pic);
  EXPECT_EQ(drawqueue[0].x, 5);
  EXPECT_EQ(drawqueue[0].y, 6);
  EXPECT_EQ(drawqueue[0].sx, 0);
  EXPECT_EQ(drawqueue[0].sy, 0);

  // An invalid picture falls back to the box and caption.
  ol::Bitmap empty;
  b.init(5, 6, 40, 30, "Shown", &empty, 0);
  drawqueue.clear();
  b.draw();
  ASSERT_EQ(drawqueue.size(), 2u);
  EXPECT_EQ(drawqueue[1].text, "Shown");

  _button none;
  none.init(5, 6, 40, 30, "None", 2);
  drawqueue.clear();
  none.check();
  EXPECT_TRUE(drawqueue.empty());
}

TEST_F(PushButton, TextLinkFadesInTenTicksAndBack) {
  _button link;
  link.init(100, 100, 0, 20, "Options", 1);
  feed_pointer(102, 105);
  for (int i = 0; i < 10; i++) link.check();
  EXPECT_NEAR(link.alpha, 1.0f, 1e-4);
  for (int i = 0; i < 5; i++) link.check();
  EXPECT_NEAR(link.alpha, 1.0f, 0.051f) << "it must not grow past full";
  feed_pointer(0, pointer_y());
  for (int i = 0; i < 30; i++) link.check();
  EXPECT_NEAR(link.alpha, 0.5f, 0.051f);
  EXPECT_GE(link.alpha, 0.45f);
  ASSERT_FALSE(drawqueue.empty());
  EXPECT_EQ(drawqueue.back().type, DQ_TEXTOUT);
  EXPECT_EQ(drawqueue.back().text, "Options");
}

// The click is judged by the mixer itself: how many channels play it.
TEST_F(PushButton, ClickSoundPlaysOncePerPressOverTheButton) {
  ASSERT_TRUE(disk_audio::open());
  testsupport::enter_empty_dir();
  std::system("mkdir -p data/sfx");
  testsupport::write_file("data/sfx/05_click.wav", disk_audio::square_wav(5.0, 8000));
  load_sounds();
  set_sfx_volume(100);
  Mix_HaltChannel(-1);

  _button b;
  b.init(10, 10, 100, 20, "Go", 0);
  struct row {
    int x, held;
    int playing;  // channels playing the click after this tick's check
  };
  const std::vector<row> rows = {
      {50, 0, 0},  {50, 1, 1}, {50, 1, 1}, {60, 1, 1},  // held: one click only
      {300, 1, 1}, {50, 1, 2},                          // held over it again after leaving: it sounds anew
      {300, 0, 2}, {300, 1, 2},                         // pressed outside: nothing
      {50, 0, 2},  {50, 1, 3},                          // a new press over it
      {50, 0, 3},  {50, 1, 4},
  };
  for (size_t i = 0; i < rows.size(); i++) {
    feed_pointer(rows[i].x, 15, rows[i].held);
    b.check();
    EXPECT_EQ(Mix_Playing(-1), rows[i].playing) << "tick " << i;
  }
  // A click quicker than a tick counts as held over the tick that takes it
  // up: it sounds once, whether the screen checks the button before asking
  // for the click or after.
  for (bool check_first : {true, false}) {
    feed_pointer(50, 15, 0);
    drop_pointer_events();
    b.check();
    Mix_HaltChannel(-1);
    feed_buttons(1);
    feed_buttons(0);
    take_pointer_events();
    if (check_first) b.check();
    EXPECT_TRUE(b.clicked());
    if (!check_first) b.check();
    EXPECT_EQ(Mix_Playing(-1), 1) << (check_first ? "checked first" : "asked first");
    take_pointer_events();
    b.check();
    EXPECT_EQ(Mix_Playing(-1), 1) << "the next tick";
  }
  // An inert button never sounds.
  Mix_HaltChannel(-1);
  b.active = false;
  feed_buttons(0);
  b.check();
  feed_buttons(1);
  b.check();
  EXPECT_EQ(Mix_Playing(-1), 0);
  Mix_HaltChannel(-1);
}

TEST_F(PushButton, ReleaseDetectorsReportOnceEachForTheirOwnButton) {
  // Clear whatever earlier presses left in the program-wide flags.
  feed_buttons(0);
  mouse_clicked();
  mouse_rclicked();
  struct row {
    int held;
    bool left, right;
  };
  for (const row& r : {row{0, false, false}, row{1, false, false}, row{1, false, false}, row{0, true, false},
                       row{0, false, false}, row{2, false, false}, row{0, false, true}, row{3, false, false},
                       row{0, true, true}, row{0, false, false}}) {
    feed_buttons(r.held);
    EXPECT_EQ(mouse_clicked(), r.left) << "buttons " << r.held;
    EXPECT_EQ(mouse_rclicked(), r.right) << "buttons " << r.held;
  }
}

TEST_F(PushButton, PointerCyclesFourPicturesAndShowsTheAttackCursor) {
  mouse.destroy();
  for (int i = 0; i < 5; i++) mouse.bitmaps.push_back(new ol::Bitmap(16, 16));
  mouse.count = 5;
  feed_pointer(33, 44);
  mouse_type = 0;
  std::vector<const ol::Bitmap*> shown;
  for (int i = 0; i < 40; i++) {
    drawqueue.clear();
    draw_mouse();
    ASSERT_EQ(drawqueue.size(), 1u);
    EXPECT_EQ(drawqueue[0].x, 33);
    EXPECT_EQ(drawqueue[0].y, 44);
    EXPECT_FLOAT_EQ(drawqueue[0].alpha, 0.7f);
    shown.push_back(drawqueue[0].bmp);
  }
  // Each of pictures 0-3 shows for about five calls in turn, and picture 4 never.
  int changes = 0;
  for (size_t i = 1; i < shown.size(); i++) {
    if (shown[i] == shown[i - 1]) continue;
    changes++;
    const int from = (int)(std::find(mouse.bitmaps.begin(), mouse.bitmaps.end(), shown[i - 1]) - mouse.bitmaps.begin());
    const int to = (int)(std::find(mouse.bitmaps.begin(), mouse.bitmaps.end(), shown[i]) - mouse.bitmaps.begin());
    EXPECT_EQ(to, (from + 1) % 4) << "call " << i;
  }
  EXPECT_GE(changes, 7);
  EXPECT_LE(changes, 8);

  mouse_type = 1;
  drawqueue.clear();
  draw_mouse();
  ASSERT_EQ(drawqueue.size(), 1u);
  EXPECT_EQ(drawqueue[0].bmp, mouse.bmp(4));
  mouse_type = 2;
  drawqueue.clear();
  draw_mouse();
  EXPECT_TRUE(drawqueue.empty());
  mouse_type = 0;
  mouse.destroy();
}
