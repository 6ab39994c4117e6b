// The pointer as every screen reads it: logical pixels whatever the window
// size, with warps and ranges given in logical pixels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "presentation/mouse.h"
#include "support/testdir.h"

namespace {
struct window_size {
  int w, h;
};
// The window sizes the options offer; full screen is always 640 x 480.
const window_size sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}};

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    free_pointer();
    feed_pointer(0, 0, 0);
  }
  void TearDown() override {
    free_pointer();
    feed_pointer(0, 0, 0);
  }
};
}  // namespace

TEST_F(Pointer, EveryLogicalPixelSurvivesTheTripToTheWindowAndBack) {
  for (const window_size& s : sizes) {
    for (int axis = 0; axis < 2; axis++) {
      const int window = axis ? s.h : s.w, logical = axis ? 480 : 640;
      for (int v = 0; v < logical; v++) {
        const int first = window_from_logical(v, window, logical);
        const int last = window_last_of_logical(v, window, logical);
        ASSERT_EQ(logical_from_window(first, window, logical), v) << window << " pixels, logical " << v;
        ASSERT_EQ(logical_from_window(last, window, logical), v) << window << " pixels, logical " << v;
        ASSERT_LE(first, last);
        // The spans of neighbouring logical pixels meet without a gap.
        if (v > 0) ASSERT_EQ(window_last_of_logical(v - 1, window, logical) + 1, first);
      }
      // The window's edges are the logical screen's edges.
      EXPECT_EQ(window_from_logical(0, window, logical), 0);
      EXPECT_EQ(window_last_of_logical(logical - 1, window, logical), window - 1);
      EXPECT_EQ(logical_from_window(window - 1, window, logical), logical - 1);
    }
  }
}

TEST_F(Pointer, WindowPixelsScaleDownToTheLogicalScreen) {
  struct row {
    int pixel, window, logical, expected;
  };
  // Worked by hand: logical = window pixel x 640 / window width, rounded down.
  for (const row& r : {row{400, 800, 640, 320}, row{799, 800, 640, 639}, row{1, 800, 640, 0}, row{4, 800, 640, 3},
                       row{5, 800, 640, 4}, row{300, 600, 480, 240}, row{512, 1024, 640, 320},
                       row{1023, 1024, 640, 639}, row{959, 960, 480, 479}, row{3, 1280, 640, 1},
                       row{-5, 800, 640, 0}}) {
    EXPECT_EQ(logical_from_window(r.pixel, r.window, r.logical), r.expected)
        << r.pixel << " of " << r.window;
  }
  // Warps land on the first window pixel of the logical one.
  EXPECT_EQ(window_from_logical(320, 800, 640), 400);
  EXPECT_EQ(window_from_logical(3, 800, 640), 4);
  EXPECT_EQ(window_from_logical(639, 1024, 640), 1023);
  EXPECT_EQ(window_last_of_logical(1, 1280, 640), 3);
}

TEST_F(Pointer, FedPointerStaysInsideItsRange) {
  feed_pointer(100, 100, 1);
  EXPECT_EQ(pointer_x(), 100);
  EXPECT_EQ(pointer_y(), 100);
  EXPECT_EQ(pointer_buttons(), 1);

  // A range that leaves the pointer outside moves it in, to the nearest edge.
  limit_pointer(500, 0, 639, 61);
  EXPECT_EQ(pointer_x(), 500);
  EXPECT_EQ(pointer_y(), 61);
  EXPECT_EQ(pointer_buttons(), 1) << "a range moves the pointer, not the buttons";
  // Movements and warps end at its edges.
  feed_pointer(20, 300);
  EXPECT_EQ(pointer_x(), 500);
  EXPECT_EQ(pointer_y(), 61);
  place_pointer(700, 30);
  EXPECT_EQ(pointer_x(), 639);
  EXPECT_EQ(pointer_y(), 30);
  feed_buttons(0);
  EXPECT_EQ(pointer_x(), 639);
  EXPECT_EQ(pointer_buttons(), 0);

  // Corners given the wrong way round or past the screen still make a range on it.
  limit_pointer(401, 391, 239, 84);
  feed_pointer(0, 0);
  EXPECT_EQ(pointer_x(), 239);
  EXPECT_EQ(pointer_y(), 84);
  limit_pointer(500, 0, 640, 92);
  feed_pointer(639, 479);
  EXPECT_EQ(pointer_x(), 639);
  EXPECT_EQ(pointer_y(), 92);

  free_pointer();
  feed_pointer(0, 479);
  EXPECT_EQ(pointer_x(), 0);
  EXPECT_EQ(pointer_y(), 479);
  feed_pointer(-3, 900);
  EXPECT_EQ(pointer_x(), 0);
  EXPECT_EQ(pointer_y(), 479);
}

namespace {
// What the hand and the screens do, tick by tick, for one press of `button`
// at (50, 50): "p" / "r" press and release it there, "t" starts a tick,
// "h0" / "h1" ask the widget under the press for its click, which must say
// no / yes; "a" asks a widget of the same button elsewhere (another screen's),
// "o" a whole-screen widget of the other button, both of which must say no;
// "T" reads the button as a widget held down reads it, which must find it
// held as a tap, "n" finds it neither held nor tapped.
struct held_case {
  const char* name;
  int button;
  const char* steps;
};

std::string play_held(const held_case& c) {
  click_catcher here, away, other;
  std::istringstream in(c.steps);
  std::string op;
  int tick = 0;
  feed_pointer(50, 50, 0);
  while (in >> op) {
    const std::string at = "tick " + std::to_string(tick) + ", " + op;
    if (op == "p" || op == "r") {
      feed_buttons(op == "p" ? 1 << c.button : 0);
    } else if (op == "t") {
      take_pointer_events();
      tick++;
    } else if (op == "h0" || op == "h1") {
      if (here.take(c.button, 40, 40, 60, 60) != (op == "h1")) return at + ": wrong";
    } else if (op == "a") {
      if (away.take(c.button, 200, 200, 300, 300)) return at + ": took it";
    } else if (op == "o") {
      if (other.take(1 - c.button, 0, 0, 639, 479)) return at + ": took it";
    } else if (op == "T" || op == "n") {
      const bool tap = op == "T";
      if (((pointer_buttons() >> c.button) & 1) != tap) return at + ": pointer_buttons wrong";
      if (pointer_held(c.button) != tap) return at + ": pointer_held wrong";
      if (pointer_tapped(c.button) != tap) return at + ": pointer_tapped wrong";
    } else {
      return at + ": no such step";
    }
  }
  return "";
}
}  // namespace

TEST_F(Pointer, APressWaitsForAWidgetOfItsButtonAndIsNoOnesOnceAllTurnedItDown) {
  const held_case cases[] = {
      {"left, held over a tick that asks no widget", 0, "p t t h0 r t h1"},
      {"right, held over a tick that asks no widget", 1, "p t t h0 r t h1"},
      {"right, held over two such ticks and let go before any widget asks", 1, "p t t t r t h0"},
      {"a widget of the other button asked meanwhile", 0, "p t o t h0 r t h1"},
      {"turned down by another screen's widget", 0, "p t a t h0 r t h0 t h0"},
      {"turned down, let go before the widget under it shows", 0, "p t a r t h0"},
      {"turned down, then taken by a later widget of that tick", 0, "p t a h0 r t h1"},
      {"came while its tick was under way, after the widget under it", 0, "t h0 p a t h0 r t h1"},
      // A click taken is spent: the screen it opens, or whatever is under
      // it once the widget has gone, never finds the button held.
      {"left, pressed and let go inside one tick and taken in it", 0, "t p r h1 t n"},
      {"right, pressed and let go inside one tick and taken in it", 1, "t p r h1 t n"},
      {"a tap between ticks, held over the tick that takes it and clicked in it", 0, "p r t T h1 t n"},
      {"pressed and let go inside one tick, taken by no widget", 0, "t p r a t T t n"},
  };
  for (const held_case& c : cases) {
    EXPECT_EQ(play_held(c), "") << c.name;
    feed_buttons(0);
    drop_pointer_events();
  }
}
