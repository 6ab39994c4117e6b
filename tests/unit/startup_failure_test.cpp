// The screen a start-up failure leaves in the window: its reason broken into
// lines that fit, in the built-in font when the game's fonts never loaded,
// and the wait that ends it.  The frame itself is read back end to end
// (tests/e2e/missing_or_damaged_datafile.sh).
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dorvane.h"
#include "presentation/draw.h"
#include "support/testdir.h"

namespace {

// Allegro's built-in font at twice its size: every letter advances 16
// pixels, so a line of 600 pixels holds 37 of them.
ol::TextRenderer& builtin2() {
  static ol::TextRenderer f;
  static bool loaded = false;
  if (!loaded) loaded = f.LoadBuiltin(2);
  return f;
}

std::string times(int n, const std::string& s) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

}  // namespace

TEST(StartupFailure, TheBuiltinFontMeasuresAndInksAsAllegroDrawsIt) {
  testsupport::headless_allegro();
  ol::TextRenderer& f = builtin2();
  ASSERT_TRUE(f.IsValid());
  const std::string text = "Unable to load data/rock.ttf";
  EXPECT_EQ(f.Width(text), 2 * text_length(font, text.c_str()));
  EXPECT_EQ(f.Height(text), 20);
  EXPECT_EQ(f.Height(text + "\nsecond"), 40);
  // The ink of "U" as Allegro draws it: the font's first column, rows from
  // its top down to row 7, the one the letters stand on.
  BITMAP* cell = create_bitmap_ex(8, 8, 8);
  clear_to_color(cell, 0);
  textout_ex(cell, font, "U", 0, 0, 255, -1);
  int top = 8, bottom = -1, left = 8, right = -1;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      if (getpixel(cell, x, y)) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  destroy_bitmap(cell);
  int l, t, r, b;
  ASSERT_TRUE(f.InkBox("U", l, t, r, b));
  EXPECT_EQ(l, 2 * left);
  EXPECT_EQ(r, 2 * (right + 1));
  EXPECT_EQ(t, 2 * (top - 7));
  EXPECT_EQ(b, 2 * (bottom + 1 - 7));
  EXPECT_FALSE(f.InkBox("   ", l, t, r, b)) << "blanks ink nothing";
}

TEST(StartupFailure, ReasonsBreakIntoLinesThatFit) {
  testsupport::headless_allegro();
  ol::TextRenderer& f = builtin2();
  ASSERT_TRUE(f.IsValid());
  const std::string e = "\xC3\xA9";  // one letter, two bytes
  struct row {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"short", "Unable to load data/rock.ttf", {"Unable to load data/rock.ttf"}},
      {"exactly a line", times(37, "x"), {times(37, "x")}},
      {"broken at the blank", times(30, "a") + " " + times(10, "b"), {times(30, "a"), times(10, "b")}},
      {"a word longer than two lines", "to " + times(80, "w"), {"to", times(37, "w"), times(37, "w"), times(6, "w")}},
      {"a long word after a short one", "ab " + times(40, "c"), {"ab", times(37, "c"), "ccc"}},
      {"a line end", "first\nsecond", {"first", "second"}},
      {"letters of two bytes stay whole", times(40, e), {times(37, e), times(3, e)}},
      {"nothing", "", {""}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<std::string> lines = wrap_text(f, r.text, 600);
    EXPECT_EQ(lines, r.lines);
    for (const std::string& line : lines) EXPECT_LE(f.Width(line), 600) << line;
  }
}

TEST(StartupFailure, TheScreenWaitsForTheFirstKeyOrClickOrForTheTimeLimit) {
  long long now = 0;
  int redraws = 0, polls = 0;
  const auto clock = [&]() { return now; };
  const auto redraw = [&]() { redraws++; };

  // Dismissed on the third look: each look redraws first.
  EXPECT_TRUE(hold_failure_screen([&]() { return ++polls == 3; }, clock, redraw, 60000));
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(redraws, 3);

  // Nobody there: the time runs out and the screen ends by itself, having
  // been drawn all along.
  polls = redraws = 0;
  const auto slow_clock = [&]() { return now += 5000; };
  EXPECT_FALSE(hold_failure_screen([&]() { return polls++, false; }, slow_clock, redraw, 60000));
  EXPECT_GE(polls, 11);
  EXPECT_LE(polls, 13);
  EXPECT_EQ(redraws, polls);
}
