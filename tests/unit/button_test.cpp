// The push button and the mouse helpers, driven by pointer input fed through
// the mouse module, one call per tick as the screens make them.
#include <allegro.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "support/disk_audio.h"
#include "support/testdir.h"

namespace {
struct tick {
  int x, y;
  int held;
  bool clicked;  // what clicked() must say on this tick
};

struct click_case {
  const char* name;
  std::vector<tick> ticks;
};

class PushButton : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    feed_pointer(0, 0, 0);
    drawqueue.clear();
  }
  void TearDown() override {
    feed_buttons(0);
    drawqueue.clear();
  }
};
}  // namespace

TEST_F(PushButton, ClickTable) {
  // A 100 x 20 button at (10, 455): inside is (10..110, 455..475).
  const std::vector<click_case> cases = {
      {"press and release inside", {{50, 465, 0, false}, {50, 465, 1, false}, {50, 465, 1, false}, {50, 465, 0, true},
                                    {50, 465, 0, false}}},
      {"press on the far corner edge", {{110, 475, 1, false}, {110, 475, 0, true}}},
      {"one pixel past the edge", {{111, 475, 1, false}, {111, 475, 0, false}, {10, 476, 1, false}, {10, 476, 0, false}}},
      {"drag out and release outside", {{50, 465, 1, false}, {300, 300, 1, false}, {300, 300, 0, false}}},
      // The button stays armed: coming back with the button up is the click, without a new press.
      {"released outside, back over it later",
       {{50, 465, 1, false}, {300, 300, 0, false}, {300, 300, 0, false}, {60, 470, 0, true}, {60, 470, 0, false}}},
      {"dragged off and back while held, released inside",
       {{50, 465, 1, false}, {300, 300, 1, false}, {60, 470, 1, false}, {60, 470, 0, true}}},
      {"pressed outside, dragged in, released inside", {{300, 300, 1, false}, {50, 465, 1, false}, {50, 465, 0, true}}},
      {"right button does not press", {{50, 465, 2, false}, {50, 465, 0, false}}},
      {"pointer over it without a press", {{50, 465, 0, false}, {51, 466, 0, false}}},
  };
  for (const click_case& c : cases) {
    _button b;
    b.init(10, 455, 100, 20, "Back", 0);
    for (size_t i = 0; i < c.ticks.size(); i++) {
      feed_pointer(c.ticks[i].x, c.ticks[i].y, c.ticks[i].held);
      EXPECT_EQ(b.clicked(), c.ticks[i].clicked) << c.name << ", tick " << i;
    }
  }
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
