/*
 * These tests cover battle shots. create_battleshot adds a shot to the shared bshot vector. Each
 * call to do_battleshots moves every active shot one tick, queues one trail line strip per shot
 * onto drawqueue and emits particles. It returns true on the first call that finds nothing left in
 * flight, and by then bshot is empty. The tests check how shots start, how long they fly, where
 * they end, their colours, how trails grow, trail screen offsets, delayed volleys, and
 * battle_attack driving a whole volley.
 */
#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "combat_support.h"

namespace {

using combattest::Combat;

class BattleShots : public Combat {
 protected:
  // Flies the only shot in the volley until it ends; the ticks it flew.
  static int fly() {
    int ticks = 0;
    while (bshot[0].active && ticks < 100) {
      do_battleshots();
      ticks++;
    }
    return ticks;
  }
  // Counts the line strips queued since drawqueue was last cleared; a single flying shot should
  // add exactly one per tick.
  static int linestrips() {
    int n = 0;
    for (const drawthing& d : drawqueue) n += d.type == DQ_LINESTRIP;
    return n;
  }
};

TEST_F(BattleShots, MuzzlePointsByFacing) {
  _unit u;
  u.create(UNIT_TANK, 3, 3, 0, 0);
  struct mcase {
    int dir, x, y;
  } cases[] = {{DIR_RIGHT, 24, 16}, {DIR_DOWN, 16, 24}, {DIR_UP, 16, 8}, {DIR_LEFT, 8, 16}};
  for (const mcase& c : cases) {
    u.direction = (short)c.dir;
    EXPECT_EQ(bulletpoints(&u, nullptr), (std::vector<_loc>{_loc(c.x, c.y)})) << c.dir;
  }
}

TEST_F(BattleShots, StraightKindsEndOnTheTarget) {
  struct kcase {
    int kind, life, trail;
    float endy;  // offset of the end point from the aim point
  } cases[] = {
      {SHOT_BULLETS, 10, 3, 0},   {SHOT_SHELL, 5, 3, 0},      {SHOT_MISSILE, 20, 5, 0},
      {SHOT_TORPEDO, 30, 10, 0},
      // Thrown up at dy/20 - 9 and pulled down 0.9 a tick: 20 * -9 + 0.9 * 190.
      {SHOT_ARC, 20, 3, -9},
      // 0.225 a tick over 10 ticks: 0.225 * 45.
      {SHOT_BOMBS, 10, 2, 10.125f},
  };
  for (const kcase& c : cases) {
    SCOPED_TRACE(c.kind);
    bshot.clear();
    // The start point is jittered by a few pixels, so the checks below accept x in 97..102 and y
    // in 197..202.
    create_battleshot(c.kind, 100, 200, 196, 120, 0, SFX_TANKFIRE, -1);
    ASSERT_EQ(bshot.size(), 1u);
    const _battleshot& s = bshot[0];
    EXPECT_EQ(s.life, c.life);
    EXPECT_EQ(s.traillength, c.trail);
    EXPECT_GE(s.x, 97);
    EXPECT_LE(s.x, 102);
    EXPECT_GE(s.y, 197);
    EXPECT_LE(s.y, 202);
    EXPECT_EQ(s.targetx, 196);
    EXPECT_EQ(s.targety, 120);
    EXPECT_EQ(s.sound, SFX_TANKFIRE);
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(s.sounded);
    EXPECT_EQ(fly(), c.life);
    EXPECT_NEAR(bshot[0].x, 196, 1e-3);
    EXPECT_NEAR(bshot[0].y, 120 + c.endy, 1e-3);
    EXPECT_TRUE(bshot[0].sounded);
    // The last flying tick only deactivates the shot, so one more call is needed to report the
    // volley done and empty bshot.
    EXPECT_TRUE(do_battleshots()) << "the call after the last shot ends reports the volley done";
    EXPECT_TRUE(bshot.empty());
  }
  // A shell from exactly 96 pixels away covers 19.2 a tick.
  bshot.clear();
  create_battleshot(SHOT_SHELL, 100, 100, 196, 100, 0, 0, -1);
  const float startx = bshot[0].x;
  EXPECT_FLOAT_EQ(bshot[0].velx, (196 - startx) / 5);
  // The start may be jittered, so the exact speed is checked only for an unjittered start: 96 / 5
  // ticks = 19.2.
  if (startx == 100) EXPECT_FLOAT_EQ(bshot[0].velx, 19.2f);
}

TEST_F(BattleShots, KindsColoursAndTrails) {
  const ol::Rgba white(1.0, 1.0, 1.0, 1.0), yellow(1.0, 1.0, 0.0, 1.0);
  struct ccase {
    int kind;
    ol::Rgba head, tail;
  } cases[] = {
      {SHOT_BULLETS, yellow, white},
      {SHOT_SHELL, white, white},
      {SHOT_ARC, white, ol::Rgba(0.0, 0.0, 0.0, 0.0)},
      {SHOT_BOMBS, ol::Rgba(0.8, 0.8, 0.8, 1.0), ol::Rgba(0.8, 0.8, 0.8, 1.0)},
      {SHOT_TORPEDO, ol::Rgba(1.0, 1.0, 1.0, 0.9), ol::Rgba(1.0, 1.0, 1.0, 0.0)},
      {SHOT_MISSILE, yellow, ol::Rgba(1.0, 0.0, 0.0, 0.5)},
  };
  for (const ccase& c : cases) {
    SCOPED_TRACE(c.kind);
    bshot.clear();
    create_battleshot(c.kind, 10, 10, 400, 10, 0, 0, -1);
    EXPECT_TRUE(bshot[0].headcolor == c.head);
    EXPECT_TRUE(bshot[0].tailcolor == c.tail);
    // The trail grows by one a tick up to its length, newest first.
    int most = 0;
    while (bshot[0].active) {
      drawqueue.clear();
      do_battleshots();
      ASSERT_EQ(linestrips(), 1);
      const drawthing& d = drawqueue.back();
      most = std::max(most, d.strip.GetNumOfVertices());
      EXPECT_LE(d.strip.GetNumOfVertices(), bshot[0].traillength);
      EXPECT_FLOAT_EQ(d.strip.Vertices()[0].x, bshot[0].x);
      EXPECT_TRUE(d.rgba[0] == c.head);
      EXPECT_TRUE(d.rgba[1] == c.tail);
    }
    EXPECT_EQ(most, bshot[0].traillength);
  }
  // The Rockets' arc keeps 20.
  bshot.clear();
  // A last argument of -1 keeps the kind's own trail length, while 20 overrides it.
  create_battleshot(SHOT_ARC, 10, 10, 400, 10, 0, 0, 20);
  EXPECT_EQ(bshot[0].traillength, 20);
  int most = 0;
  while (bshot[0].active) {
    drawqueue.clear();
    do_battleshots();
    most = std::max(most, drawqueue.back().strip.GetNumOfVertices());
  }
  EXPECT_EQ(most, 20);
}

TEST_F(BattleShots, TrailsAreInScreenPixels) {
  // Scroll is counted in 32-pixel tiles: 3 * 32 = 96 and 2 * 32 = 64. With the offsets this gives
  // x - 91 and y - 57.
  worldmap.scrollx = 3;
  worldmap.scrolly = 2;
  worldmap.offsetx = 5;
  worldmap.offsety = 7;
  create_battleshot(SHOT_TORPEDO, 200, 150, 300, 150, 0, 0, -1);
  const _battleshot& s = bshot[0];
  ASSERT_EQ(s.trail.GetNumOfVertices(), 1);
  EXPECT_FLOAT_EQ(s.trail.Vertices()[0].x, s.x - 96 + 5);
  EXPECT_FLOAT_EQ(s.trail.Vertices()[0].y, s.y - 64 + 7);
  drawqueue.clear();
  do_battleshots();
  const ol::LineStrip& t = drawqueue.back().strip;
  ASSERT_EQ(t.GetNumOfVertices(), 2);
  // The newest vertex is first and follows the shot after it moves.
  EXPECT_FLOAT_EQ(t.Vertices()[0].x, bshot[0].x - 91);
  EXPECT_FLOAT_EQ(t.Vertices()[0].y, bshot[0].y - 57);
}

TEST_F(BattleShots, VolleyOfTenBulletsEndsOnThe38thCall) {
  // Bullet i waits 3 * i calls, so bullet 9 waits 27. It sounds and starts on call 28 and flies
  // its 10 ticks to end on call 37. Call 38 then finds nothing active and returns true.
  for (int i = 0; i < 10; i++) create_battleshot(SHOT_BULLETS, 100, 100, 164, 100, 3 * i, SFX_AUTOGUN, -1);
  int calls = 0;
  bool done = false;
  while (!done && calls < 100) {
    done = do_battleshots();
    calls++;
    if (calls == 27) {
      EXPECT_FALSE(bshot[9].sounded);
      EXPECT_EQ(bshot[9].delay, 0);
    }
    if (calls == 28) EXPECT_TRUE(bshot[9].sounded);
    if (calls == 37) EXPECT_FALSE(bshot[9].active);
    if (calls == 36) EXPECT_TRUE(bshot[9].active);
  }
  EXPECT_EQ(calls, 38);
  EXPECT_TRUE(bshot.empty());
  // Nothing in flight: done at once.
  EXPECT_TRUE(do_battleshots());
}

TEST_F(BattleShots, VolleyFromBattleAttack) {
  _unit* aa = add(0, UNIT_ANTI_AIR, 5, 5);
  _unit* cop = add(1, UNIT_B_COPTER, 6, 5);
  // Starts at 1 so the call that returns true is counted too.
  int calls = 1;
  while (!battle_attack(aa, cop) && calls < 100) calls++;
  EXPECT_EQ(calls, 38);
  // The health of the shooter sets the size of the volley: 4.5 shows as 5.
  aa->health = 4.5f;
  calls = 1;
  bool first = true;
  while (!battle_attack(aa, cop) && calls < 100) {
    if (first) EXPECT_EQ(bshot.size(), 5u);
    first = false;
    calls++;
  }
  // Five bullets with delays 0..12: the last waits 3 * 4 calls, flies 10 ticks, then one more call
  // reports done.
  EXPECT_EQ(calls, 3 * 4 + 10 + 1);
}

TEST_F(BattleShots, LaunchSmokeAndImpactFire) {
  // Particles are only counted with this setting on; bullets still make none.
  global.particles = 1;
  struct pcase {
    int kind, smoke, fire;
  } cases[] = {{SHOT_BULLETS, 0, 0}, {SHOT_SHELL, 1, 0},   {SHOT_ARC, 1, 1},
               {SHOT_BOMBS, 0, 3},   {SHOT_TORPEDO, 0, 1}, {SHOT_MISSILE, 1, 0}};
  for (const pcase& c : cases) {
    SCOPED_TRACE(c.kind);
    clear_particles();
    bshot.clear();
    create_battleshot(c.kind, 100, 100, 300, 100, 0, 0, -1);
    int smoke = 0;
    for (const _particle& p : p_effects) smoke += p.type == PART_SMOKE;
    EXPECT_EQ(smoke, c.smoke);
    clear_particles();
    // Fire is counted only from the flight, since the launch smoke was cleared just before.
    fly();
    int fire = 0;
    for (const _particle& p : p_effects) {
      if (p.type != PART_FIRE) continue;
      fire++;
      const float x = bshot[0].x, y = bshot[0].y;
      // Arcs burn 6 below their end point, torpedoes on it, bombs scattered
      // 4 to either side and up to 6 above.
      if (c.kind == SHOT_ARC) {
        // The fire positions are whole pixels, so the expected values truncate the shot's float
        // position.
        EXPECT_EQ(p.x, (int)x);
        EXPECT_EQ(p.y, (int)(y + 6));
      }
      if (c.kind == SHOT_TORPEDO) {
        EXPECT_EQ(p.x, (int)x);
        EXPECT_EQ(p.y, (int)y);
      }
      if (c.kind == SHOT_BOMBS) {
        EXPECT_GE(p.x, (int)(x - 4));
        EXPECT_LE(p.x, (int)(x + 3));
        EXPECT_GE(p.y, (int)(y - 6));
        EXPECT_LE(p.y, (int)y);
      }
    }
    EXPECT_EQ(fire, c.fire);
  }
}

}  // namespace
