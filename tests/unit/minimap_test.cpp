// The minimap's colours, its unit markers' blink, the view outline and the fade.
#include <allegro.h>

#include <vector>

#include "core/minimap.h"
#include "world_support.h"

namespace {

// Checks the minimap against a 20 x 15 map: its terrain colours, the size of its picture, the
// blink of its unit markers, its outlines and its fade. The fixture sets the map size before
// `create`, because the picture is sized from the map, and `count` tallies the queued draw items
// of one type. Each test calls `draw` or `check` and then reads `drawqueue`. Tests clear the queue
// between draws, since items pile up across calls.
class Minimap : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    worldmap.length = 20;
    worldmap.height = 15;
    minimap.create();
  }
  void TearDown() override {
    minimap.destroy();
    World::TearDown();
  }
  static int count(int type) {
    int n = 0;
    for (const drawthing& d : drawqueue) n += d.type == type;
    return n;
  }
};

}  // namespace

TEST_F(Minimap, TerrainColours) {
  struct row {
    int set, number;
    int r, g, b;
  };
  const std::vector<row> table = {
      {SET_LAND, 2, 0, 100, 0},       {SET_LAND, 3, 0, 255, 0},       {SET_LAND, 4, 190, 180, 20},
      {SET_LAND, 0, 64, 64, 64},      {SET_LAND, 1, 64, 64, 64},      {SET_LAND, 7, 64, 64, 64},
      {SET_SEA, 1, 200, 200, 250},    {SET_SEA, 0, 0, 0, 255},        {SET_SHOAL, 17, 225, 220, 140},
      {SET_RIVER, 3, 0, 0, 255},      {SET_BUILDINGS, 0, 200, 0, 0},  {SET_BUILDINGS, 1, 0, 0, 200},
      {SET_BUILDINGS, 2, 0, 200, 0},  {SET_BUILDINGS, 3, 200, 200, 0}, {SET_BUILDINGS, 9, 192, 192, 192},
      {SET_BUILDINGS, 5, 200, 0, 0},  {SET_BUILDINGS, 21, 0, 0, 200},  {SET_BUILDINGS, 13, 200, 200, 0},
      {SET_SPECIAL, 0, 128, 128, 255}, {SET_SPECIAL, 1, 0, 0, 0},     {SET_SPECIAL, 2, 0, 0, 255},
  };
  for (const row& r : table)
    EXPECT_EQ(mapcolor(r.set, r.number), makecol(r.r, r.g, r.b)) << r.set << " " << r.number;
}

// At four pixels a tile, 20 x 15 tiles give 80 x 60 pixels, and 50 x 23 tiles give 200 x 92.
TEST_F(Minimap, PictureCoversTheMapAtFourPixelsATile) {
  ASSERT_NE(minimap.bmp, nullptr);
  EXPECT_EQ(minimap.bmp->Width(), 80);
  EXPECT_EQ(minimap.bmp->Height(), 60);
  worldmap.length = 50;
  worldmap.height = 23;
  minimap.blink = 7;
  minimap.alpha = 0.5f;
  // Calling `create` again also resets the blink counter and the fade, so a rebuilt picture starts
  // hidden.
  minimap.create();
  EXPECT_EQ(minimap.bmp->Width(), 200);
  EXPECT_EQ(minimap.bmp->Height(), 92);
  EXPECT_EQ(minimap.blink, 0);
  EXPECT_FLOAT_EQ(minimap.alpha, 0.0f);
}

// The tank at tile (3, 4), drawn from (10, 20), gets its blip at 10 + 3*4 = 22 and 20 + 4*4 = 36.
TEST_F(Minimap, MarkersShowFor49DrawsAndHideFor52) {
  player[2].create_unit(UNIT_TANK, 3, 4, 2);
  player[0].create_unit(UNIT_INFANTRY, 19, 14, 0);
  std::vector<int> shown;
  for (int k = 1; k <= 103; k++) {
    drawqueue.clear();
    minimap.draw(false, 10, 20, false);
    shown.push_back(count(DQ_MAPBLIP));
    if (k == 1) {
      ASSERT_EQ(count(DQ_MAPBLIP), 2);
      for (const drawthing& d : drawqueue)
        if (d.type == DQ_MAPBLIP && d.color == player_color(2)) {
          EXPECT_EQ(d.x, 22);
          EXPECT_EQ(d.y, 36);
        }
    }
  }
  for (int k = 1; k <= 103; k++) {
    // Draws 1 to 49 show both blips and draws 50 to 101 show none, which is 52 draws. At draw 102
    // the blips show again, so one cycle lasts 101 draws.
    const bool on = k <= 49 || k >= 102;
    EXPECT_EQ(shown[k - 1], on ? 2 : 0) << "draw " << k;
  }
}

TEST_F(Minimap, ViewAndMapOutlines) {
  worldmap.scrollx = 3;
  worldmap.scrolly = 2;
  minimap.alpha = 0.5f;
  minimap.draw(false, 1, 1, true);
  ASSERT_EQ(count(DQ_RECT), 2);
  const drawthing& view = drawqueue[drawqueue.size() - 2];
  EXPECT_EQ(view.x, 14);
  EXPECT_EQ(view.y, 10);
  EXPECT_EQ(view.w, 79);
  EXPECT_EQ(view.h, 59);
  EXPECT_EQ(view.color, makecol(255, 255, 255));
  EXPECT_FLOAT_EQ(view.alpha, 0.7f);
  // The map's own outline is one pixel wider and taller than the 80 x 60 picture, and it is black.
  const drawthing& edge = drawqueue.back();
  EXPECT_EQ(edge.x, 1);
  EXPECT_EQ(edge.y, 1);
  EXPECT_EQ(edge.w, 81);
  EXPECT_EQ(edge.h, 61);
  EXPECT_EQ(edge.color, makecol(0, 0, 0));
  ASSERT_EQ(drawqueue.front().type, DQ_BLIT);
  EXPECT_EQ(drawqueue.front().bmp, minimap.bmp);

  drawqueue.clear();
  // With the first flag set, the view outline shrinks to 47 rows and turns black.
  minimap.draw(true, 1, 1, true);
  const drawthing& small = drawqueue[drawqueue.size() - 2];
  EXPECT_EQ(small.h, 47);
  EXPECT_EQ(small.color, makecol(0, 0, 0));
  drawqueue.clear();
  // Without the last flag, only one outline is queued.
  minimap.draw(false, 1, 1, false);
  EXPECT_EQ(count(DQ_RECT), 1);
}

TEST_F(Minimap, FadesInWhileDrawnAndOutAfterwardsOnItsOwn) {
  int ticks = 0;
  while (minimap.alpha < 0.7f && ticks < 100) {
    minimap.draw(false, 1, 1, true);
    minimap.check();
    ticks++;
  }
  EXPECT_EQ(ticks, 24);
  EXPECT_FLOAT_EQ(minimap.alpha, 0.7f);
  EXPECT_FALSE(minimap.drawn);

  drawqueue.clear();
  // Once `drawn` is cleared, `check` alone lowers alpha by 0.05. It also queues the picture at its
  // last spot, so the map fades out in place.
  minimap.check();
  EXPECT_NEAR(minimap.alpha, 0.65f, 1e-6);
  EXPECT_EQ(count(DQ_BLIT), 1);
  EXPECT_EQ(count(DQ_RECT), 2);
  EXPECT_EQ(drawqueue.front().x, 1);
  EXPECT_FALSE(minimap.drawn);
  int more = 1;
  while (minimap.alpha > 0 && more < 100) {
    minimap.check();
    more++;
  }
  // From 0.7 down in steps of 0.05 takes 14 checks. Float rounding can add one more, so 15 is also
  // accepted.
  EXPECT_GE(more, 14);
  EXPECT_LE(more, 15);
  drawqueue.clear();
  // At alpha 0, `check` queues nothing.
  minimap.check();
  EXPECT_FLOAT_EQ(minimap.alpha, 0.0f);
  EXPECT_TRUE(drawqueue.empty());
}
