#include <cstdlib>

#include "combat_support.h"

namespace {

using combattest::Combat;

class BattleSequence : public Combat {
 protected:
  // Calls do_battle until it gives 0; the number of calls, the last included.
  static int run(_unit* a, _unit* d, int limit = 2000) {
    for (int n = 1; n <= limit; n++)
      if (do_battle(a, d) == 0) return n;
    ADD_FAILURE() << "the battle did not end";
    return -1;
  }
};

TEST_F(BattleSequence, InstantWorkedExample) {
  global.battleanimation = 0;
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 6, 5);
  tank->ready = 1;
  EXPECT_EQ(do_battle(tank, inf), 1);
  // Everything happens on the first call.
  EXPECT_NEAR(inf->health, 3.07f, 1e-5);
  EXPECT_NEAR(tank->health, 9.68185f, 1e-5);
  EXPECT_EQ(player[1].power, 7);
  EXPECT_EQ(player[0].power, 5);
  EXPECT_EQ(tank->ready, 1);
  EXPECT_EQ(do_battle(tank, inf), 0);
  EXPECT_EQ(tank->ready, 0);
  EXPECT_TRUE(bshot.empty());
}

TEST_F(BattleSequence, ABattleLeftUnderWayIsForgottenByTheReset) {
  // A game can end between a battle's ticks (a mission decided, a quit); the
  // next game's first battle must start afresh, not finish the old one.
  for (int anim : {0, 1}) {
    global.battleanimation = anim;
    const int row = 2 + 4 * anim;
    _unit* tank = add(0, UNIT_TANK, 2, row);
    _unit* inf = add(1, UNIT_INFANTRY, 3, row);
    // Stopped after its first tick (instant) or mid-volley (animated).
    const int calls = anim ? 40 : 1;
    for (int k = 0; k < calls; k++) ASSERT_EQ(do_battle(tank, inf), 1) << "animation " << anim << " call " << k;
    reset_battle();
    EXPECT_TRUE(bshot.empty());
    _unit* a = add(0, UNIT_TANK, 10, row);
    _unit* d = add(1, UNIT_INFANTRY, 11, row);
    global.battleanimation = 0;
    EXPECT_EQ(run(a, d), 2);
    EXPECT_NEAR(d->health, 3.07f, 1e-5) << "animation " << anim;
    reset_battle();
  }
}

TEST_F(BattleSequence, AnimatedWorkedExampleTickByTick) {
  global.battleanimation = 1;
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 6, 5);
  tank->ready = 1;
  tank->angle = 0;
  inf->angle = 0;
  // The Infantry turns toward the Tank: 0 to 125 in 25 steps of 5, then two
  // steps of 1 to 127, within 1 of 128; the status turns to attack on call 28.
  int n = 0;
  for (; n < 28; n++) ASSERT_EQ(do_battle(tank, inf), 1);
  EXPECT_EQ(tank->angle, 0);
  EXPECT_EQ(inf->angle, 127);
  EXPECT_TRUE(bshot.empty());
  // Ten shells, three ticks apart, five ticks each: the last ends on the
  // volley's 32nd call and the volley reports on its 33rd.
  for (int k = 1; k <= 32; k++) {
    ASSERT_EQ(do_battle(tank, inf), 1);
    ASSERT_FLOAT_EQ(inf->health, 10.0f) << "damage waits for the volley, call " << k;
  }
  EXPECT_EQ(bshot.size(), 10u);
  EXPECT_EQ(do_battle(tank, inf), 1);
  EXPECT_NEAR(inf->health, 3.07f, 1e-5);
  EXPECT_FLOAT_EQ(tank->health, 10.0f);
  // The counter-attack: rounded health 3 gives three bullets of ten ticks,
  // the last starting after 6: it ends on the 16th call, reported on the 17th.
  for (int k = 1; k <= 16; k++) ASSERT_EQ(do_battle(tank, inf), 1);
  EXPECT_EQ(bshot.size(), 3u);
  EXPECT_FLOAT_EQ(tank->health, 10.0f);
  EXPECT_EQ(do_battle(tank, inf), 1);
  EXPECT_NEAR(tank->health, 9.68185f, 1e-5);
  EXPECT_EQ(tank->ready, 1);
  EXPECT_EQ(do_battle(tank, inf), 0);
  EXPECT_EQ(tank->ready, 0);
  EXPECT_EQ(player[1].power, 7);
  EXPECT_EQ(player[0].power, 5);
  // Re-armed: the next battle starts afresh.
  inf->health = 10;
  EXPECT_EQ(run(tank, inf), 1 + 33 + 17 + 1);
}

TEST_F(BattleSequence, WhenTheDefenderStrikesBack) {
  struct ccase {
    const char* what;
    int atype, ax, dtype, dx;
    bool allies;
    int dammo;
    float dhealth;
    bool counter;
  } cases[] = {
      {"tank on infantry", UNIT_TANK, 5, UNIT_INFANTRY, 6, false, 99, 10, true},
      {"artillery on a tank", UNIT_ARTILLERY, 4, UNIT_TANK, 6, false, 9, 10, false},
      {"tank on artillery beside it", UNIT_TANK, 5, UNIT_ARTILLERY, 6, false, 9, 10, false},
      {"an ally", UNIT_TANK, 5, UNIT_INFANTRY, 6, true, 99, 10, false},
      {"no ammunition", UNIT_TANK, 5, UNIT_INFANTRY, 6, false, 0, 10, false},
      {"destroyed", UNIT_TANK, 5, UNIT_INFANTRY, 6, false, 99, 0.5f, false},
      {"a target that cannot hit back", UNIT_B_COPTER, 5, UNIT_ARTILLERY, 6, false, 9, 10, false},
  };
  for (int anim = 0; anim < 2; anim++)
    for (const ccase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (anim ? " (animated)" : " (instant)"));
      for (_player& p : player)
        for (_unit& u : p.units) u = _unit();
      worldmap.reset();
      worldmap.length = worldmap.height = 30;
      boom.clear();
      bshot.clear();
      global.battleanimation = anim;
      player[1].team = c.allies ? player[0].team : 1;
      _unit* a = add(0, c.atype, c.ax, 5);
      _unit* d = add(1, c.dtype, c.dx, 5);
      d->ammo = (short)c.dammo;
      d->health = c.dhealth;
      EXPECT_GT(run(a, d), 1);
      EXPECT_EQ(a->health < 10.0f, c.counter);
      EXPECT_EQ(d->ammo, c.counter ? c.dammo - 1 : c.dammo);
      EXPECT_EQ(a->ammo, a->get_properties(c.atype).ammo - 1);
      EXPECT_EQ(boom.size(), c.dhealth < 1 ? 1u : 0u);
    }
}

TEST_F(BattleSequence, PoweredSecondVolley) {
  // Rockets on a Tank on a mountain: 80 (powered, factor 1) less 4 stars = 48.
  struct scase {
    const char* what;
    bool powered;
    int level;
    float thealth;
    float expect;
    int ammo_used;
  } cases[] = {
      {"level 4 always fires again", true, 4, 10, 0.4f, 2},
      {"level 0 never", true, 0, 10, 5.2f, 1},
      {"no power, no second volley", false, 4, 10, 5.08f, 1},
      {"nothing to fire at after the first", true, 4, 4, 0.0f, 1},
  };
  for (int anim = 0; anim < 2; anim++)
    for (const scase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (anim ? " (animated)" : " (instant)"));
      for (_player& p : player)
        for (_unit& u : p.units) u = _unit();
      worldmap.reset();
      worldmap.length = worldmap.height = 30;
      boom.clear();
      global.battleanimation = anim;
      paint(8, 5, SET_LAND, 4);
      _unit* r = add(0, UNIT_ROCKETS, 4, 5);
      _unit* t = add(1, UNIT_TANK, 8, 5);
      t->health = c.thealth;
      player[0].powered = c.powered;
      officers[0].powers[POWER_DOUBLE_SHOT] = c.level;
      run(r, t);
      EXPECT_NEAR(t->health, c.expect, 1e-4);
      EXPECT_EQ(r->ammo, 6 - c.ammo_used);
      EXPECT_FLOAT_EQ(r->health, 10.0f);
      EXPECT_EQ(boom.size(), c.expect == 0.0f ? 1u : 0u);
    }
}

TEST_F(BattleSequence, LevelOneFiresAgainInAQuarterOfBattles) {
  global.battleanimation = 0;
  player[0].powered = 1;
  officers[0].powers[POWER_DOUBLE_SHOT] = 1;
  std::srand(12345);
  int twice = 0;
  const int battles = 800;
  for (int k = 0; k < battles; k++) {
    for (_unit& u : player[1].units) u = _unit();
    for (_unit& u : player[0].units) u = _unit();
    worldmap.tiles[4][5].unit = worldmap.tiles[8][5].unit = -1;
    _unit* r = add(0, UNIT_ROCKETS, 4, 5);
    _unit* t = add(1, UNIT_MD_TANK, 8, 5);
    run(r, t);
    twice += r->ammo == 4;
  }
  // A quarter of 800 is 200; the binomial spread is about 12.
  EXPECT_GT(twice, 150);
  EXPECT_LT(twice, 250);
}

TEST_F(BattleSequence, BomberRisesSixteenPixelsFirst) {
  global.battleanimation = 1;
  _unit* bomber = add(0, UNIT_BOMBER, 5, 5);
  _unit* tank = add(1, UNIT_TANK, 6, 5);
  bomber->angle = 0;
  tank->angle = 128;
  const int y0 = bomber->pixely;
  // Already facing: the first call finds both turned.
  EXPECT_EQ(do_battle(bomber, tank), 1);
  for (int k = 1; k <= 16; k++) {
    ASSERT_EQ(do_battle(bomber, tank), 1);
    ASSERT_EQ(bomber->pixely, y0 - k);
    ASSERT_TRUE(bshot.empty()) << "no bombs before the climb ends, call " << k;
  }
  // The 17th call of the volley drops ten bombs 16 pixels above the tile.
  EXPECT_EQ(do_battle(bomber, tank), 1);
  ASSERT_EQ(bshot.size(), 10u);
  EXPECT_EQ(bshot[0].type, SHOT_BOMBS);
  // From the muzzle (24, 16) of a unit facing right, 16 pixels up, give or
  // take the jitter of -3 to +2; the trail's oldest vertex is the start.
  ASSERT_EQ(bshot[0].trail.GetNumOfVertices(), 2);
  const ol::Vec2D start = bshot[0].trail.Vertices()[1];
  EXPECT_GE(start.x, 5 * 32 + 24 - 3);
  EXPECT_LE(start.x, 5 * 32 + 24 + 2);
  EXPECT_GE(start.y, 5 * 32 + 16 - 16 - 3);
  EXPECT_LE(start.y, 5 * 32 + 16 - 16 + 2);
  EXPECT_EQ(bshot[9].delay, 26);
  // 38 calls of flight in all, the first with the drop.
  for (int k = 2; k <= 37; k++) ASSERT_EQ(do_battle(bomber, tank), 1);
  EXPECT_FLOAT_EQ(tank->health, 10.0f);
  EXPECT_EQ(bomber->pixely, y0 - 16);
  EXPECT_EQ(do_battle(bomber, tank), 1);
  EXPECT_EQ(bomber->pixely, y0) << "back on its tile";
  // 105 + 2 less one star of plain.
  EXPECT_NEAR(tank->health, 0.37f, 1e-4);
  EXPECT_EQ(do_battle(bomber, tank), 0);
}

TEST_F(BattleSequence, TurningTheShortWayRound) {
  _unit* a = add(0, UNIT_TANK, 5, 5);
  _unit* d = add(1, UNIT_INFANTRY, 5, 4);
  // The attacker must face up (192): from 250 that is 58 toward smaller
  // angles. The defender must face down (64): from 0, toward larger ones.
  a->angle = 250;
  d->angle = 0;
  EXPECT_FALSE(rotate_units(a, d, 5));
  EXPECT_EQ(a->angle, 245);
  EXPECT_EQ(d->angle, 5);
  // An angle left beyond 255 by an earlier turn still takes the short way.
  _unit* b = add(2, UNIT_TANK, 10, 10);
  _unit* e = add(3, UNIT_TANK, 11, 10);
  for (int k = 0; k < 20 && !rotate_units(a, d, 5); k++) {
  }
  b->angle = 254;
  e->angle = 128;
  int calls = 0;
  while (!rotate_units(b, e, 5) && calls < 300) calls++;
  EXPECT_LT(calls, 300) << "turning never ended";
  while (!rotate_units(b, e, 1) && calls < 600) calls++;
  EXPECT_LT(calls, 600);
  const int g = ((b->angle % 256) + 256) % 256;
  EXPECT_TRUE(g <= 1 || g >= 255) << b->angle;
  // A ranged attacker's target does not turn.
  _unit* art = add(2, UNIT_ARTILLERY, 15, 15);
  _unit* t = add(3, UNIT_TANK, 15, 17);
  art->angle = 64;
  t->angle = 0;
  EXPECT_TRUE(rotate_units(art, t, 5));
  EXPECT_EQ(t->angle, 0);
}

}  // namespace
