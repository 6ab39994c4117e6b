// The minimap's terrain picture painted in a real GL window: a tile's colour,
// building outlines and teleporter points, read back from the bitmap.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/map.h"
#include "core/minimap.h"
#include "kit/ol.h"
#include "support/gl_window.h"
#include "presentation/draw.h"
#include "presentation/retired.h"

namespace {

// The screen as start-up leaves it: a fresh 640 x 480 mode with the game's
// projection set once, whatever the tests before left behind.
void open_window() {
  testsupport::open_gl_window();
  ASSERT_TRUE(ol::Setup::SetupScreen(640, 480, false, 32, 8, 0));
  ol::Settings::SetOrthographicProjection(640, 480);
}

std::string rgb(uint32_t argb) {
  return std::to_string((argb >> 16) & 255) + "," + std::to_string((argb >> 8) & 255) + "," +
         std::to_string(argb & 255);
}

std::string at(int x, int y) { return rgb(minimap.bmp->GetPixelPacked(x, y)); }

}  // namespace

TEST(MinimapGl, TerrainOutlinesAndTeleporterPoints) {
  open_window();
  ol::Settings::SetPointSize(2);
  worldmap.reset();
  worldmap.length = 6;
  worldmap.height = 4;
  for (int x = 0; x < 6; x++)
    for (int y = 0; y < 4; y++) worldmap.tiles[x][y].change_type(SET_LAND, 3);
  worldmap.tiles[1][0].change_type(SET_BUILDINGS, 2);  // player 2's headquarters
  worldmap.tiles[2][0].change_type(SET_BUILDINGS, 9);  // a neutral base
  worldmap.tiles[3][0].change_type(SET_SPECIAL, 0);    // a teleporter
  worldmap.tiles[4][0].change_type(SET_LAND, 4);
  minimap.create();
  ASSERT_NE(minimap.bmp, nullptr);
  ASSERT_EQ(minimap.bmp->Width(), 24);
  ASSERT_EQ(minimap.bmp->Height(), 16);

  EXPECT_EQ(at(0, 0), "0,255,0");
  EXPECT_EQ(at(3, 3), "0,255,0");
  EXPECT_EQ(at(23, 15), "0,255,0");
  EXPECT_EQ(at(17, 2), "190,180,20");
  // Headquarters: white 3 x 3 outline, green inside it and in the fourth row and column.
  EXPECT_EQ(at(4, 0), "255,255,255");
  EXPECT_EQ(at(6, 2), "255,255,255");
  EXPECT_EQ(at(5, 1), "0,200,0");
  EXPECT_EQ(at(7, 3), "0,200,0");
  // Neutral base: light grey with a grey outline.
  EXPECT_EQ(at(8, 0), "128,128,128");
  EXPECT_EQ(at(9, 1), "192,192,192");
  // Teleporter: white points of two pixels over its colour.
  EXPECT_EQ(at(13, 0), "255,255,255");
  EXPECT_EQ(at(12, 2), "255,255,255");
  EXPECT_EQ(at(15, 1), "255,255,255");
  minimap.destroy();
  EXPECT_EQ(minimap.bmp, nullptr);
}

// A screen may queue the minimap and then make it anew in the same tick (a
// preview shown, then the chosen map loaded): the frame still shows the picture
// that was queued, and the old picture lives until the loop releases it.
TEST(MinimapGl, PictureQueuedThenMadeAnewInOneTick) {
  open_window();
  worldmap.reset();
  worldmap.length = 5;
  worldmap.height = 5;
  for (int x = 0; x < 5; x++)
    for (int y = 0; y < 5; y++) worldmap.tiles[x][y].change_type(SET_LAND, 3);
  minimap.create();
  minimap.alpha = 1.0f;
  drawqueue.clear();
  release_retired_bitmaps();
  minimap.draw(false, 100, 100, false);

  for (int x = 0; x < 5; x++)
    for (int y = 0; y < 5; y++) worldmap.tiles[x][y].change_type(SET_SEA, 0);
  minimap.create();
  EXPECT_EQ(retired_bitmap_count(), 1);
  EXPECT_EQ(at(2, 2), "0,0,255") << "the new picture shows the sea";

  draw_all(false);
  std::vector<uint8_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(ol::Canvas::ReadPixels(frame, w, h));
  ASSERT_EQ(w, 640);
  const uint8_t* p = &frame[((size_t)110 * 640 + 110) * 4];
  EXPECT_EQ(std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]), "0,255,0")
      << "the frame shows the land picture that was queued";

  release_retired_bitmaps();
  EXPECT_EQ(retired_bitmap_count(), 0);
  minimap.destroy();
  release_retired_bitmaps();
}
