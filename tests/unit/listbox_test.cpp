// The list box without a window: input written straight into Allegro's
// mouse and key state, one check per tick, and what it queued read back.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "presentation/draw.h"
#include "presentation/listbox.h"
#include "presentation/mouse.h"
#include "support/testdir.h"
#include "support/hand.h"

namespace {

// Each test starts with a fresh list box state, no key or button held and an empty draw queue, and
// each ends with everything let go again.
class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    listbox_start_afresh();
    release_all();
    drawqueue.clear();
  }
  void TearDown() override { release_all(); }

  // Lets go of everything and lets the program-wide release detector see it,
  // so no test inherits a half-finished click.
  void release_all() {
    // Only the two arrow keys are cleared here, as they are the only keys these tests press.
    for (int k : {KEY_UP, KEY_DOWN}) key[k] = 0;
    testsupport::rest_hand();
    // The pointer is parked at (600, 5) with no button down before the spare list looks at it.
    feed_pointer(600, 5, 0);
    // A spare list over the whole 640 x 480 screen, so the pointer at (300, 240) is over a list
    // when the release is checked.
    _listbox spare;
    spare.init(0, 0, 640, 480);
    feed_pointer(300, 240);
    // Two ticks with the buttons up inside the spare list, so a press fed by an earlier test is
    // seen released before any test's own list checks.
    spare.check();
    spare.check();
    feed_pointer(600, 5);
    // The spare list's drawing is dropped so a test reads only what its own list queued.
    drawqueue.clear();
  }

  // A list like the file chooser's: (40, 100), 275 x 295, items "item00"...
  void fill(_listbox& lb, int n, int h = 295) {
    // With a width of 275 the text column is 265 wide, and with h 295 and 12-pixel rows 24 rows
    // fit (295 / 12 = 24), which is what the scroll and draw cases below count on.
    lb.init(40, 100, 275, h);
    for (int i = 0; i < n; ++i) {
      char name[16];
      // "%02d" gives item00, item01 and so on; the 16-byte buffer leaves room for longer numbers.
      snprintf(name, sizeof(name), "item%02d", i);
      lb.additem(name);
    }
  }

  // A press held for one tick and released on the next, at (x, y).
  void click(_listbox& lb, int x, int y) {
    feed_pointer(x, y, 1);
    // This tick sees the press; the next one, with the buttons fed up, sees the release, and only
    // a press and release inside chooses a row.
    lb.check();
    feed_buttons(0);
    lb.check();
  }
  void ticks(_listbox& lb, int n) {
    for (int i = 0; i < n; ++i) lb.check();
  }
  // The texts the last check queued, in order.
  static std::vector<std::string> drawn_texts() {
    std::vector<std::string> out;
    // Rows are queued as clipped text, so other drawing such as the selection bar is left out.
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_CLIPPED_TEXTOUT) out.push_back(d.text);
    return out;
  }
};

TEST_F(ListBox, InitStoresTextColumnAndPlacesArrows) {
  _listbox lb;
  lb.init(40, 100, 275, 295);
  EXPECT_EQ(lb.w, 265);
  EXPECT_EQ(lb.h, 295);
  EXPECT_EQ(lb.count, 0);
  EXPECT_EQ(lb.sel, -1);
  EXPECT_EQ(lb.top, 0);
  EXPECT_EQ(lb.selected(), nullptr);
  // The arrows sit in the last 10 pixels of the given width: x = 40 + 275 - 9 = 306; the up arrow
  // starts one pixel above the list and the down arrow 9 pixels above its bottom, 100 + 295 - 9 =
  // 386.
  EXPECT_EQ(lb.up.x, 40 + 275 - 9);
  EXPECT_EQ(lb.up.y, 99);
  EXPECT_EQ(lb.down.x, 40 + 275 - 9);
  EXPECT_EQ(lb.down.y, 100 + 295 - 9);
  EXPECT_EQ(lb.up.w, 10);
  EXPECT_EQ(lb.down.h, 10);
}

TEST_F(ListBox, AddItemCopiesAndIgnoresNull) {
  _listbox lb;
  lb.init(0, 0, 100, 100);
  char buf[8] = "alpha";
  lb.additem(buf);
  // Changing the buffer after the add leaves the stored item as "alpha", so additem keeps its own
  // copy; the null add that follows is not counted.
  strcpy(buf, "beta");
  lb.additem(nullptr);
  EXPECT_EQ(lb.count, 1);
  EXPECT_STREQ(lb.items[0], "alpha");
  // init empties an earlier list
  lb.init(0, 0, 100, 100);
  EXPECT_EQ(lb.count, 0);
}

TEST_F(ListBox, CountStopsAtItsWidthInsteadOfWrapping) {
  // An empty directory, so the debug log read below holds only what this test wrote.
  testsupport::enter_empty_dir();
  _listbox lb;
  lb.init(40, 100, 275, 295);
  for (int i = 0; i < 32770; ++i) lb.additem(i == 32766 ? "last" : "x");
  // The count stops at 32767, the largest 16-bit signed value; the three adds past it are refused,
  // yet the log line below appears once.
  EXPECT_EQ(lb.count, 32767);
  EXPECT_STREQ(lb.items[32766], "last");
  lb.scroll(40000);
  // Scrolling far past the end clamps top to the last start: 32767 - 24 = 32743.
  EXPECT_EQ(lb.top, 32767 - 24);
  EXPECT_EQ(testsupport::read_file("dordebug.txt"), "  list box full, further items left out\n");
}

TEST_F(ListBox, ScrollStaysWithinTheItems) {
  struct Case {
    int items, h, by, top;
  } cases[] = {
      {30, 295, 100, 6},   // 24 rows fit: the last start is 30 - 24
      {30, 295, 6, 6},     {30, 295, 7, 6},  {30, 295, -3, 0},
      {5, 295, 3, 0},      // fewer items than rows never scroll
      {24, 295, 1, 0},     {25, 295, 1, 1},
      {30, 120, 100, 20},  // h / 12 = 10 rows
  };
  for (const Case& c : cases) {
    _listbox lb;
    fill(lb, c.items, c.h);
    // Scroll is relative and clamps top to the range 0 to items - rows: with 30 items and 24 rows
    // that is 0 to 6; with h 120, 10 rows, 0 to 20.
    lb.scroll(c.by);
    EXPECT_EQ(lb.top, c.top) << c.items << " items, h " << c.h << ", scroll " << c.by;
  }
  _listbox lb;
  fill(lb, 30);
  lb.scroll(4);
  lb.scroll(-1);
  EXPECT_EQ(lb.top, 3);
}

TEST_F(ListBox, DrawsTheRowsThatFitFromTop) {
  _listbox lb;
  fill(lb, 30);
  lb.check();
  std::vector<std::string> texts = drawn_texts();
  ASSERT_EQ(texts.size(), 24u);
  EXPECT_EQ(texts.front(), "item00");
  EXPECT_EQ(texts.back(), "item23");

  drawqueue.clear();
  // Scrolling by 100 clamps top to 6, so the rows drawn run from item06 to item29.
  lb.scroll(100);
  lb.check();
  texts = drawn_texts();
  ASSERT_EQ(texts.size(), 24u);
  EXPECT_EQ(texts.front(), "item06");
  EXPECT_EQ(texts.back(), "item29");

  // Text rows sit 12 pixels apart, clipped to the column less 3 pixels.
  int rows = 0;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_CLIPPED_TEXTOUT) {
      // Rows start two pixels in from the list's left edge at 40, and are clipped to 262 = 265 -
      // 3.
      EXPECT_EQ(d.x, 42);
      EXPECT_EQ(d.y, 100 + 12 * rows);
      EXPECT_EQ(d.w, 262);
      ++rows;
    }
}

TEST_F(ListBox, SelectedRowGetsABar) {
  _listbox lb;
  fill(lb, 10);
  // y 141 is 41 pixels below the top, and 41 / 12 = 3, so row 3 is chosen; its bar starts at 100 +
  // 36.
  click(lb, 100, 100 + 12 * 3 + 5);
  ASSERT_EQ(lb.getsel(), 3);
  int bars = 0;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECTFILL && d.y == 100 + 36 && d.h == 12) {
      ++bars;
      EXPECT_FLOAT_EQ(d.alpha, 0.5f);
      EXPECT_EQ(d.w, lb.w);
    }
  EXPECT_EQ(bars, 1);
}

TEST_F(ListBox, ClickSelectsTheRowUnderThePointer) {
  struct Case {
    int items, scroll, mx, my, sel;
    const char* why;
  } cases[] = {
      {10, 0, 100, 101, 0, "first row"},
      {10, 0, 100, 100 + 12 * 4 + 11, 4, "bottom pixel of row 4"},
      {10, 0, 100, 100 + 12 * 10 + 1, -1, "below the last item"},
      {30, 6, 100, 100 + 12 * 2 + 1, 8, "rows count from top"},
      {30, 0, 100, 100 + 290, 24, "strip under the last drawn row: the next, undrawn item"},
      {10, 0, 41, 110, 0, "left edge is outside at x, inside one pixel in"},
      {10, 0, 40 + 265 - 3, 110, 0, "last pixel inside the column"},
  };
  for (const Case& c : cases) {
    _listbox lb;
    fill(lb, c.items);
    lb.scroll(c.scroll);
    click(lb, c.mx, c.my);
    // The item is top + (y - 100) / 12: y 390 gives 290 / 12 = 24, an item past the 24 drawn rows,
    // and y 221 with ten items gives row 10, which does not exist, so nothing is chosen.
    EXPECT_EQ(lb.getsel(), c.sel) << c.why;
    release_all();
  }
}

TEST_F(ListBox, ClicksOutsideTheColumnSelectNothing) {
  // The edges are strict and the last two pixels of the column belong to the
  // arrow strip.
  int points[][2] = {{40, 110}, {40 + 265 - 2, 110}, {100, 100}, {100, 395}, {310, 200}};
  for (auto& p : points) {
    _listbox lb;
    fill(lb, 30);
    click(lb, p[0], p[1]);
    EXPECT_EQ(lb.getsel(), -1) << p[0] << "," << p[1];
    release_all();
  }
  // A click elsewhere keeps the earlier selection.
  _listbox lb;
  fill(lb, 30);
  click(lb, 100, 105);
  // A click at x 500 misses the column and leaves item 0 selected.
  click(lb, 500, 105);
  EXPECT_EQ(lb.getsel(), 0);
  lb.unselect();
  EXPECT_EQ(lb.getsel(), -1);
}

TEST_F(ListBox, OnlyAPressAndReleaseInsideChoosesARowHoweverQuick) {
  // Rows of the list at (40, 100): row r spans y 100 + 12 r to 111 + 12 r.
  // Steps: "m x y" moves, "p" / "r" press and release, "t" is one tick.
  struct Case {
    const char* steps;
    int sel;
    const char* why;
  } cases[] = {
      {"m 100 130 p t t r t", 2, "pressed and released on row 2"},
      {"m 100 130 p t m 500 130 r t t m 100 130 t t", -1, "released off the list, then passing over it"},
      {"m 500 130 p t m 100 130 t r t", -1, "pressed off the list, released on it"},
      {"m 100 130 t p r t", 2, "pressed and released inside one slow tick"},
      {"m 100 130 p t r m 500 130 t", 2, "released, then moved away, in one tick"},
      {"m 100 130 p t m 100 150 r t", 4, "the row is the one under the release"},
      {"m 100 130 t p m 500 130 r m 100 130 t t", -1, "pressed, dragged off and released in one tick"},
  };
  for (const Case& c : cases) {
    _listbox lb;
    fill(lb, 10);
    std::istringstream in(c.steps);
    std::string op;
    while (in >> op) {
      if (op == "m") {
        int x, y;
        in >> x >> y;
        // Only the position changes; the buttons stay as last fed.
        feed_pointer(x, y);
      } else if (op == "p" || op == "r") {
        feed_buttons(op == "p" ? 1 : 0);
      } else {
        // Events fed between ticks are taken before the check, so a press and release inside one
        // tick still count.
        take_pointer_events();
        lb.check();
      }
    }
    EXPECT_EQ(lb.getsel(), c.sel) << c.why;
    release_all();
  }
}

TEST_F(ListBox, AQuickClickOnAnArrowStepsOnce) {
  _listbox lb;
  fill(lb, 30);
  feed_pointer(lb.down.x + 5, lb.down.y + 5, 0);
  take_pointer_events();
  lb.check();
  // Press and release fall between two ticks and are taken together, which still steps the list
  // once; the ten quiet ticks after it add no further step.
  feed_buttons(1);
  feed_buttons(0);
  take_pointer_events();
  lb.check();
  EXPECT_EQ(lb.top, 1);
  for (int k = 0; k < 10; k++) {
    take_pointer_events();
    lb.check();
  }
  EXPECT_EQ(lb.top, 1) << "one step only";
}

TEST_F(ListBox, HeldArrowsStepEverySixTicks) {
  struct Case {
    bool down_arrow;
    int start, held, top;
  } cases[] = {
      {true, 0, 1, 1},  {true, 0, 6, 1},  {true, 0, 7, 2},
      {true, 0, 13, 3}, {true, 0, 100, 6},  // stops at the last start
      {false, 6, 1, 5}, {false, 6, 7, 4},  {false, 2, 100, 0},
  };
  for (const Case& c : cases) {
    _listbox lb;
    fill(lb, 30);
    lb.scroll(c.start);
    const _button& b = c.down_arrow ? lb.down : lb.up;
    feed_pointer(b.x + 5, b.y + 5, 1);
    // A held arrow steps on tick 1 and then every six ticks (1, 7, 13), clamped to 0 and the last
    // start 6; pressing an arrow selects no row.
    ticks(lb, c.held);
    EXPECT_EQ(lb.top, c.top) << (c.down_arrow ? "down" : "up") << " arrow held " << c.held << " ticks";
    EXPECT_EQ(lb.getsel(), -1);
    release_all();
  }
}

TEST_F(ListBox, ArrowKeysMoveTheSelectionWhileThePointerIsInside) {
  struct Case {
    int select_row, scroll, keycode, held, sel, top;
    const char* why;
  } cases[] = {
      {0, 0, KEY_DOWN, 1, 1, 0, "one step"},
      {0, 0, KEY_DOWN, 13, 3, 0, "a held key steps at ticks 1, 7 and 13"},
      {5, 0, KEY_UP, 7, 3, 0, "up twice"},
      {0, 0, KEY_UP, 7, 0, 0, "up on item 0 stays"},
      {21, 0, KEY_DOWN, 1, 22, 0, "down onto row 22, the last that does not scroll"},
      {22, 0, KEY_DOWN, 1, 23, 1, "down beyond row 22 scrolls"},
      {0, 6, KEY_UP, 1, 5, 5, "up above the top scrolls back"},
      {20, 6, KEY_DOWN, 100, 29, 6, "down stops on the last item"},
  };
  for (const Case& c : cases) {
    _listbox lb;
    fill(lb, 30);
    lb.scroll(c.scroll);
    // The item selected is the scroll plus the clicked row, as the check below asserts.
    click(lb, 100, 100 + 12 * c.select_row + 5);
    ASSERT_EQ(lb.getsel(), c.scroll + c.select_row) << c.why;
    key[c.keycode] = 1;
    // A held key steps at ticks 1, 7 and 13; in these cases the list scrolls once the selection
    // goes past row 22.
    ticks(lb, c.held);
    key[c.keycode] = 0;
    EXPECT_EQ(lb.getsel(), c.sel) << c.why;
    EXPECT_EQ(lb.top, c.top) << c.why;
    release_all();
  }
}

TEST_F(ListBox, UpOnTheFirstItemStillWaitsBeforeTheNextStep) {
  _listbox lb;
  fill(lb, 30);
  click(lb, 100, 105);
  key[KEY_UP] = 1;
  // Up on item 0 moves nothing but still starts the wait: a Down held straight after it steps only
  // on the sixth tick.
  lb.check();
  key[KEY_UP] = 0;
  EXPECT_EQ(lb.getsel(), 0);
  key[KEY_DOWN] = 1;
  ticks(lb, 5);
  EXPECT_EQ(lb.getsel(), 0) << "Down within the five waiting ticks";
  lb.check();
  EXPECT_EQ(lb.getsel(), 1) << "the sixth tick steps";
}

TEST_F(ListBox, KeysNeedASelectionAndThePointerInside) {
  _listbox lb;
  fill(lb, 30);
  feed_pointer(100, 150);
  key[KEY_DOWN] = 1;
  ticks(lb, 10);
  EXPECT_EQ(lb.getsel(), -1);
  // With no selection a held key changes nothing and leaves delay at 0.
  EXPECT_EQ(lb.delay, 0);
  key[KEY_DOWN] = 0;

  click(lb, 100, 105);
  ASSERT_EQ(lb.getsel(), 0);
  // Only x leaves the column; y stays on the same row.
  feed_pointer(500, pointer_y());
  key[KEY_DOWN] = 1;
  ticks(lb, 10);
  EXPECT_EQ(lb.getsel(), 0);
  EXPECT_EQ(lb.delay, 0) << "a key ignored outside sets no delay";
}

TEST_F(ListBox, SortIsByteWiseAndKeepsTheSelectedIndex) {
  struct Case {
    std::vector<const char*> in, out;
  } cases[] = {
      {{"b", "B", "a"}, {"B", "a", "b"}},
      {{"item10", "item2", "Item1", "item1"}, {"Item1", "item1", "item10", "item2"}},
      {{"..", "Zeta", "music", "_x"}, {"..", "Zeta", "_x", "music"}},
      {{"same", "same", "a"}, {"a", "same", "same"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    _listbox lb;
    lb.init(0, 0, 200, 200);
    for (const char* s : c.in) lb.additem(s);
    // Byte order puts capitals before lower case and "item10" before "item2"; duplicates stay, and
    // an empty list sorts to empty.
    lb.sort();
    ASSERT_EQ(lb.count, (int)c.out.size());
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_STREQ(lb.items[i], c.out[i]) << i;
  }

  _listbox lb;
  fill(lb, 0);
  for (const char* s : {"b", "B", "a"}) lb.additem(s);
  click(lb, 100, 100 + 12 * 1 + 5);
  ASSERT_STREQ(lb.selected(), "B");
  // 7 stands for timer ticks pending when the sort starts; the sort sets the counter back to 0.
  counter = 7;
  lb.sort();
  EXPECT_EQ(counter.load(), 0) << "the ticks spent sorting are dropped";
  EXPECT_EQ(lb.getsel(), 1);
  // After the sort the list is "B", "a", "b", so index 1 now names "a".
  EXPECT_STREQ(lb.selected(), "a") << "the index stays, so it names another item";
}

TEST_F(ListBox, ClearFreesEverything) {
  _listbox lb;
  fill(lb, 30);
  click(lb, 100, 105);
  lb.scroll(3);
  // Clearing frees the items and resets the selection, top and delay; a check afterwards queues no
  // rows.
  lb.clear();
  EXPECT_EQ(lb.count, 0);
  EXPECT_EQ(lb.sel, -1);
  EXPECT_EQ(lb.top, 0);
  EXPECT_EQ(lb.delay, 0);
  EXPECT_EQ(lb.items, nullptr);
  EXPECT_EQ(lb.selected(), nullptr);
  drawqueue.clear();
  lb.check();
  EXPECT_TRUE(drawn_texts().empty());
}

}  // namespace
