// The drawing kit in a real 640 x 480 GL window (Mesa under Xvfb): which
// pixels each drawing call covers, render targets, screen reads and batching.
#include <allegro.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "support/gl_window.h"
#include "support/own_process.h"
#include "support/testdir.h"

namespace {

// One pixel's red, green and blue as read back from a frame; the fourth byte is never read.
struct Colour {
  int r, g, b;
};

// True when every channel lies within tol of the wanted value; the default of 3 absorbs rounding
// in blends.
bool near(const Colour& c, int r, int g, int b, int tol = 3) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

// Formats a colour for failure messages only.
std::string show(const Colour& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

void open_window() { testsupport::open_gl_window(); }

// Each test starts on a black 640 x 480 screen target with no clipping and one-pixel points, so
// one test's settings never reach the next.
class KitContractGl : public ::testing::Test {
 protected:
  void SetUp() override {
    open_window();
    // at() assumes a row stride of 640, so any other window size must stop the test here.
    ASSERT_EQ(ol::Setup::GetWindowWidth(), 640);
    ASSERT_EQ(ol::Setup::GetWindowHeight(), 480);
    ol::Canvas::SetToScreen();
    ol::Canvas::DisableClipping();
    // With the projection matching the window, one logical unit is one window pixel, and the
    // tests' coordinates are pixel positions.
    ol::Settings::SetOrthographicProjection(640, 480);
    ol::Settings::SetPointSize(1);
    ol::Testing::StartAfresh();
    ol::Canvas::Fill(ol::Rgba::BLACK);
  }

  // The current frame; reads flush whatever is still batched.
  void grab() {
    int w = 0, h = 0;
    // Asserts on success, size and byte count before anything indexes frame_, so at() never reads
    // from a short frame.
    ASSERT_TRUE(ol::Canvas::ReadPixels(frame_, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    ASSERT_EQ(frame_.size(), 640u * 480u * 4u);
  }
  Colour at(int x, int y) const {
    // Four bytes a pixel, with row y starting at y * 640 and row 0 at the top; there is no bounds
    // check, so x must be in 0..639, y in 0..479, and grab must have run.
    const uint8_t* p = &frame_[((size_t)y * 640 + x) * 4];
    return {p[0], p[1], p[2]};
  }
  bool lit(int x, int y) const {
    Colour c = at(x, y);
    // Any non-zero channel counts as ink, so even a faint blended edge pixel is lit.
    return c.r + c.g + c.b > 0;
  }

  std::vector<uint8_t> frame_;
};

// A picture from rows of colours (0xRRGGBB; -1 is magenta, made transparent).
std::unique_ptr<ol::Bitmap> picture(const std::vector<std::vector<int>>& rows) {
  // The width comes from the first row, so rows must not be empty and every row must be as long as
  // the first.
  int h = (int)rows.size(), w = (int)rows[0].size();
  BITMAP* b = create_bitmap_ex(32, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c = rows[y][x];
      // Splits 0xRRGGBB into bytes, so 0x00FF00 gives (0, 255, 0); -1 gives magenta, which
      // CONVERT_MAGIC_PINK turns into transparency.
      putpixel(b, x, y, c < 0 ? makecol32(255, 0, 255) : makecol32(c >> 16, (c >> 8) & 255, c & 255));
    }
  auto bmp = std::make_unique<ol::Bitmap>();
  // EXPECT rather than ASSERT because the helper returns a value; a failed load still fails the
  // test.
  EXPECT_TRUE(bmp->Load(b, ol::CONVERT_MAGIC_PINK));
  destroy_bitmap(b);
  return bmp;
}

// A w x h picture of one colour, built as h rows of w equal entries.
std::unique_ptr<ol::Bitmap> solid(int w, int h, int rgb) {
  return picture(std::vector<std::vector<int>>(h, std::vector<int>(w, rgb)));
}

TEST_F(KitContractGl, FilledRectCoversExactlyItsPixels) {
  // Width 20 and height 5 from (10, 10) light x 10..29 and y 10..14, and every pixel of the 40 x
  // 25 area is checked against that.
  ol::Rect(10, 10, 20, 5).Draw(ol::Rgba::WHITE);
  grab();
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 10 && x <= 29 && y >= 10 && y <= 14;
      ASSERT_EQ(lit(x, y), inside) << "pixel " << x << "," << y << " " << show(at(x, y));
    }
}

TEST_F(KitContractGl, OutlineCoversTheEdgesAndLeavesTheInside) {
  // A 20 x 10 box at (50, 50) with a line width of 1: the left and top edges are fixed at x 50 and
  // y 50, and the far edges may fall on 59/69 or 60/70.
  ol::Rect(50, 50, 20, 10, 1.0f).DrawOutline(ol::Rgba(255, 0, 0, 255));
  grab();
  // The far edges may sit on the last pixel inside the box or the first
  // outside; either is an outline, both at once is not.
  for (int x = 51; x <= 68; ++x) {
    EXPECT_TRUE(near(at(x, 50), 255, 0, 0)) << "top edge at x " << x;
    // Comparing with != demands exactly one of the two candidate rows, so a doubled edge fails as
    // surely as a missing one.
    EXPECT_TRUE(near(at(x, 59), 255, 0, 0) != near(at(x, 60), 255, 0, 0)) << "bottom edge at x " << x;
    EXPECT_FALSE(lit(x, 49));
    EXPECT_FALSE(lit(x, 55)) << "inside at x " << x;
  }
  for (int y = 51; y <= 58; ++y) {
    EXPECT_TRUE(near(at(50, y), 255, 0, 0)) << "left edge at y " << y;
    EXPECT_TRUE(near(at(69, y), 255, 0, 0) != near(at(70, y), 255, 0, 0)) << "right edge at y " << y;
    EXPECT_FALSE(lit(49, y));
    EXPECT_FALSE(lit(60, y)) << "inside at y " << y;
    EXPECT_FALSE(lit(71, y));
  }
  EXPECT_TRUE(lit(50, 50)) << "corner";
  // (60, 61) is one row below the lowest place the bottom edge may sit.
  EXPECT_FALSE(lit(60, 61));
}

TEST_F(KitContractGl, TintMixesByStrengthAndKeepsTransparency) {
  ol::Canvas::Fill(ol::Rgba(64, 64, 64, 255));
  auto pic = picture({{0x0000FF, 0x0000FF, -1, 0x0000FF}});
  // The tint's alpha is its strength: at 0 the blue stays blue, at 128 it is about half red (128,
  // 0, 127), and at 255 it is fully red.
  pic->Blit(100, 100, ol::TintMode(ol::Rgba(255, 0, 0, 0)));
  pic->Blit(100, 110, ol::TintMode(ol::Rgba(255, 0, 0, 128)));
  pic->Blit(100, 120, ol::TintMode(ol::Rgba(255, 0, 0, 255)));
  grab();
  EXPECT_TRUE(near(at(100, 100), 0, 0, 255)) << show(at(100, 100));
  EXPECT_TRUE(near(at(101, 110), 128, 0, 127)) << show(at(101, 110));
  EXPECT_TRUE(near(at(103, 120), 255, 0, 0)) << show(at(103, 120));
  // Column 2 is the magenta pixel, and it must still show the grey fill under every strength.
  for (int y : {100, 110, 120})
    EXPECT_TRUE(near(at(102, y), 64, 64, 64)) << "the transparent pixel stays clear: " << show(at(102, y));
}

TEST_F(KitContractGl, FlippedBlitMirrorsLeftRight) {
  auto pic = picture({{0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF}});
  // The row of red, green, green, blue drawn mirrored starts with blue; the unflipped copy two
  // rows below starts with red for comparison.
  pic->Blit(100, 100, ol::FlippedMode(0));
  pic->Blit(100, 102);
  grab();
  EXPECT_TRUE(near(at(100, 100), 0, 0, 255)) << show(at(100, 100));
  EXPECT_TRUE(near(at(103, 100), 255, 0, 0)) << show(at(103, 100));
  EXPECT_TRUE(near(at(100, 102), 255, 0, 0)) << "unflipped for comparison";
  EXPECT_FALSE(lit(104, 100));
  EXPECT_FALSE(lit(99, 100));
}

TEST_F(KitContractGl, ClippedBlitShowsOnlyThePartAtItsPlace) {
  std::vector<int> row;
  // Column i is red 30 * (i + 1) with blue 0x80, so column 3 is (120, 0, 128) and column 4 is
  // (150, 0, 128).
  for (int i = 0; i < 8; ++i) row.push_back((30 * (i + 1)) << 16 | 0x80);
  auto pic = picture({row, row});
  // As the draw queue replays it: the part from column 3, 2 wide, at x 200.
  pic->Blit(200 - 3, 100, ol::ClippedMode(3, 0, 2, 2));
  grab();
  EXPECT_TRUE(near(at(200, 100), 120, 0, 0x80)) << show(at(200, 100));
  EXPECT_TRUE(near(at(201, 101), 150, 0, 0x80)) << show(at(201, 101));
  // x 197..199 would show columns 0..2 and x 202..204 columns 5..7 if the clip leaked.
  for (int x : {197, 198, 199, 202, 203, 204}) EXPECT_FALSE(lit(x, 100)) << "outside the clip at " << x;
}

TEST_F(KitContractGl, RotatedBlitTurnsClockwiseAboutTheCentre) {
  // A 4 x 4 green picture with one red corner at the top left shows where each turn moves that
  // corner.
  auto pic = picture({{0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00},
                      {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00},
                      {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00},
                      {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}});
  // The angles are in radians: pi / 2 is a quarter turn and pi a half turn.
  pic->BlitRotated(100, 100, 3.14159265f / 2);
  pic->BlitRotated(200, 100, 3.14159265f);
  grab();
  // A quarter turn clockwise on screen takes the top-left corner to the top-right.
  EXPECT_TRUE(near(at(103, 100), 255, 0, 0)) << show(at(103, 100));
  EXPECT_TRUE(near(at(100, 100), 0, 255, 0)) << show(at(100, 100));
  EXPECT_TRUE(near(at(100, 103), 0, 255, 0)) << show(at(100, 103));
  // Half a turn: to the bottom-right, and the picture stays in its box.
  EXPECT_TRUE(near(at(203, 103), 255, 0, 0)) << show(at(203, 103));
  // The picture drawn at x 200 must stay within x 200..203 and y 100..103 after turning.
  EXPECT_FALSE(lit(204, 100));
  EXPECT_FALSE(lit(199, 103));
}

TEST_F(KitContractGl, StretchedBlitFillsTheBox) {
  auto pic = picture({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  // A 2 x 2 picture stretched to 8 x 8 gives each source pixel a 4 x 4 block; the samples sit
  // inside the blocks, for example (306, 301) in the top-right green one.
  pic->BlitStretched(300, 300, 8, 8);
  grab();
  EXPECT_TRUE(near(at(301, 301), 255, 0, 0)) << show(at(301, 301));
  EXPECT_TRUE(near(at(306, 301), 0, 255, 0)) << show(at(306, 301));
  EXPECT_TRUE(near(at(301, 306), 0, 0, 255)) << show(at(301, 306));
  EXPECT_TRUE(near(at(307, 307), 255, 255, 255)) << show(at(307, 307));
  // x 308 and y 308 are the first column and row past the box.
  EXPECT_FALSE(lit(308, 304));
  EXPECT_FALSE(lit(304, 308));
}

TEST_F(KitContractGl, OpacityBlendsOverTheBackground) {
  auto white = solid(4, 4, 0xFFFFFF);
  // Half of white over black is about 128 in each channel, with a tolerance of 4 for rounding.
  white->Blit(10, 10, 0.5f);
  white->Blit(20, 10, 0.0f);
  white->Blit(30, 10, 1.0f);
  grab();
  EXPECT_TRUE(near(at(11, 11), 128, 128, 128, 4)) << show(at(11, 11));
  EXPECT_FALSE(lit(21, 11)) << "opacity 0 draws nothing";
  EXPECT_TRUE(near(at(31, 11), 255, 255, 255)) << show(at(31, 11));
}

TEST_F(KitContractGl, GradientRectCorners) {
  // The four colours go to top-left, top-right, bottom-right and bottom-left in that order, as the
  // corner checks below show.
  ol::Rect(100, 200, 50, 50)
      .Draw(ol::Rgba(255, 0, 0, 255), ol::Rgba(0, 255, 0, 255), ol::Rgba(0, 0, 255, 255),
            ol::Rgba(255, 255, 255, 255));
  grab();
  // Corners take their own colour, an edge mixes its two, the middle all four.
  EXPECT_TRUE(near(at(100, 200), 255, 0, 0, 16)) << "top-left " << show(at(100, 200));
  EXPECT_TRUE(near(at(149, 200), 0, 255, 0, 16)) << "top-right " << show(at(149, 200));
  EXPECT_TRUE(near(at(149, 249), 0, 0, 255, 16)) << "bottom-right " << show(at(149, 249));
  EXPECT_TRUE(near(at(100, 249), 255, 255, 255, 16)) << "bottom-left " << show(at(100, 249));
  EXPECT_TRUE(near(at(125, 200), 128, 128, 0, 16)) << "top edge " << show(at(125, 200));
  EXPECT_TRUE(near(at(100, 225), 255, 128, 128, 16)) << "left edge " << show(at(100, 225));
  // The mean of red, green, blue and white is 127.5 in each channel, within the tolerance of 16.
  EXPECT_TRUE(near(at(125, 225), 128, 128, 128, 16)) << "the middle mixes all four " << show(at(125, 225));
}

TEST_F(KitContractGl, DiscAndShadedDisk) {
  // Radius 10: the inside samples lie within about 7 pixels of the centre, for example (325, 245)
  // at 7.07, and the outside ones at 12 or more.
  ol::Circle(ol::Vec2D(320, 240), 10).Draw(ol::Rgba::WHITE);
  ol::Circle(ol::Vec2D(100, 400), 20).DrawDisk(ol::Rgba::WHITE, ol::Rgba(0, 0, 0, 255), 0);
  grab();
  for (auto [x, y] : {std::pair{320, 240}, {327, 240}, {313, 240}, {320, 247}, {320, 233}, {325, 245}})
    EXPECT_TRUE(near(at(x, y), 255, 255, 255)) << "inside at " << x << "," << y;
  for (auto [x, y] : {std::pair{332, 240}, {308, 240}, {320, 252}, {320, 228}, {329, 249}})
    EXPECT_FALSE(lit(x, y)) << "outside at " << x << "," << y;
  EXPECT_GT(at(100, 400).r, 200) << "the centre takes the inner colour";
  EXPECT_LT(at(117, 400).r, 80) << "near the rim it is mostly the outer colour";
  // Red falls from the white centre toward the black rim, so it is higher at 10 pixels out than at
  // 17.
  EXPECT_GT(at(110, 400).r, at(117, 400).r) << "shading falls off outwards";
}

TEST_F(KitContractGl, PointsTakeTheSetSize) {
  ol::Point(400, 300).Draw(ol::Rgba::WHITE);
  // The larger size stays set only until the next test's SetUp puts it back to 1.
  ol::Settings::SetPointSize(2);
  ol::Point(500, 300).Draw(ol::Rgba::WHITE);
  grab();
  // Counts lit pixels in the 7 x 7 square around a point: 1 for size 1 and 4 for size 2.
  auto count = [&](int cx, int cy) {
    int n = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
      for (int x = cx - 3; x <= cx + 3; ++x) n += lit(x, y);
    return n;
  };
  EXPECT_TRUE(lit(400, 300));
  EXPECT_EQ(count(400, 300), 1);
  EXPECT_TRUE(lit(500, 300));
  EXPECT_EQ(count(500, 300), 4) << "a point of size 2 is 2 x 2 pixels";
}

TEST_F(KitContractGl, LinesAndStripsBlendHeadToTail) {
  // Only x 11..49 are checked, leaving out the end pixels; the line must be exactly one row thick.
  ol::Line(10, 300, 50, 300).Draw(ol::Rgba::WHITE);
  ol::LineStrip strip;
  strip.AddToEnd(ol::Vec2D(20, 400));
  strip.AddToEnd(ol::Vec2D(120, 400));
  strip.AddToEnd(ol::Vec2D(120, 450));
  ASSERT_EQ(strip.GetNumOfVertices(), 3);
  // The colour runs from red at the first vertex to blue at the last, along the whole strip and
  // around its corner.
  strip.Draw(ol::Rgba(255, 0, 0, 255), ol::Rgba(0, 0, 255, 255));
  grab();
  for (int x = 11; x <= 49; ++x) {
    EXPECT_TRUE(near(at(x, 300), 255, 255, 255)) << "line at " << x;
    EXPECT_FALSE(lit(x, 299));
    EXPECT_FALSE(lit(x, 301));
  }
  // The middle sample sits just below the corner at (120, 400), where the blend has reached both
  // colours.
  Colour head = at(22, 400), middle = at(120, 405), tail = at(120, 448);
  EXPECT_TRUE(head.r > 200 && head.b < 60) << show(head);
  EXPECT_TRUE(tail.b > 200 && tail.r < 60) << show(tail);
  EXPECT_TRUE(middle.r > 40 && middle.b > 40) << "a blend along the strip: " << show(middle);
  // Two rows below the first segment, where a thick or misplaced line would show.
  EXPECT_FALSE(lit(70, 402));
}

TEST_F(KitContractGl, ClippingCutsDrawingButNotFill) {
  // Clipping to 50 x 40 at (100, 100) leaves only x 100..149 and y 100..139 of the full-screen
  // rectangle.
  ol::Canvas::SetClipping(100, 100, 50, 40);
  ol::Rect(0, 0, 640, 480).Draw(ol::Rgba::WHITE);
  ol::Canvas::DisableClipping();
  ol::Rect(300, 300, 10, 10).Draw(ol::Rgba::WHITE);
  grab();
  for (int y = 90; y < 150; ++y)
    for (int x = 90; x < 160; ++x)
      ASSERT_EQ(lit(x, y), x >= 100 && x <= 149 && y >= 100 && y <= 139) << x << "," << y;
  EXPECT_TRUE(lit(305, 305)) << "clipping off again";

  ol::Canvas::SetClipping(0, 0, 10, 10);
  // Fill ignores the clip, so the blue reaches (600, 400) far outside it.
  ol::Canvas::Fill(ol::Rgba(0, 0, 255, 255));
  ol::Canvas::DisableClipping();
  grab();
  EXPECT_TRUE(near(at(600, 400), 0, 0, 255)) << "Fill covers the whole target";
}

TEST_F(KitContractGl, TextInkSitsAboveTheBaseline) {
  // Moves into a copy of the game's folder so that the relative font path resolves.
  testsupport::enter_game_copy();
  ol::TextRenderer font;
  ASSERT_TRUE(font.Load("data/rock.ttf", 20, 20, ol::Rgba::WHITE, 0, true));
  // The y given to Print is the baseline: ink is expected between y - h and y + 1.
  font.Print("HELLO", 100, 200);
  font.SetColor(ol::Rgba(255, 0, 0, 255));
  font.Print("HELLO", 300, 200);
  grab();
  const int w = font.Width("HELLO"), h = font.Height("HELLO");
  int ink = 0, red = 0, stray = 0;
  for (int y = 150; y < 240; ++y)
    for (int x = 80; x < 500; ++x) {
      if (!lit(x, y)) continue;
      // A pixel of slack below the baseline for the round letters' overshoot.
      bool in_first = x >= 100 && x <= 100 + w && y >= 200 - h && y <= 201;
      bool in_second = x >= 300 && x <= 300 + w && y >= 200 - h && y <= 201;
      if (in_first) ++ink;
      else if (in_second) red += at(x, y).r > 100 && at(x, y).g < 60;
      else ++stray;
    }
  EXPECT_GT(ink, 50) << "white ink between baseline minus height and the baseline";
  EXPECT_GT(red, 50) << "the second print takes the new colour";
  EXPECT_EQ(stray, 0) << "no ink outside the text's boxes";
  // At least one pixel of the H's foot must touch the baseline row.
  EXPECT_TRUE(lit(101, 200) || lit(102, 200) || lit(103, 199)) << "capitals stand on the baseline";
}

TEST_F(KitContractGl, WrappedTextStepsDownALine) {
  testsupport::enter_game_copy();
  ol::TextRenderer font;
  ASSERT_TRUE(font.Load("data/rock.ttf", 20, 20, ol::Rgba::WHITE, 0, true));
  const int h = font.Height("A");
  // The line width fits "HIGH H" but not "HIGH HIGH", so the second word moves down to a second
  // line.
  font.Print("HIGH HIGH", 100, 100, (float)font.Width("HIGH H"), 0);
  grab();
  auto row_ink = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = 90; x < 400; ++x) n += lit(x, y);
    return n;
  };
  EXPECT_GT(row_ink(100 - h, 100), 0) << "first line";
  EXPECT_GT(row_ink(101, 100 + h), 0) << "second line";
  // Allows 6 pixels of slack below the second line, then requires nothing down to three line
  // heights.
  EXPECT_EQ(row_ink(100 + h + 6, 100 + 3 * h), 0) << "only two lines";
  int right = 0;
  // Across both lines' rows, nothing may be drawn right of the wrap width.
  for (int y = 80; y < 100 + h; ++y)
    for (int x = 100 + font.Width("HIGH H"); x < 400; ++x) right += lit(x, y);
  EXPECT_EQ(right, 0) << "nothing past the line width";
}

TEST_F(KitContractGl, BitmapTargetKeepsWhatWasDrawnIntoIt) {
  ol::Bitmap target(32, 32);
  auto other = solid(8, 8, 0x00FF00);
  // On a shared page and already drawn once, so its texture exists and
  // must be brought up to date after the drawing below.
  ol::Bitmap::ShareTexture({&target, other.get()});
  target.Blit(300, 300);
  other->Blit(400, 300);
  ol::Canvas::Refresh();
  ol::Canvas::SetTo(target);
  // The 32 x 32 projection makes drawing coordinates the target's own pixels; both the target and
  // the projection are switched back before the checks.
  ol::Settings::SetOrthographicProjection(32, 32);
  ol::Canvas::Fill(ol::Rgba(0, 0, 0, 255));
  // The top-left 16 x 8 of the target turns red, and the rest keeps the black fill.
  ol::Rect(0, 0, 16, 8).Draw(ol::Rgba(255, 0, 0, 255));
  ol::Canvas::Refresh();
  ol::Canvas::SetToScreen();
  ol::Settings::SetOrthographicProjection(640, 480);

  EXPECT_EQ(target.GetPixel(3, 3), ol::Rgba(255, 0, 0, 255)) << "top-left red, rows top first";
  EXPECT_EQ(target.GetPixel(20, 3), ol::Rgba(0, 0, 0, 255));
  // (3, 20) lies below the red band, so the check fails if the rows come back bottom first.
  EXPECT_EQ(target.GetPixel(3, 20), ol::Rgba(0, 0, 0, 255)) << "not upside down";

  ol::Canvas::Fill(ol::Rgba(0, 0, 255, 255));
  target.Blit(300, 300);
  grab();
  EXPECT_TRUE(near(at(303, 303), 255, 0, 0)) << show(at(303, 303));
  // Target pixel (3, 20) lands at screen (303, 320) and must be black.
  EXPECT_TRUE(near(at(303, 320), 0, 0, 0)) << show(at(303, 320));
  EXPECT_TRUE(near(at(340, 340), 0, 0, 255)) << "the screen's own drawing is untouched";
  other->Blit(400, 300);
  grab();
  EXPECT_TRUE(near(at(403, 303), 0, 255, 0)) << "its neighbour on the page is unchanged";
}

TEST_F(KitContractGl, ScreenReadsSeeThePresentedFrame) {
  // Moves into an empty folder so the shot.png saved below has a place to go.
  testsupport::enter_empty_dir();
  ol::Rect(20, 30, 10, 10).Draw(ol::Rgba(0, 255, 0, 255));
  ol::Canvas::Refresh();
  // After the flip: the kit must read its own frame, not the (now black) front buffer.
  grab();
  EXPECT_TRUE(near(at(25, 35), 0, 255, 0)) << show(at(25, 35));
  EXPECT_FALSE(lit(35, 35));

  ol::Bitmap copy(16, 16);
  // The copy's origin is screen (16, 26), so its pixel (4, 4) is screen (20, 30), the rectangle's
  // corner, and (3, 3) lies just outside it.
  copy.CopyFromScreen(16, 26);
  EXPECT_EQ(copy.GetPixel(4, 4), ol::Rgba(0, 255, 0, 255)) << "screen 20,30";
  EXPECT_EQ(copy.GetPixel(3, 3), ol::Rgba(0, 0, 0, 255));

  // Saving and loading back must give the full 640 x 480 frame with exact colours.
  ASSERT_TRUE(ol::Canvas::Save("shot.png"));
  ol::Bitmap shot;
  ASSERT_TRUE(shot.Load("shot.png", 0));
  EXPECT_EQ(shot.Width(), 640);
  EXPECT_EQ(shot.Height(), 480);
  EXPECT_EQ(shot.GetPixel(25, 35), ol::Rgba(0, 255, 0, 255));
  EXPECT_EQ(shot.GetPixel(35, 35), ol::Rgba(0, 0, 0, 255));
}

// Draws n blits cycling through pics and presents; returns the frame's draw calls.
int frame_of_blits(const std::vector<ol::Bitmap*>& pics, int n) {
  // For pictures up to 40 x 40, positions below 600 and 440 keep each one on screen; pics must not
  // be empty, because the index is taken modulo its size.
  ol::Canvas::Fill(ol::Rgba::BLACK);
  for (int i = 0; i < n; ++i) pics[i % pics.size()]->Blit((float)(i * 7 % 600), (float)(i * 13 % 440), 0.8f);
  ol::Canvas::Refresh();
  // The count belongs to the frame Refresh just presented.
  return ol::Canvas::DrawCallsLastFrame();
}

TEST_F(KitContractGl, SharedTexturesBatchSeparateOnesDoNot) {
  std::vector<std::unique_ptr<ol::Bitmap>> own;
  std::vector<ol::Bitmap*> shared, apart;
  for (int i = 0; i < 8; ++i) {
    // Colours differ per picture: i = 0 gives (20, 200, 0x40) and i = 7 gives (230, 60, 0x40).
    own.push_back(solid(32, 32, (i * 30 + 20) << 16 | (200 - i * 20) << 8 | 0x40));
    shared.push_back(own.back().get());
  }
  ol::Bitmap::ShareTexture(shared);
  for (int i = 0; i < 2; ++i) {
    own.push_back(solid(32, 32, i ? 0xFFFF00 : 0x00FFFF));
    apart.push_back(own.back().get());
  }

  EXPECT_LE(frame_of_blits(shared, 1000), 3) << "one texture page: one batch";
  // A second set shared by a call of its own joins the same page.
  std::vector<ol::Bitmap*> more, mixed;
  for (int i = 0; i < 3; ++i) {
    own.push_back(solid(16, 24, 0x102030 * (i + 1)));
    more.push_back(own.back().get());
  }
  ol::Bitmap::ShareTexture(more);
  // Even indices take shared[i] and odd ones more[i / 2]: shared 0, more 0, shared 2, more 1,
  // shared 4, more 2.
  for (int i = 0; i < 6; ++i) mixed.push_back(i % 2 ? more[i / 2] : shared[i]);
  EXPECT_LE(frame_of_blits(mixed, 1000), 3) << "pictures of two shared sets in turn";
  // Alternating two separate textures forces a switch on nearly every blit, so at least half of
  // 1000 must be separate calls.
  EXPECT_GE(frame_of_blits(apart, 1000), 500) << "two textures in turn cannot batch";

  // Each picture still shows itself from the shared page, with no seam of a
  // neighbour even when stretched.
  ol::Canvas::Fill(ol::Rgba::BLACK);
  // Stretching 32 x 32 to 64 x 64 makes the page's neighbours the first thing to bleed in at the
  // corners.
  for (int i = 0; i < 8; ++i) shared[i]->BlitStretched((float)(i * 70), 10, 64, 64);
  grab();
  for (int i = 0; i < 8; ++i) {
    int r = i * 30 + 20, g = 200 - i * 20;
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}})
      EXPECT_TRUE(near(at(i * 70 + x, 10 + y), r, g, 0x40)) << "picture " << i << " at " << x << "," << y
                                                            << " " << show(at(i * 70 + x, 10 + y));
    // Column 65 lies past the 64-wide picture and before the next one at 70.
    EXPECT_FALSE(lit(i * 70 + 65, 40));
  }

  // The figure to watch on llvmpipe: a frame of 1,000 blended 32 x 32 quads.
  const int frames = 60;
  auto t0 = std::chrono::steady_clock::now();
  // The time is printed and recorded as a property but not asserted.
  for (int f = 0; f < frames; ++f) frame_of_blits(shared, 1000);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
  std::printf("kit: 1000 batched 32x32 quads: %.2f ms a frame\n", ms);
  RecordProperty("frame_ms_1000_quads", std::to_string(ms));
}

TEST_F(KitContractGl, LogicalScreenFillsABiggerWindowAndPicturesSurviveTheNewMode) {
  auto pic = solid(8, 8, 0xFF8000);
  pic->Blit(0, 0);   // uploaded under the first context
  ol::Canvas::Refresh();
  // An 800 x 600 window with the 640 x 480 projection scales by 1.25, so logical 320 x 240 covers
  // window pixels 0..399 and 0..299.
  ASSERT_TRUE(ol::Setup::SetupScreen(800, 600, false, 32, 8, 0));
  EXPECT_EQ(ol::Setup::GetWindowWidth(), 800);
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Canvas::Fill(ol::Rgba::BLACK);
  ol::Rect(0, 0, 320, 240).Draw(ol::Rgba::WHITE);
  pic->Blit(320, 240);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(ol::Canvas::ReadPixels(px, w, h));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  auto bright = [&](int x, int y) { return px[((size_t)y * 800 + x) * 4] > 128; };
  EXPECT_TRUE(bright(399, 299)) << "logical 320 x 240 is 400 x 300 window pixels";
  EXPECT_FALSE(bright(401, 200));
  EXPECT_FALSE(bright(200, 301));
  // The 8 x 8 picture at logical (320, 240) covers window pixels 400..409; (405, 305) must be
  // 0xFF8000, that is (255, 128, 0).
  const uint8_t* orange = &px[((size_t)305 * 800 + 405) * 4];
  EXPECT_TRUE(orange[0] > 240 && std::abs(orange[1] - 128) < 6 && orange[2] < 10)
      << "a picture drawn before the mode change is drawn again";
  // Restores 640 x 480 because the next test's SetUp asserts that window size.
  ASSERT_TRUE(ol::Setup::SetupScreen(640, 480, false, 32, 8, 0));
}

// The first window of a process: one opened before would be kept.
TEST(KitContractGlSetup, FullScreenRefusedThenWindowedRetryWorks) {
  // In a shared process the test returns early and passes without checking.
  if (!testsupport::in_own_process()) return;
  ASSERT_FALSE(ol::Setup::IsScreenSetUp());
  ASSERT_TRUE(ol::Setup::SetupProgram(true, true, true));
  // Xvfb has no full-screen mode; whatever it says, the windowed retry must open.
  ol::Setup::SetupScreen(640, 480, true, 32, 8, 0);
  ASSERT_TRUE(ol::Setup::SetupScreen(640, 480, false, 32, 8, 0));
  EXPECT_TRUE(ol::Setup::IsScreenSetUp());
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Canvas::Fill(ol::Rgba::BLACK);
  ol::Rect(1, 1, 2, 2).Draw(ol::Rgba::WHITE);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(ol::Canvas::ReadPixels(px, w, h));
  // Rect(1, 1, 2, 2) lights pixel (1, 1) while pixel (0, 0) stays black; rows are indexed by the
  // reported width.
  EXPECT_EQ(px[((size_t)1 * w + 1) * 4], 255);
  EXPECT_EQ(px[0], 0);
  ol::Canvas::Refresh();
}

TEST(KitContractGlSetup, PackedColoursAtTheScreensDepth) {
  open_window();
  ASSERT_EQ(get_color_depth(), 32);
  // At 32 bits a packed makecol value unpacked by Rgba must give back the same channels.
  EXPECT_EQ(ol::Rgba(makecol(255, 51, 0), 255), ol::Rgba(255, 51, 0, 255));
}

}  // namespace

namespace {
TEST(KitContractGlSetup, StartingTheProgramAgainKeepsTheWindow) {
  open_window();
  // Several parts of a program (and several test files) may each ask for
  // the set-up; the second time must neither fail nor lose the screen.
  ASSERT_TRUE(ol::Setup::SetupProgram(true, true, true));
  ASSERT_TRUE(ol::Setup::IsScreenSetUp());
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Canvas::Fill(ol::Rgba::BLACK);
  ol::Rect(5, 5, 1, 1).Draw(ol::Rgba::WHITE);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(ol::Canvas::ReadPixels(px, w, h));
  // Rect(5, 5, 1, 1) must light pixel (5, 5) after the second set-up.
  EXPECT_EQ(px[((size_t)5 * w + 5) * 4], 255);
}
}  // namespace

namespace {
// The screen frozen into a bitmap the way the game does it: copy the screen,
// draw the copy into a 640 x 480 target in the target's own pixels (the
// projection from before the 640 x 480 one), then back to the screen.
TEST_F(KitContractGl, ScreenFrozenIntoABitmapThroughTheOldProjection) {
  // A 40 x 20 rectangle covering x 100..139 and y 100..119, which the checks below probe at both
  // inner and outer edges.
  ol::Rect(100, 100, 40, 20).Draw(ol::Rgba(255, 0, 0, 255));
  ol::Bitmap frozen(640, 480);
  // The shot is as large as the window, so the whole window is copied whatever its size.
  ol::Bitmap shot(ol::Setup::GetWindowWidth(), ol::Setup::GetWindowHeight());
  shot.CopyFromScreen(0, 0);
  ol::Canvas::SetTo(frozen);
  ol::Settings::RestoreOldProjection();
  ol::Canvas::Fill(ol::Rgba::BLACK);
  // Stretched into the 640 x 480 target, which gives a 1:1 copy when the window is 640 x 480.
  shot.BlitStretched(0, 0, 640, 480, 1.0f);
  ol::Canvas::Refresh();
  ol::Canvas::SetToScreen();
  ol::Settings::SetOrthographicProjection(640, 480);
  // Destroyed here, after its last use in the blit above.
  shot.Destroy();

  EXPECT_EQ(frozen.GetPixel(100, 100), ol::Rgba(255, 0, 0, 255));
  EXPECT_EQ(frozen.GetPixel(139, 119), ol::Rgba(255, 0, 0, 255));
  EXPECT_EQ(frozen.GetPixel(140, 119), ol::Rgba(0, 0, 0, 255));
  EXPECT_EQ(frozen.GetPixel(100, 120), ol::Rgba(0, 0, 0, 255));

  // Later drawing goes to the screen in logical coordinates again.
  ol::Canvas::Fill(ol::Rgba::BLACK);
  // Drawn back at the origin, the frozen frame must show the red rectangle at its old place, with
  // new drawing placed in logical coordinates.
  frozen.Blit(0, 0);
  ol::Rect(600, 400, 10, 10).Draw(ol::Rgba::WHITE);
  grab();
  EXPECT_TRUE(near(at(120, 110), 255, 0, 0)) << show(at(120, 110));
  EXPECT_TRUE(near(at(605, 405), 255, 255, 255)) << show(at(605, 405));
}
}  // namespace
