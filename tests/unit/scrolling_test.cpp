// View scrolling and glides at the map's edges and on maps smaller than the view.
#include <allegro.h>

#include "core/scrolling.h"
#include "presentation/mouse.h"
#include "world_support.h"

namespace {

class Scrolling : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    feed_pointer(320, 240, 0);
    for (int k : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN}) key[k] = 0;
    global.scrolldivider = 4;
    global.aiscrolldivider = 1;
  }
  void TearDown() override {
    for (int k : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN}) key[k] = 0;
    feed_pointer(0, 0);
    World::TearDown();
  }
  static void map_size(int w, int h) {
    worldmap.length = w;
    worldmap.height = h;
  }
  // The turn start's jump, which also takes the step from the settings.
  static void place(int sx, int sy) { check_scrolling(sx, sy); }
  static void expect_view(int sx, int sy, int ox, int oy) {
    EXPECT_EQ(worldmap.scrollx, sx);
    EXPECT_EQ(worldmap.scrolly, sy);
    EXPECT_EQ(worldmap.offsetx, ox);
    EXPECT_EQ(worldmap.offsety, oy);
  }
  // Glides until arrival and returns the number of ticks taken.
  static int glide(int x, int y) {
    for (int t = 1; t <= 400; t++) {
      EXPECT_GE(worldmap.scrollx, 0);
      EXPECT_GE(worldmap.scrolly, 0);
      if (scroll_to_location(x, y) == 1) return t;
    }
    return -1;
  }
};

}  // namespace

TEST_F(Scrolling, StepFollowsTheDivider) {
  map_size(40, 30);
  place(5, 5);
  key[KEY_LEFT] = 1;
  const int offsets[4] = {8, 16, 24, 0};
  for (int t = 0; t < 4; t++) {
    check_scrolling();
    EXPECT_EQ(worldmap.offsetx, offsets[t]);
  }
  expect_view(4, 5, 0, 0);
  key[KEY_LEFT] = 0;
  global.scrolldivider = 1;
  place(4, 5);
  key[KEY_DOWN] = 1;
  check_scrolling();
  expect_view(4, 6, 0, 0);
}

TEST_F(Scrolling, PointerInTheCornerScrollsTwoWaysUnlessTheButtonIsHeld) {
  map_size(40, 30);
  place(5, 5);
  feed_pointer(0, 0, 1);
  check_scrolling();
  expect_view(5, 5, 0, 0);
  feed_buttons(0);
  check_scrolling();
  expect_view(5, 5, 8, 8);
  feed_pointer(639, 479);
  check_scrolling();
  expect_view(5, 5, 0, 0);
}

TEST_F(Scrolling, RightAndBottomEdgesStopAtTheMapsLastColumnAndRow) {
  struct row {
    int w, h;
    int sx, sy;  // where holding right and down for long ends
  };
  const row table[] = {{20, 15, 0, 0}, {21, 16, 1, 1}, {30, 20, 10, 5}, {12, 10, 0, 0}, {1, 1, 0, 0}};
  for (const row& r : table) {
    map_size(r.w, r.h);
    place(0, 0);
    key[KEY_RIGHT] = key[KEY_DOWN] = 1;
    for (int t = 0; t < 200; t++) check_scrolling();
    expect_view(r.sx, r.sy, 0, 0);
    key[KEY_RIGHT] = key[KEY_DOWN] = 0;
    key[KEY_LEFT] = key[KEY_UP] = 1;
    for (int t = 0; t < 200; t++) check_scrolling();
    expect_view(0, 0, 0, 0);
    key[KEY_LEFT] = key[KEY_UP] = 0;
  }
}

TEST_F(Scrolling, AnUnevenStepCanLeaveAStripThatAGlideClears) {
  map_size(40, 30);
  global.scrolldivider = 3;  // 10 pixels
  place(1, 0);
  key[KEY_LEFT] = 1;
  for (int t = 0; t < 10; t++) check_scrolling();
  expect_view(0, 0, 8, 0);
  key[KEY_LEFT] = 0;
  EXPECT_EQ(glide(8, 6), 1);
  expect_view(0, 0, 0, 0);
}

TEST_F(Scrolling, GlideBringsTheTileToColumnEightRowSixWithinTheMap) {
  map_size(30, 20);
  place(0, 0);
  // One tile a tick: 10 columns and 5 rows away.
  EXPECT_EQ(glide(29, 19), 10);
  expect_view(10, 5, 0, 0);
  EXPECT_EQ(glide(12, 9), 6);
  expect_view(4, 3, 0, 0);
  global.aiscrolldivider = 4;
  // Back left by one column at 8 pixels a tick: four ticks.
  EXPECT_EQ(glide(11, 9), 4);
  expect_view(3, 3, 0, 0);
  EXPECT_EQ(glide(0, 0), 12);
  expect_view(0, 0, 0, 0);
}

TEST_F(Scrolling, OnAMapSmallerThanTheViewGlidesStayAtTheOrigin) {
  map_size(12, 10);
  place(0, 0);
  EXPECT_EQ(glide(11, 9), 1);
  expect_view(0, 0, 0, 0);
  map_size(25, 10);
  EXPECT_EQ(glide(24, 9), 5);
  expect_view(5, 0, 0, 0);
  EXPECT_EQ(glide(0, 0), 5);
}

TEST_F(Scrolling, HeadquartersGlideEndsInTheIdleState) {
  map_size(40, 30);
  place(0, 0);
  paint(25, 15, SET_BUILDINGS, 2);
  paint(30, 20, SET_BUILDINGS, 2);  // the first in row order wins
  var.state = PS_SCROLL_TO_HQ;
  int t = 0;
  while (var.state == PS_SCROLL_TO_HQ && t < 100) {
    scroll_to_hq(2);
    t++;
  }
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(t, 17);
  expect_view(17, 9, 0, 0);
  // A side without a headquarters goes to the last one found.
  place(0, 0);
  var.state = PS_SCROLL_TO_HQ;
  for (t = 0; var.state == PS_SCROLL_TO_HQ && t < 100; t++) scroll_to_hq(3);
  expect_view(17, 9, 0, 0);
}
