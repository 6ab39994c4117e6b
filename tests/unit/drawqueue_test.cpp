/*
 * Checks that each buffer_ writer appends exactly one drawthing recording its command type,
 * geometry, colours, opacity and sources, and that draw_all consumes the queue. The queue is
 * global. The fixture opens Allegro without a window and empties the queue before and after each
 * test, so sizes and indices count from zero. Table-driven rows pair the corner arguments a writer
 * takes with the origin and extent it stores.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include "presentation/draw.h"
#include "support/testdir.h"

namespace {
// Both SetUp and TearDown clear the queue, so commands a failed test leaves behind cannot shift
// another test's indices.
class DrawQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headless Allegro is needed so that makecol can build colours without a window.
    testsupport::headless_allegro();
    drawqueue.clear();
  }
  void TearDown() override { drawqueue.clear(); }
};

// A single 4 x 4 bitmap shared by every test. Only its address is compared against what the
// writers store.
ol::Bitmap* picture() {
  static ol::Bitmap b(4, 4);
  return &b;
}
}  // namespace

// Rect keeps x1 as its origin even when x2 is smaller: (10, 10, 5, 20) stores width 5 - 10 = -5,
// clamped to 0. Extents are the plain difference, so (1, 2) to (31, 42) gives 30 x 40, not 31 x
// 41.
TEST_F(DrawQueue, CornersBecomeOriginAndExtentWithNegativeExtentsAsZero) {
  struct row {
    // Every row's writer shares the argument order (x1, y1, x2, y2, colour, opacity).
    void (*write)(int, int, int, int, int, float);
    int x1, y1, x2, y2;
    int x, y, w, h;
    int type;
  };
  const row rows[] = {
      {buffer_rect, 10, 10, 5, 20, 10, 10, 0, 10, DQ_RECT},
      {buffer_rectfill, 1, 2, 31, 42, 1, 2, 30, 40, DQ_RECTFILL},
      {buffer_rectrounded, 50, 60, 40, 50, 50, 60, 0, 0, DQ_RECTROUNDED},
  };
  for (const row& r : rows) {
    drawqueue.clear();
    r.write(r.x1, r.y1, r.x2, r.y2, makecol(1, 2, 3), 0.5f);
    ASSERT_EQ(drawqueue.size(), 1u);
    const drawthing& d = drawqueue[0];
    EXPECT_EQ(d.type, r.type);
    EXPECT_EQ(d.x, r.x);
    EXPECT_EQ(d.y, r.y);
    EXPECT_EQ(d.w, r.w);
    EXPECT_EQ(d.h, r.h);
    EXPECT_EQ(d.color, makecol(1, 2, 3));
    EXPECT_FLOAT_EQ(d.alpha, 0.5f);
  }
}

// hline(20, 5, 10) stores x 10 with width 10. vline(7, 30, 12) stores y 12 with height 18. The
// order of the ends does not matter.
TEST_F(DrawQueue, LinesStoreTheSmallerEndAndTheDifference) {
  buffer_hline(20, 5, 10, makecol(255, 0, 0), 1.0f);
  buffer_vline(7, 30, 12, makecol(0, 255, 0), 1.0f);
  ASSERT_EQ(drawqueue.size(), 2u);
  EXPECT_EQ(drawqueue[0].type, DQ_HLINE);
  EXPECT_EQ(drawqueue[0].x, 10);
  EXPECT_EQ(drawqueue[0].w, 10);
  EXPECT_EQ(drawqueue[0].y, 5);
  EXPECT_EQ(drawqueue[1].type, DQ_VLINE);
  EXPECT_EQ(drawqueue[1].x, 7);
  EXPECT_EQ(drawqueue[1].y, 12);
  EXPECT_EQ(drawqueue[1].h, 18);
}

TEST_F(DrawQueue, ColoursConvertedWhenQueuedTruncateTheOpacity) {
  // 0.5 * 255 = 127.5, truncated toward zero.
  buffer_circlefill_gradient(100, 100, 8.0f, makecol(255, 0, 0), makecol(0, 0, 255), 0.5f);
  // Three colours, all taking the 0.8 opacity.
  buffer_menuback(0, 0, 100, 50, makecol(64, 64, 64), makecol(128, 128, 128), makecol(192, 192, 192), 0.8f);
  // Four corner colours. The test expects all four to be stored with opacity 255.
  buffer_rectfill_gradient(0, 0, 10, 10, makecol(255, 0, 0), makecol(0, 255, 0), makecol(0, 0, 255),
                           makecol(255, 255, 255));
  ASSERT_EQ(drawqueue.size(), 3u);
  EXPECT_EQ(drawqueue[0].rgba[0], ol::Rgba(255, 0, 0, 127));
  EXPECT_EQ(drawqueue[0].rgba[1], ol::Rgba(0, 0, 255, 127));
  EXPECT_FLOAT_EQ(drawqueue[0].radius, 8.0f);
  // 0.8 * 255 = 204.00001 in float arithmetic; truncation still gives 204.
  EXPECT_EQ(drawqueue[1].rgba[0], ol::Rgba(64, 64, 64, 204));
  EXPECT_EQ(drawqueue[1].rgba[1], ol::Rgba(128, 128, 128, 204));
  EXPECT_EQ(drawqueue[1].rgba[2], ol::Rgba(192, 192, 192, 204));
  // The gradient has no opacity argument: always opaque.
  EXPECT_EQ(drawqueue[2].rgba[2], ol::Rgba(0, 0, 255, 255));
  EXPECT_EQ(drawqueue[2].rgba[3], ol::Rgba(255, 255, 255, 255));
}

TEST_F(DrawQueue, SpriteWritersSetTheirCommandAndFields) {
  ol::Bitmap* b = picture();
  buffer_draw_tinted_sprite(b, 1, 2, makecol(9, 9, 9), 0.25f);
  buffer_draw_sprite_h_flip(b, 3, 4, 0.5f);
  buffer_rotate_sprite(b, 5, 6, 64, 1.0f);
  buffer_rotate_tinted_sprite(b, 7, 8, 255, ol::Rgba(1, 2, 3, 4), 0.75f);
  buffer_stretch_sprite(b, 9, 10, 64, 48, 1.0f);
  // buffer_blit and buffer_draw_sprite both queue DQ_BLIT, so the type alone does not tell them
  // apart.
  buffer_blit(b, 11, 12, 1.0f);
  buffer_draw_sprite(b, 13, 14, 1.0f);
  // Source x 32 is kept in `sx`, and the 32-wide strip in `w`.
  buffer_blit_clipped(b, 15, 16, 32, 0, 32, 32, 1.0f);
  // Clear carries no bitmap, which is why only the first eight commands have their `bmp` checked.
  // It is queued fully opaque.
  buffer_clear_to_color(makecol(10, 20, 30));
  const int types[] = {DQ_TINTED_SPRITE, DQ_SPRITE_H_FLIP, DQ_ROTATE_SPRITE, DQ_ROTATE_TINTED_SPRITE,
                       DQ_STRETCH_SPRITE, DQ_BLIT,         DQ_BLIT,          DQ_BLIT_CLIPPED,
                       DQ_CLEAR_TO_COLOR};
  ASSERT_EQ(drawqueue.size(), 9u);
  for (int i = 0; i < 9; i++) EXPECT_EQ(drawqueue[i].type, types[i]) << i;
  for (int i = 0; i < 8; i++) EXPECT_EQ(drawqueue[i].bmp, b) << i;
  EXPECT_EQ(drawqueue[0].color, makecol(9, 9, 9));
  EXPECT_EQ(drawqueue[2].angle, 64);
  EXPECT_EQ(drawqueue[3].angle, 255);
  EXPECT_EQ(drawqueue[3].rgba[0], ol::Rgba(1, 2, 3, 4));
  EXPECT_EQ(drawqueue[4].w, 64);
  EXPECT_EQ(drawqueue[4].h, 48);
  EXPECT_EQ(drawqueue[7].sx, 32);
  EXPECT_EQ(drawqueue[7].w, 32);
  EXPECT_FLOAT_EQ(drawqueue[8].alpha, 1.0f);
  EXPECT_EQ(drawqueue[8].color, makecol(10, 20, 30));
}

// Changing `s` and the strip after queuing must leave the queued copies alone. Fonts, by contrast,
// are stored by address.
TEST_F(DrawQueue, TextAndStripsAreCopiedIntoTheQueue) {
  std::string s = "Attack";
  ol::LineStrip strip;
  strip.AddToEnd(ol::Vec2D(1, 1));
  strip.AddToEnd(ol::Vec2D(5, 5));
  buffer_textout_ex(normal, s, 1, 2, makecol(0, 0, 0), 1.0f);
  clipped_textout_ex(big, s, 3, 4, 50, makecol(0, 0, 0), 1.0f);
  buffer_linestrip(strip, ol::Rgba(255, 0, 0, 255), ol::Rgba(0, 0, 255, 0));
  s = "changed";
  strip.AddToEnd(ol::Vec2D(9, 9));
  ASSERT_EQ(drawqueue.size(), 3u);
  EXPECT_EQ(drawqueue[0].text, "Attack");
  EXPECT_EQ(drawqueue[0].font, &normal);
  EXPECT_EQ(drawqueue[1].type, DQ_CLIPPED_TEXTOUT);
  EXPECT_EQ(drawqueue[1].w, 50);
  EXPECT_EQ(drawqueue[1].font, &big);
  EXPECT_EQ(drawqueue[2].strip.GetNumOfVertices(), 2);
  EXPECT_EQ(drawqueue[2].rgba[1], ol::Rgba(0, 0, 255, 0));
}

TEST_F(DrawQueue, PaintingWithoutAWindowEmptiesTheQueueAndLeavesTheNormalFontWhite) {
  normal.SetColor(ol::Rgba(10, 20, 30, 255));
  buffer_rectfill(0, 0, 10, 10, makecol(255, 0, 0), 1.0f);
  buffer_textout_ex(normal, "x", 0, 0, makecol(0, 255, 0), 1.0f);
  // Drawing with false empties the queue and sets the normal font back to opaque white, whatever
  // colour it was left in.
  draw_all(false);
  EXPECT_TRUE(drawqueue.empty());
  EXPECT_EQ(normal.GetColor(), ol::Rgba(255, 255, 255, 255));
}
