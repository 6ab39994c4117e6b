/*
 * Tests the particle effects: each test makes particles with create_particle, then steps them with
 * tick() and checks the draw commands that pass queued and what is left in p_effects. tick()
 * empties drawqueue and runs one do_particles pass against the world map's current view. The
 * fixture resets the map, turns the particle setting on and empties the particle list and the draw
 * queue before and after each test, so no test sees another's particles. The setting only gates
 * creation: particles already alive keep playing out when it is off.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/map.h"
#include "presentation/draw.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "support/testdir.h"

namespace {
class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    worldmap.reset();
    // create_particle refuses to create anything while this is 0, so each test starts able to
    // create.
    global.particles = 1;
    clear_particles();
    drawqueue.clear();
  }
  void TearDown() override {
    clear_particles();
    drawqueue.clear();
  }
  // One tick; returns how many commands it queued.
  size_t tick() {
    // Cleared first so the returned size counts only this pass's commands, and drawqueue[0] is the
    // first particle drawn in it.
    drawqueue.clear();
    do_particles(worldmap.view_left(), worldmap.view_top());
    return drawqueue.size();
  }
};
}  // namespace

TEST_F(Particles, EachKindLivesItsLifeDrawnOnEveryTickIncludingTheLast) {
  struct row {
    int kind;
    int life;
    size_t per_draw;  // commands one drawing queues
  };
  const row rows[] = {
      {PART_SPARK, 8, 1},    {PART_EXHAUST, 10, 1}, {PART_SMOKE, 25, 1}, {PART_CONTRAIL, 10, 1},
      {PART_WAKE, 30, 1},    {PART_STREAK, 20, 5},  {PART_TEXT, 50, 1},  {PART_RING, 25, 1},
      {PART_BEAM, 16, 2},
  };
  for (const row& r : rows) {
    clear_particles();
    // The middle of the screen: even the fastest streak (14 a tick for 20
    // ticks) stays on it.
    create_particle(320, 240, r.kind);
    ASSERT_EQ(p_effects.size(), 1u);
    EXPECT_EQ(p_effects[0].life, r.life) << "kind " << r.kind;
    int ticks = 0;
    // The cap of 100 keeps a particle that never dies from hanging the loop; the count then fails
    // against r.life instead.
    while (p_effects[0].alive && ticks < 100) {
      EXPECT_EQ(tick(), r.per_draw) << "kind " << r.kind << " tick " << ticks;
      ticks++;
    }
    // A particle is drawn once for each point of its starting life. A spark starts at 8 and is
    // drawn at lives 7 down to 0, so 8 draws, the last on the tick its life reaches 0.
    EXPECT_EQ(ticks, r.life) << "kind " << r.kind;
    // Dead, but the list is kept until a whole pass finds nothing alive.
    EXPECT_EQ(p_effects.size(), 1u);
    // This pass draws nothing and, finding no particle alive, empties the list.
    EXPECT_EQ(tick(), 0u);
    EXPECT_TRUE(p_effects.empty()) << "kind " << r.kind;
  }
}

TEST_F(Particles, SparkGrowsFromZeroToTwoInItsColour) {
  create_particle(320, 240, PART_SPARK, makecol(255, 128, 0), "");
  // Integer division: life 7 gives 3 / 5 = 0, life 3 gives 7 / 5 = 1, life 0 gives 10 / 5 = 2.
  const float radii[8] = {0, 0, 1, 1, 1, 1, 1, 2};  // (10 - life) / 5 for life 7 down to 0
  for (int i = 0; i < 8; i++) {
    ASSERT_EQ(tick(), 1u);
    EXPECT_EQ(drawqueue[0].type, DQ_CIRCLEFILL);
    EXPECT_FLOAT_EQ(drawqueue[0].radius, radii[i]) << "tick " << i;
    EXPECT_EQ(drawqueue[0].color, makecol(255, 128, 0));
  }
  EXPECT_FALSE(p_effects[0].alive);
}

TEST_F(Particles, FireBurnsSixTicksAndLeavesSixPuffs) {
  create_particle(200, 150, PART_FIRE);
  int fire_draws = 0;
  for (int i = 0; i < 6; i++) {
    tick();
    // The fire's disc comes first; its fresh puff is drawn in the same pass.
    ASSERT_GE(drawqueue.size(), 2u);
    // The disc shrinks from 5 to 0 as it reddens: red 120 on the first tick, 220 on the sixth.
    EXPECT_FLOAT_EQ(drawqueue[0].radius, (float)(5 - i));
    EXPECT_EQ(drawqueue[0].color, makecol(220 - 20 * (5 - i), 0, 0));
    EXPECT_FLOAT_EQ(drawqueue[0].alpha, 0.5f);
    fire_draws++;
  }
  EXPECT_EQ(fire_draws, 6);
  int smoke = 0;
  for (const _particle& p : p_effects) {
    if (p.alive && p.type == PART_SMOKE) smoke++;
  }
  // One live puff for each tick the fire burned.
  EXPECT_EQ(smoke, 6);
  // The last puff took the fire's own slot as the fire died.
  EXPECT_EQ(p_effects.size(), 6u);
}

TEST_F(Particles, MapKindsFollowTheViewTextStaysOnTheScreen) {
  worldmap.scrollx = 30;
  worldmap.scrolly = 20;
  worldmap.offsetx = 4;
  worldmap.offsety = -3;
  create_particle(320, 200, PART_TEXT, makecol(255, 0, 0), "Map Saved");
  create_particle(30 * 32 + 100, 20 * 32 + 50, PART_RING);
  ASSERT_EQ(tick(), 2u);
  EXPECT_EQ(drawqueue[0].type, DQ_TEXTOUT);
  // Text stays at the screen coordinates it was given, whatever the scroll and offset.
  EXPECT_EQ(drawqueue[0].x, 320);
  EXPECT_EQ(drawqueue[0].y, 200);
  EXPECT_EQ(drawqueue[0].text, "Map Saved");
  EXPECT_FLOAT_EQ(drawqueue[0].alpha, 49 / 50.0f);
  EXPECT_EQ(drawqueue[1].type, DQ_CIRCLEFILL);
  // A ring sits in map coordinates: x 30 * 32 + 100, less a scroll of 30 tiles of 32, is 100, plus
  // offset 4 gives 104; y 20 * 32 + 50, less 640, is 50, plus -3 gives 47.
  EXPECT_EQ(drawqueue[1].x, 104);
  EXPECT_EQ(drawqueue[1].y, 47);
  // After one tick the ring's life is 24, so its radius is 75 - 72 = 3.
  EXPECT_FLOAT_EQ(drawqueue[1].radius, 75 - 3 * 24);
  EXPECT_FLOAT_EQ(drawqueue[1].alpha, 24 / 25.0f);
}

TEST_F(Particles, OffScreenParticlesAreNotDrawn) {
  struct row {
    int x, y;
    bool drawn;
  };
  // Each pair sits on either side of an edge: x from -9 to 649 and y from -9 to 489 are drawn, and
  // one step past any of these bounds is skipped.
  const row rows[] = {{-10, 100, false}, {-9, 100, true},  {649, 100, true},  {650, 100, false},
                      {100, -10, false}, {100, -9, true},  {100, 489, true},  {100, 490, false}};
  for (const row& r : rows) {
    clear_particles();
    create_particle(r.x, r.y, PART_RING);  // rings stand still
    EXPECT_EQ(tick(), r.drawn ? 1u : 0u) << r.x << "," << r.y;
  }
  // A text off the screen is skipped too, whatever the view.
  clear_particles();
  create_particle(700, 10, PART_TEXT, makecol(255, 255, 255), "x");
  EXPECT_EQ(tick(), 0u);
}

TEST_F(Particles, BeamWidensThenNarrows) {
  create_particle(64, 96, PART_BEAM);
  // Life 15 down to 0: w = 32 - 2 life while life >= 9, else 2 life.
  const int w[16] = {2, 4, 6, 8, 10, 12, 14, 16, 14, 12, 10, 8, 6, 4, 2, 0};
  for (int i = 0; i < 16; i++) {
    ASSERT_EQ(tick(), 2u);
    EXPECT_EQ(drawqueue[0].type, DQ_RECTFILL);
    // Worked from the rows: the rectangle spans 2w centred on x 80, 16 right of the start, and
    // runs from y 0 down to 112, 16 below the start.
    EXPECT_EQ(drawqueue[0].x, 80 - w[i]) << i;
    EXPECT_EQ(drawqueue[0].y, 0);
    EXPECT_EQ(drawqueue[0].w, 2 * w[i]) << i;
    EXPECT_EQ(drawqueue[0].h, 112);
    EXPECT_FLOAT_EQ(drawqueue[1].radius, (float)w[i]) << i;
  }
}

TEST_F(Particles, SettingOffCreatesNothingButLetsLiveOnesPlayOut) {
  create_particle(100, 100, PART_RING);
  global.particles = 0;
  create_particle(100, 100, PART_SPARK);
  create_particle(100, 100, PART_TEXT, 0, "no");
  ASSERT_EQ(p_effects.size(), 1u);
  EXPECT_EQ(tick(), 1u);
  // The ring made before the setting went off still ticks: life 25 falls to 24.
  EXPECT_EQ(p_effects[0].life, 24);
}

TEST_F(Particles, DeadSlotsAreReusedAndDelayHoldsAParticle) {
  create_particle(100, 100, PART_FIRE);
  create_particle(100, 100, PART_TEXT, 0, "hold");
  // Ticks spent waiting out a delay do not use up life: 6 ticks, 3 of them waiting, take 50 down
  // to 47.
  p_effects[1].delay = 3;
  global.particles = 0;  // no smoke from the fire
  for (int i = 0; i < 6; i++) tick();
  EXPECT_FALSE(p_effects[0].alive);
  EXPECT_EQ(p_effects[1].life, 47);  // three ticks spent waiting
  EXPECT_EQ(p_effects[1].delay, 0);
  global.particles = 1;
  // Goes into the dead fire's slot 0 instead of growing the list, and the slot's old delay and
  // text are reset.
  create_particle(5, 5, PART_WAKE);
  ASSERT_EQ(p_effects.size(), 2u);
  EXPECT_EQ(p_effects[0].type, PART_WAKE);
  EXPECT_EQ(p_effects[0].delay, 0);
  EXPECT_EQ(p_effects[0].text, "");
}

TEST_F(Particles, StartSpeedsPerKind) {
  // A fixed seed makes the 300 random starts the same on every run.
  srand(7);
  for (int i = 0; i < 300; i++) {
    clear_particles();
    create_particle(0, 0, PART_SMOKE);
    const _particle s = p_effects[0];
    EXPECT_LE(std::fabs(s.dx), 0.41f);
    EXPECT_TRUE(s.dy == 0.0f || std::fabs(std::fabs(s.dy) - 0.1f) < 1e-6f);
    // The small vertical start takes the sign of the horizontal one.
    if (s.dx != 0 && s.dy != 0) EXPECT_EQ(s.dx > 0, s.dy > 0);
    EXPECT_FLOAT_EQ(s.ddy, -0.02f);
    EXPECT_EQ(s.ddx, 0.0f);

    clear_particles();
    create_particle(0, 0, PART_EXHAUST);
    EXPECT_GE(p_effects[0].dy, -0.91f);
    EXPECT_LE(p_effects[0].dy, -0.09f);

    clear_particles();
    create_particle(0, 0, PART_STREAK, 0, "");
    const float sdx = std::fabs(p_effects[0].dx);
    EXPECT_GE(sdx, 3.0f);
    EXPECT_LE(sdx, 14.0f);
    // Streak speeds are whole numbers from 3 to 14.
    EXPECT_EQ(sdx, std::floor(sdx));
    EXPECT_EQ(p_effects[0].dy, 0.0f);

    clear_particles();
    create_particle(0, 0, PART_SPARK);
    EXPECT_LE(std::fabs(p_effects[0].dx), 2.91f);
    EXPECT_LE(std::fabs(p_effects[0].dy), 2.91f);
  }
  for (int kind : {PART_TEXT, PART_RING, PART_BEAM, PART_FIRE}) {
    clear_particles();
    create_particle(0, 0, kind);
    EXPECT_EQ(p_effects[0].dx, 0.0f);
    EXPECT_EQ(p_effects[0].dy, 0.0f);
  }
}

TEST_F(Particles, UnknownKindHoldsItsSlotOneTickAndDrawsNothing) {
  // Kind 42 is no known kind: it holds a slot for one pass, dies without drawing, and the next
  // pass empties the list.
  create_particle(100, 100, 42);
  ASSERT_EQ(p_effects.size(), 1u);
  EXPECT_TRUE(p_effects[0].alive);
  EXPECT_EQ(tick(), 0u);
  EXPECT_FALSE(p_effects[0].alive);
  tick();
  EXPECT_TRUE(p_effects.empty());
}

TEST_F(Particles, ExhaustAndSmokeNeverAskForMoreThanFullOpacity) {
  create_particle(100, 100, PART_EXHAUST);
  create_particle(100, 100, PART_SMOKE);
  tick();
  ASSERT_EQ(drawqueue.size(), 2u);
  // The alpha asked for is cut to 1.0.
  EXPECT_FLOAT_EQ(drawqueue[0].alpha, 1.0f);  // life 9: 2.7 asked
  EXPECT_FLOAT_EQ(drawqueue[1].alpha, 1.0f);  // life 24: 1.6 asked
  for (int i = 0; i < 8; i++) tick();
  // The exhaust now has life 1; its 0.3 is below the cap and stands, where 2.7 was asked at life
  // 9.
  EXPECT_FLOAT_EQ(drawqueue[0].alpha, 0.3f);  // life 1
  EXPECT_FLOAT_EQ(drawqueue[0].radius, 2.0f);  // (10 - 1) / 5 + 1
}
