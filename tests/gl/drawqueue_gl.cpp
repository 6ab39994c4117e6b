// The draw queue replayed in a real 640 x 480 GL window and read back,
// command by command.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "presentation/draw.h"
#include "presentation/settings.h"
#include "support/gl_window.h"
#include "support/testdir.h"

namespace {
struct rgb {
  int r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
bool near(const rgb& c, int r, int g, int b, int tol = 3) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

class DrawQueueGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::open_game_screen(); }
  void SetUp() override { drawqueue.clear(); }

  // Replays the queue as the main loop does and reads the frame back.
  void paint() {
    draw_all(false);
    int w = 0, h = 0;
    ASSERT_TRUE(ol::Canvas::ReadPixels(frame, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
  }
  rgb at(int x, int y) const {
    const uint8_t* p = &frame[((size_t)y * 640 + x) * 4];
    return {p[0], p[1], p[2]};
  }
  bool lit(int x, int y) const {
    rgb c = at(x, y);
    return c.r + c.g + c.b > 60;
  }
  // Bounding box of lit pixels inside a search box: {left, top, right, bottom}, or all -1.
  std::vector<int> ink(int x0, int y0, int x1, int y1) const {
    std::vector<int> box = {-1, -1, -1, -1};
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (lit(x, y)) {
          if (box[0] < 0 || x < box[0]) box[0] = x;
          if (box[1] < 0 || y < box[1]) box[1] = y;
          if (x > box[2]) box[2] = x;
          if (y > box[3]) box[3] = y;
        }
    return box;
  }

  std::vector<uint8_t> frame;
};

// A 4 x 2 picture: red, green, blue, white on top; magenta (transparent) below left, yellow below right.
std::unique_ptr<ol::Bitmap> marked_picture() {
  BITMAP* b = create_bitmap_ex(32, 4, 2);
  const int top[4] = {makecol(255, 0, 0), makecol(0, 255, 0), makecol(0, 0, 255), makecol(255, 255, 255)};
  for (int x = 0; x < 4; x++) putpixel(b, x, 0, top[x]);
  for (int x = 0; x < 4; x++) putpixel(b, x, 1, x < 2 ? makecol(255, 0, 255) : makecol(255, 255, 0));
  auto bmp = std::make_unique<ol::Bitmap>();
  bmp->Load(b, ol::CONVERT_MAGIC_PINK);
  destroy_bitmap(b);
  return bmp;
}
}  // namespace

TEST_F(DrawQueueGl, EmptyQueuePaintsOpaqueBlackOverTheLastFrame) {
  buffer_clear_to_color(makecol(200, 10, 10));
  paint();
  EXPECT_EQ(at(320, 240), (rgb{200, 10, 10}));
  paint();
  EXPECT_EQ(at(320, 240), (rgb{0, 0, 0}));
  EXPECT_EQ(at(0, 0), (rgb{0, 0, 0}));
  EXPECT_EQ(at(639, 479), (rgb{0, 0, 0}));
}

TEST_F(DrawQueueGl, RectanglesCoverTheirCornersToTheFarCornerExclusive) {
  buffer_rectfill(10, 10, 30, 15, makecol(255, 0, 0), 1.0f);
  buffer_rect(100, 100, 120, 110, makecol(0, 255, 0), 1.0f);
  // A negative extent stores 0: nothing is filled.
  buffer_rectfill(300, 300, 290, 320, makecol(0, 0, 255), 1.0f);
  paint();
  EXPECT_EQ(ink(0, 0, 60, 40), (std::vector<int>{10, 10, 29, 14}));
  EXPECT_EQ(at(20, 12), (rgb{255, 0, 0}));
  // Outline: edges lit, inside dark.
  EXPECT_EQ(at(100, 105), (rgb{0, 255, 0}));
  EXPECT_EQ(at(110, 100), (rgb{0, 255, 0}));
  EXPECT_EQ(at(110, 105), (rgb{0, 0, 0}));
  EXPECT_EQ(ink(280, 280, 330, 330)[0], -1);
}

TEST_F(DrawQueueGl, OpacityBlendsAndMenuBackHasBorderFillAndInnerOutline) {
  buffer_rectfill(0, 0, 640, 480, makecol(0, 0, 200), 1.0f);
  buffer_rectfill(10, 10, 50, 50, makecol(200, 0, 0), 0.5f);
  buffer_menuback(100, 100, 200, 160, makecol(64, 64, 64), makecol(128, 128, 128), makecol(192, 192, 192), 1.0f);
  paint();
  // 0.5 * 255 = 127 of red over blue.
  EXPECT_TRUE(near(at(30, 30), 100, 0, 100)) << at(30, 30);
  EXPECT_TRUE(near(at(100, 130), 64, 64, 64)) << at(100, 130);
  EXPECT_TRUE(near(at(101, 130), 192, 192, 192)) << at(101, 130);
  EXPECT_TRUE(near(at(150, 130), 128, 128, 128)) << at(150, 130);
}

TEST_F(DrawQueueGl, SpriteCommandsPlaceFlipClipStretchTintAndTurn) {
  auto p = marked_picture();
  buffer_blit(p.get(), 10, 10, 1.0f);
  buffer_draw_sprite_h_flip(p.get(), 30, 10, 1.0f);
  buffer_blit_clipped(p.get(), 50, 10, 2, 0, 2, 2, 1.0f);
  buffer_stretch_sprite(p.get(), 70, 10, 8, 4, 1.0f);
  buffer_draw_tinted_sprite(p.get(), 90, 10, makecol(0, 0, 0), 1.0f);
  buffer_rotate_sprite(p.get(), 110, 10, 255, 1.0f);
  paint();
  // Plain blit: top-left at (10, 10); magenta stays transparent.
  EXPECT_EQ(at(10, 10), (rgb{255, 0, 0}));
  EXPECT_EQ(at(13, 10), (rgb{255, 255, 255}));
  EXPECT_EQ(at(10, 11), (rgb{0, 0, 0}));
  EXPECT_EQ(at(12, 11), (rgb{255, 255, 0}));
  // Mirrored left-right.
  EXPECT_EQ(at(30, 10), (rgb{255, 255, 255}));
  EXPECT_EQ(at(33, 10), (rgb{255, 0, 0}));
  // The 2 x 2 part from column 2 shown at (50, 10), nothing of columns 0-1.
  EXPECT_EQ(at(50, 10), (rgb{0, 0, 255}));
  EXPECT_EQ(at(51, 10), (rgb{255, 255, 255}));
  EXPECT_EQ(at(48, 10), (rgb{0, 0, 0}));
  EXPECT_EQ(at(49, 10), (rgb{0, 0, 0}));
  EXPECT_EQ(at(52, 10), (rgb{0, 0, 0}));
  // Stretched to 8 x 4: each source pixel becomes 2 x 2.
  EXPECT_EQ(ink(66, 6, 82, 18), (std::vector<int>{70, 10, 77, 13}));
  EXPECT_EQ(at(71, 13), (rgb{0, 0, 0}));
  EXPECT_EQ(at(72, 10), (rgb{0, 255, 0}));
  EXPECT_EQ(at(76, 13), (rgb{255, 255, 0}));
  // Full tint strength (alpha 1) in black: the picture's shape in black, holes kept.
  EXPECT_EQ(at(93, 10), (rgb{0, 0, 0}));
  // 255 units are one full turn: the picture as it is.
  EXPECT_TRUE(near(at(110, 10), 255, 0, 0, 8)) << at(110, 10);
  EXPECT_TRUE(near(at(113, 10), 255, 255, 255, 8)) << at(113, 10);
}

TEST_F(DrawQueueGl, TextTopLeftCentredAndClipped) {
  const std::string s = "Mountain";
  buffer_textout_ex(normal, s, 100, 100, makecol(255, 255, 255), 1.0f);
  paint();
  const std::vector<int> plain = ink(90, 80, 300, 130);
  ASSERT_GE(plain[0], 0);
  const int h = normal.Height(s), w = normal.Width(s);
  // (x, y) is the top-left of the text: all ink inside the box of its size.
  EXPECT_GE(plain[0], 100);
  EXPECT_GE(plain[1], 100);
  EXPECT_LE(plain[2], 100 + w);
  EXPECT_LE(plain[3], 100 + h);

  // Centred at x prints from x - W / 2: the same ink, moved.
  buffer_textout_centre_ex(normal, s, 100 + w / 2, 100, makecol(255, 255, 255), 1.0f);
  paint();
  EXPECT_EQ(ink(90, 80, 300, 130), plain);

  // Clipped at w pixels: nothing right of x + w.
  clipped_textout_ex(normal, s, 100, 100, w / 2, makecol(255, 255, 255), 1.0f);
  paint();
  const std::vector<int> cut = ink(90, 80, 300, 130);
  ASSERT_GE(cut[0], 0);
  EXPECT_LT(cut[2], 100 + w / 2);
  EXPECT_EQ(cut[0], plain[0]);
}

// Read back from a frame: the descenders of "g" and "p" ink below the
// baseline, the "a" between them stands on it, and all of it lies in the box
// the layouts are checked against.
TEST_F(DrawQueueGl, DescendersInkBelowTheBaselineInsideTheMeasuredBox) {
  buffer_textout_ex(normal, "gap", 100, 100, makecol(255, 255, 255), 1.0f);
  int l, t, r, b;
  ASSERT_TRUE(text_ink(drawqueue.back(), l, t, r, b));
  paint();
  const int base = text_baseline(normal, 100);  // the first row below the letters' feet
  const std::vector<int> all = ink(80, 80, 200, 130);
  ASSERT_GE(all[0], 0);
  EXPECT_GE(all[0], l);
  EXPECT_GE(all[1], t);
  EXPECT_LT(all[2], r);
  EXPECT_LT(all[3], b);
  EXPECT_GE(all[1], 100) << "ink above the top the text was queued at";
  EXPECT_LT(all[3], 100 + normal.Height("gap")) << "the descenders hang out of the text's line";
  const int g = normal.Width("g"), ga = normal.Width("ga"), gap = normal.Width("gap");
  const std::vector<int> under = ink(80, base, 200, 130);
  ASSERT_GE(under[0], 0) << "no ink below the baseline";
  EXPECT_GE(under[3], base + 1) << "the descenders reach two rows down";
  EXPECT_EQ(ink(100 + g + 1, base, 100 + ga - 2, 130)[0], -1) << "the a hangs below the baseline";
  EXPECT_EQ(ink(100 + g + 1, base - 1, 100 + ga - 2, base - 1)[1], base - 1) << "the a floats above the baseline";
  EXPECT_GE(ink(100, base, 100 + g - 1, 130)[0], 0) << "the g's tail";
  EXPECT_GE(ink(100 + ga, base, 100 + gap, 130)[0], 0) << "the p's tail";
}

TEST_F(DrawQueueGl, NormalFontIsWhiteAfterEveryFrame) {
  buffer_textout_ex(normal, "red", 10, 10, makecol(255, 0, 0), 1.0f);
  paint();
  EXPECT_EQ(normal.GetColor(), ol::Rgba(255, 255, 255, 255));
  // big keeps the colour of its last print.
  buffer_textout_ex(big, "green", 10, 40, makecol(0, 255, 0), 1.0f);
  paint();
  EXPECT_EQ(big.GetColor(), ol::Rgba(0, 255, 0, 255));
}

TEST_F(DrawQueueGl, DiscsPointsBlipsAndLines) {
  buffer_circlefill(100, 100, 10.0f, makecol(255, 0, 0), 1.0f);
  buffer_circlefill_gradient(200, 100, 10.0f, makecol(255, 255, 255), makecol(0, 0, 255), 1.0f);
  buffer_putpixel(300, 300, makecol(0, 255, 0), 1.0f);
  buffer_mapblip(400, 300, makecol(255, 0, 0), 1.0f);
  buffer_hline(20, 400, 10, makecol(255, 255, 0), 1.0f);
  buffer_vline(500, 50, 30, makecol(0, 255, 255), 1.0f);
  paint();
  EXPECT_EQ(at(100, 100), (rgb{255, 0, 0}));
  EXPECT_EQ(at(100, 93), (rgb{255, 0, 0}));
  EXPECT_EQ(at(100, 85), (rgb{0, 0, 0}));
  EXPECT_EQ(at(112, 100), (rgb{0, 0, 0}));
  // Shaded from white at the centre toward blue at the rim.
  EXPECT_TRUE(near(at(200, 100), 255, 255, 255, 30)) << at(200, 100);
  EXPECT_GT(at(208, 100).b, at(208, 100).r + 60) << at(208, 100);
  EXPECT_EQ(at(300, 300), (rgb{0, 255, 0}));
  // The blip: white dots at +1 and +3, then its colour at +2 over them
  // (points are 2 pixels wide, so the middle one covers part of the last).
  EXPECT_EQ(at(401, 301), (rgb{255, 255, 255}));
  EXPECT_EQ(at(402, 302), (rgb{255, 0, 0}));
  EXPECT_EQ(at(404, 304), (rgb{255, 255, 255}));
  EXPECT_EQ(at(400, 300), (rgb{0, 0, 0}));
  EXPECT_EQ(at(405, 305), (rgb{0, 0, 0}));
  EXPECT_EQ(at(15, 400), (rgb{255, 255, 0}));
  EXPECT_EQ(at(5, 400), (rgb{0, 0, 0}));
  EXPECT_EQ(at(500, 40), (rgb{0, 255, 255}));
  EXPECT_EQ(at(500, 60), (rgb{0, 0, 0}));
}

TEST_F(DrawQueueGl, FreezingTheScreenFillsTheSnapshotWithTheFrame) {
  ol::Bitmap snapshot(640, 480);
  buffer_rectfill(0, 0, 640, 480, makecol(0, 0, 120), 1.0f);
  buffer_rectfill(100, 50, 200, 150, makecol(250, 250, 0), 1.0f);
  draw_all(&snapshot);
  EXPECT_TRUE(drawqueue.empty());
  EXPECT_EQ(snapshot.GetPixel(150, 100), ol::Rgba(250, 250, 0, 255));
  EXPECT_EQ(snapshot.GetPixel(50, 300), ol::Rgba(0, 0, 120, 255));
  // Later drawing goes to the screen again, in 640 x 480 coordinates.
  buffer_rectfill(600, 440, 640, 480, makecol(0, 255, 0), 1.0f);
  paint();
  EXPECT_EQ(at(620, 460), (rgb{0, 255, 0}));
  EXPECT_EQ(at(590, 460), (rgb{0, 0, 0}));
}

TEST_F(DrawQueueGl, TintedSpriteStartingANewBatchKeepsItsTint) {
  auto p = marked_picture();
  // Each case's first command fills a batch of another texture (or of shapes),
  // so the tinted sprite is the first of a batch of its own.
  struct Case {
    const char* before;
    void (*queue)();
  };
  const Case cases[] = {
      {"text", [] { buffer_textout_ex(normal, "x", 300, 300, makecol(255, 255, 255), 1.0f); }},
      {"a disc", [] { buffer_circlefill(300, 300, 4.0f, makecol(255, 255, 255), 1.0f); }},
      {"nothing", [] {}},
  };
  for (const Case& c : cases) {
    c.queue();
    buffer_draw_tinted_sprite(p.get(), 90, 10, makecol(0, 0, 255), 0.5f);
    paint();
    // Red mixed halfway toward blue; magenta stays a hole.
    EXPECT_TRUE(near(at(90, 10), 128, 0, 128)) << "after " << c.before << ": " << at(90, 10);
    EXPECT_EQ(at(90, 11), (rgb{0, 0, 0})) << "after " << c.before;
  }
}

TEST_F(DrawQueueGl, ShapesReachingOffTheScreenKeepTheirPlaceInTheFrame) {
  // One batch of shapes.  Rows of translucent red, green and blue squares in
  // turn over black, some reaching past the left edge: the colour left shows
  // the order they were drawn in.  Between rows, translucent grey squares
  // inside, in short and long stretches: each must show once.  At the bottom
  // a long run of squares reaching off the screen, each to be seen whole.
  const int red = makecol(255, 0, 0), green = makecol(0, 255, 0), blue = makecol(0, 0, 255);
  int spare = 0;
  auto grey_squares = [&spare](int count) {
    for (int i = 0; i < count; i++, spare++)
      buffer_rectfill(200 + spare % 40 * 8, 200 + spare / 40 * 8, 204 + spare % 40 * 8, 204 + spare / 40 * 8,
                      makecol(255, 255, 255), 0.5f);
  };
  struct Row {
    int inside_before;  // grey squares before the row's three
    bool out[3];        // which of red, green, blue reach past the left edge
  };
  const Row rows[] = {
      {12, {false, true, false}}, {1, {true, false, true}},   {3, {false, false, true}},
      {5, {true, true, true}},    {20, {false, true, false}}, {40, {true, false, false}},
      {0, {false, false, false}}, {2, {true, true, false}},   {60, {false, true, true}},
  };
  const int n = sizeof rows / sizeof rows[0];
  for (int r = 0; r < n; r++) {
    grey_squares(rows[r].inside_before);
    const int colours[3] = {red, green, blue};
    for (int k = 0; k < 3; k++)
      buffer_rectfill(rows[r].out[k] ? -10 : 0, 10 + r * 12, 8, 18 + r * 12, colours[k], 0.5f);
  }
  for (int i = 0; i < 100; i++) buffer_rectfill(i * 6, 476, i * 6 + 4, 484, i % 2 ? red : green, 1.0f);
  grey_squares(30);
  paint();
  for (int r = 0; r < n; r++) {
    // Black, then half red, half green, half blue: (32, 64, 128) give or take rounding.
    EXPECT_TRUE(near(at(4, 14 + r * 12), 32, 64, 128)) << "row " << r << ": " << at(4, 14 + r * 12);
  }
  for (int i = 0; i < spare; i++) {
    const rgb c = at(202 + i % 40 * 8, 202 + i / 40 * 8);
    EXPECT_TRUE(near(c, 127, 127, 127)) << "grey square " << i << ": " << c;
  }
  for (int i = 0; i < 100; i++) {
    const rgb want = i % 2 ? rgb{255, 0, 0} : rgb{0, 255, 0};
    // A pixel in each of the square's two triangles.
    EXPECT_EQ(at(i * 6 + 3, 477), want) << "bottom square " << i;
    EXPECT_EQ(at(i * 6, 479), want) << "bottom square " << i;
  }
}
