#include <allegro.h>

#include "combat_support.h"

namespace {

using combattest::Combat;

class Explosions : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    worldtest::fill_set(explode1, 30);
    worldmap.reset();  // 20 x 15: every glide stays at the top-left
    global.aiscrolldivider = 1;
  }
  void TearDown() override {
    explode1.destroy();
    Combat::TearDown();
  }
  // The pictures of explode1 queued in the current draw queue.
  static std::vector<int> pictures() {
    std::vector<int> out;
    for (const drawthing& d : drawqueue)
      for (int k = 0; k < explode1.count; k++)
        if (d.type == DQ_BLIT && d.bmp == explode1.bitmaps[k]) out.push_back(k);
    return out;
  }
};

TEST_F(Explosions, OneExplosionTickByTick) {
  global.particles = 1;
  var.state = PS_EXPLODES;
  _unit* u = add(1, UNIT_TANK, 8, 6);
  u->kill();
  ASSERT_EQ(boom.size(), 1u);
  EXPECT_EQ(any_unit_here(8, 6), u->code());
  std::vector<int> shown;
  int sparks = 0;
  int n = 0, r = 0;
  while (r == 0 && n < 100) {
    drawqueue.clear();
    clear_particles();
    r = do_explodes();
    n++;
    // The view is already there: the tile is cleared on the first tick.
    EXPECT_EQ(any_unit_here(8, 6), -1);
    for (int k : pictures()) shown.push_back(k);
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_BLIT) {
        EXPECT_EQ(d.x, 8 * 32);
        EXPECT_EQ(d.y, 6 * 32);
      }
    for (const _particle& p : p_effects) sparks += p.type == PART_SPARK;
  }
  EXPECT_EQ(n, 20);
  // Frames 1.5 apart, cut to whole pictures; picture 0 never shows.
  EXPECT_EQ(shown, (std::vector<int>{1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 24, 25, 27, 28}));
  EXPECT_EQ(sparks, 19);
  EXPECT_EQ(boom[0].active, 0);
  var.state = PS_NOTHING_HAPPENING;
  EXPECT_FALSE(check_explodes());
  EXPECT_TRUE(boom.empty());
}

TEST_F(Explosions, EachExplosionGlidesToItsTile) {
  worldmap.length = 50;
  var.state = PS_EXPLODES;
  _unit* far = add(1, UNIT_TANK, 30, 6);
  _unit* near = add(1, UNIT_TANK, 8, 6);
  far->kill();
  near->kill();
  // One tile a tick: 22 ticks to bring (30, 6) to view column 8, the
  // animation starting on the tick of arrival, 19 more ticks to its end.
  for (int n = 1; n <= 21; n++) {
    ASSERT_EQ(do_explodes(), 0);
    ASSERT_EQ(worldmap.scrollx, n);
    ASSERT_EQ(any_unit_here(30, 6), far->code()) << "still drawn while the view glides, tick " << n;
  }
  EXPECT_EQ(do_explodes(), 0);
  EXPECT_EQ(any_unit_here(30, 6), -1);
  EXPECT_EQ(any_unit_here(8, 6), near->code());
  for (int n = 23; n <= 40; n++) ASSERT_EQ(do_explodes(), 0);
  EXPECT_EQ(do_explodes(), 1);
  EXPECT_EQ(boom[0].active, 0);
  EXPECT_EQ(boom[1].active, 1);
  // The second, back at the left edge, with its own glide.
  int n = 1;
  while (do_explodes() == 0 && n < 100) n++;
  EXPECT_EQ(n, 22 + 19);
  EXPECT_EQ(worldmap.scrollx, 0);
  EXPECT_EQ(any_unit_here(8, 6), -1);
  EXPECT_EQ(boom[1].active, 0);
}

TEST_F(Explosions, NothingQueuedEndsAtOnce) {
  EXPECT_EQ(do_explodes(), 1);
  // A queue emptied by a turn start in the middle of an explosion.
  add(1, UNIT_TANK, 3, 3)->kill();
  EXPECT_EQ(do_explodes(), 0);
  boom.clear();
  EXPECT_EQ(do_explodes(), 1);
  // An explosion queued at a position outside the grid plays without
  // touching any tile.
  init_explode(60, -2);
  worldmap.length = 50;
  int n = 1;
  while (do_explodes() == 0 && n < 200) n++;
  EXPECT_LT(n, 200);
}

TEST_F(Explosions, ATurnStartInTheMiddleOfAnExplosionLeavesTheNextOneWhole) {
  worldmap.length = 50;
  var.state = PS_EXPLODES;
  add(1, UNIT_TANK, 8, 6)->kill();
  ASSERT_EQ(do_explodes(), 0);  // under way, the view already at it
  init_logic();                 // the turn passes (time up) and empties the queue
  // The next wreck takes the same place in the queue and needs a glide of its own.
  _unit* next = add(1, UNIT_TANK, 30, 6);
  next->kill();
  var.state = PS_EXPLODES;
  int n = 1;
  while (do_explodes() == 0 && n < 200) n++;
  EXPECT_LT(n, 200);
  EXPECT_EQ(any_unit_here(30, 6), -1) << "the wreck was left standing on its tile";
  EXPECT_GT(worldmap.scrollx, 0) << "the view never went to it";
}

class DefeatSequence : public Explosions {
 protected:
  static int run(int limit = 1000) {
    for (int n = 1; n <= limit; n++) {
      destroy_theplayers_units();
      if (var.state == PS_NOTHING_HAPPENING) return n;
    }
    return -1;
  }
};

TEST_F(DefeatSequence, UnitsExplodeInSlotOrder) {
  global.particles = 1;
  for (int slot : {0, 7, 12}) player[1].units[slot].create(UNIT_INFANTRY, slot, 3, 1, slot);
  _unit* other = add(0, UNIT_TANK, 5, 5);
  var.defeated = 1;
  var.state = PS_DEFEATED;
  destroy_theplayers_units();
  ASSERT_FALSE(p_effects.empty());
  EXPECT_EQ(p_effects[0].type, PART_TEXT);
  EXPECT_EQ(p_effects[0].text, "Player 2 Defeated");
  EXPECT_EQ(p_effects[0].x, 320 - normal.Width("Player 2 Defeated") / 2);
  EXPECT_EQ(player[1].units[0].exists, 0);
  EXPECT_EQ(player[1].units[7].exists, 1);
  // Slot 0's explosion takes calls 1-20, slots 1-6 a call each, slot 7's
  // explosion 27-46, slots 8-11, slot 12's explosion 51-70, then slots 13-49
  // a call each and the call that finds slot 50.
  for (int n = 2; n <= 26; n++) destroy_theplayers_units();
  EXPECT_EQ(player[1].units[7].exists, 1);
  destroy_theplayers_units();
  EXPECT_EQ(player[1].units[7].exists, 0);
  for (int n = 28; n <= 50; n++) destroy_theplayers_units();
  EXPECT_EQ(player[1].units[12].exists, 1);
  destroy_theplayers_units();
  EXPECT_EQ(player[1].units[12].exists, 0);
  const int rest = run();
  EXPECT_EQ(51 + rest, 108);
  EXPECT_EQ(other->exists, 1);
  for (int slot : {0, 7, 12}) EXPECT_EQ(any_unit_here(slot, 3), -1);
  // Re-armed: a side with no units left takes 51 calls.
  var.state = PS_DEFEATED;
  EXPECT_EQ(run(), 51);
}

TEST_F(DefeatSequence, QueuedExplosionsPlayFirstAndNoTextWithoutParticles) {
  global.particles = 0;
  player[2].units[0].create(UNIT_TANK, 4, 4, 2, 0);
  _unit* wreck = add(0, UNIT_MECH, 9, 9);
  wreck->kill();
  var.defeated = 2;
  var.state = PS_DEFEATED;
  for (int n = 1; n <= 20; n++) destroy_theplayers_units();
  EXPECT_TRUE(p_effects.empty());
  EXPECT_EQ(any_unit_here(9, 9), -1);
  EXPECT_EQ(player[2].units[0].exists, 1);
  destroy_theplayers_units();
  EXPECT_EQ(player[2].units[0].exists, 0);
  EXPECT_EQ(21 + run(), 20 + 20 + 49 + 1);
  // A side number no side has ends at once.
  var.defeated = 7;
  var.state = PS_DEFEATED;
  EXPECT_EQ(run(), 1);
}

class PowerFlash : public Explosions {};

TEST_F(PowerFlash, PortraitThenNameThenDone) {
  ol::Bitmap portrait(64, 64);
  officers[2].avatar = &portrait;
  officers[2].setpowername("Iron Rain");
  const int colour = player_color(2);
  std::vector<int> results;
  for (int n = 1; n <= 176; n++) {
    drawqueue.clear();
    results.push_back(do_powerflash(2));
    const drawthing* stretch = nullptr;
    const drawthing* fill = nullptr;
    const drawthing* text = nullptr;
    for (const drawthing& d : drawqueue) {
      if (d.type == DQ_STRETCH_SPRITE) stretch = &d;
      if (d.type == DQ_RECTFILL) fill = &d;
      if (d.type == DQ_TEXTOUT) text = &d;
    }
    if (n == 1) {
      ASSERT_TRUE(stretch && fill);
      EXPECT_EQ(stretch->bmp, &portrait);
      EXPECT_EQ(stretch->w, 0);
      EXPECT_EQ(stretch->x, 320);
      EXPECT_FLOAT_EQ(stretch->alpha, 1.0f);
      EXPECT_FLOAT_EQ(fill->alpha, 0.0f);
      EXPECT_EQ(fill->color, colour);
      EXPECT_EQ(fill->w, 640);
      EXPECT_EQ(fill->h, 480);
    }
    if (n == 51) {
      // t = 50: 50 * 6 = 300 square, corner 150 up and left of the centre.
      ASSERT_TRUE(stretch);
      EXPECT_EQ(stretch->w, 300);
      EXPECT_EQ(stretch->h, 300);
      EXPECT_EQ(stretch->x, 170);
      EXPECT_EQ(stretch->y, 90);
      EXPECT_NEAR(fill->alpha, 0.5f, 1e-6);
    }
    if (n == 100) {
      // t = 99: 99 * 10.9 = 1079.1.
      ASSERT_TRUE(stretch);
      EXPECT_EQ(stretch->w, 1079);
      EXPECT_EQ(stretch->x, 320 - 539);
      EXPECT_NEAR(stretch->alpha, 0.01f, 1e-5);
      EXPECT_NEAR(fill->alpha, 0.99f, 1e-5);
    }
    if (n == 101) {
      EXPECT_FALSE(stretch);
      ASSERT_TRUE(fill && text);
      EXPECT_FLOAT_EQ(fill->alpha, 1.0f);
      EXPECT_EQ(text->text, "Iron Rain");
      EXPECT_EQ(text->font, &big);
      EXPECT_NEAR(text->alpha, 1 - 1 / 75.0f, 1e-6);
      EXPECT_EQ(text->x, 320 - big.Width("Iron Rain") / 2);
    }
    if (n == 175) {
      ASSERT_TRUE(text);
      EXPECT_NEAR(text->alpha, 0.0f, 1e-6);
    }
    if (n == 176) EXPECT_TRUE(drawqueue.empty());
  }
  for (int n = 0; n < 175; n++) ASSERT_EQ(results[n], 1) << n + 1;
  EXPECT_EQ(results[175], -1);
  // The next power starts from nothing again.
  drawqueue.clear();
  EXPECT_EQ(do_powerflash(2), 1);
  ASSERT_FALSE(drawqueue.empty());
  EXPECT_EQ(drawqueue[0].w, 0);
  for (int n = 2; n <= 176; n++) do_powerflash(2);
  officers[2].avatar = nullptr;
}

TEST_F(PowerFlash, WithoutAnOfficerStillEnds) {
  currentcharacter[1] = nullptr;
  int n = 1;
  while (do_powerflash(1) != -1 && n < 500) n++;
  EXPECT_EQ(n, 176);
  n = 1;
  while (do_powerflash(9) != -1 && n < 500) n++;
  EXPECT_EQ(n, 176);
}

}  // namespace
