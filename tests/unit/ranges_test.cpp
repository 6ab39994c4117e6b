#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "combat_support.h"

namespace {

using combattest::Combat;

class AttackRanges : public Combat {};

TEST_F(AttackRanges, BandsOfEveryType) {
  // Only the four ranged types have a band; everything else fires at 1.
  const int lo[18] = {0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0, 0, 0};
  const int hi[18] = {0, 0, 3, 0, 6, 0, 0, 0, 0, 0, 0, 0, 5, 0, 5, 0, 0, 0};
  for (int t = 0; t < 18; t++) {
    EXPECT_EQ(get_rangemin(t), lo[t]) << unit_name(t);
    EXPECT_EQ(get_rangemax(t), hi[t]) << unit_name(t);
  }
  EXPECT_EQ(get_rangemin(-1), 0);
  EXPECT_EQ(get_rangemax(40), 0);
  EXPECT_EQ(tile_distance(3, 4, 5, 1), 5);
}

// Targets, in this order: Tank, Infantry (land); B-Copter, T-Copter, Fighter,
// Bomber (air); B-Ship, Cruiser, Lander, surfaced Sub (sea); dived Sub.
// 'x' may attack, '.' may not, worked out from the type rules.
struct rulerow {
  int attacker;
  const char* expect;
};
const rulerow type_rules[18] = {
    {UNIT_ANTI_AIR, "xxxxxx....."}, {UNIT_APC, "..........."},      {UNIT_ARTILLERY, "xx....xxxx."},
    {UNIT_B_COPTER, "xxxx..xxxx."}, {UNIT_B_SHIP, "xx....xxxx."},   {UNIT_BOMBER, "xx....xxxx."},
    {UNIT_CRUISER, "..xxxx...xx"},  {UNIT_FIGHTER, "..xxxx....."},  {UNIT_INFANTRY, "xxxx......."},
    {UNIT_LANDER, "..........."},   {UNIT_MD_TANK, "xxxx..xxxx."},  {UNIT_MECH, "xxxx......."},
    {UNIT_MISSILES, "..xxxx....."}, {UNIT_RECON, "xxxx......."},    {UNIT_ROCKETS, "xx....xxxx."},
    {UNIT_SUB, "......xxxxx"},      {UNIT_T_COPTER, "..........."}, {UNIT_TANK, "xxxx..xxxx."},
};

TEST_F(AttackRanges, TypeRulesOfEveryAttacker) {
  const int targets[11] = {UNIT_TANK,   UNIT_INFANTRY, UNIT_B_COPTER, UNIT_T_COPTER, UNIT_FIGHTER, UNIT_BOMBER,
                           UNIT_B_SHIP, UNIT_CRUISER,  UNIT_LANDER,   UNIT_SUB,      UNIT_SUB};
  for (const rulerow& row : type_rules) {
    _unit a;
    a.create(row.attacker, 0, 0, 0, 0);
    // The transports stay harmless whatever ammunition a file gives them.
    a.ammo = 9;
    for (int k = 0; k < 11; k++) {
      _unit t;
      t.create(targets[k], 1, 0, 1, 0);
      t.submerged = k == 10;
      EXPECT_EQ(type_can_attack(&a, &t), row.expect[k] == 'x')
          << unit_name(row.attacker) << " against " << unit_name(targets[k]) << (k == 10 ? " (dived)" : "");
    }
    // Without ammunition nothing may be attacked at all.
    a.ammo = 0;
    for (int k = 0; k < 11; k++) {
      _unit t;
      t.create(targets[k], 1, 0, 1, 0);
      EXPECT_FALSE(type_can_attack(&a, &t)) << unit_name(row.attacker) << " without ammunition";
    }
  }
  EXPECT_FALSE(type_can_attack(nullptr, nullptr));
}

TEST_F(AttackRanges, RocketsBand) {
  _unit* r = add(0, UNIT_ROCKETS, 10, 10);
  struct tcase {
    int x, y;
    bool found;
  } cases[] = {{12, 10, false}, {10, 8, false}, {13, 10, true}, {10, 14, true},
               {10, 15, true},  {14, 12, false}, {7, 10, true},  {11, 10, false}};
  for (const tcase& c : cases) {
    _unit* t = add(1, UNIT_TANK, c.x, c.y);
    EXPECT_EQ(attackable_unit_here(r, c.x, c.y), c.found ? t->code() : -1) << c.x << "," << c.y;
    worldmap.tiles[c.x][c.y].set_unit(-1, -1);
    t->exists = 0;
  }
}

TEST_F(AttackRanges, WhoCountsAsATarget) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* own = add(0, UNIT_INFANTRY, 6, 5);
  _unit* ally = add(1, UNIT_INFANTRY, 4, 5);
  _unit* enemy = add(2, UNIT_INFANTRY, 5, 4);
  _unit* far = add(2, UNIT_INFANTRY, 5, 7);
  player[1].team = player[0].team;
  EXPECT_EQ(attackable_unit_here(tank, 6, 5, true), -1) << "own unit";
  EXPECT_EQ(attackable_unit_here(tank, 4, 5, false), -1) << "ally without allies";
  EXPECT_EQ(attackable_unit_here(tank, 4, 5, true), ally->code());
  EXPECT_EQ(attackable_unit_here(tank, 4, 5), -1);
  EXPECT_EQ(attackable_unit_here(tank, 5, 4), enemy->code());
  EXPECT_EQ(attackable_unit_here(tank, 5, 7), -1) << "a direct attacker needs distance 1";
  EXPECT_EQ(attackable_unit_here(tank, 5, 6), -1) << "empty tile";
  (void)own;
  (void)far;
  _unit* apc = add(0, UNIT_APC, 5, 3);
  EXPECT_EQ(attackable_unit_here(apc, 5, 4, true), -1) << "an unarmed unit";
  // A destroyed unit waits on its tile for its explosion; it is no target.
  enemy->kill();
  EXPECT_EQ(attackable_unit_here(tank, 5, 4), -1);
}

TEST_F(AttackRanges, TilesOutsideTheGridHoldNothing) {
  worldmap.length = 50;
  worldmap.height = 50;
  _unit* tank = add(0, UNIT_TANK, 49, 49);
  add(1, UNIT_INFANTRY, 48, 49);
  for (const _loc& l : {_loc(50, 49), _loc(49, 50), _loc(-1, 0), _loc(0, -1), _loc(50, 50), _loc(1000, 3)})
    EXPECT_EQ(attackable_unit_here(tank, l.x, l.y, true), -1) << l.x << "," << l.y;
  EXPECT_EQ(find_attackables(tank), (std::vector<_loc>{_loc(48, 49)}));
  // Codes a damaged file could leave on a tile name no side or slot.
  for (short bad : {(short)499, (short)150, (short)1234, (short)-7}) {
    worldmap.tiles[49][48].unit = bad;
    EXPECT_EQ(attackable_unit_here(tank, 49, 48, true), -1) << bad;
    EXPECT_EQ(find_attackables(tank).size(), 1u);
    drawqueue.clear();
    draw_attackables({_loc(49, 48), _loc(50, 48), _loc(-3, 2)});
    EXPECT_TRUE(drawqueue.empty());
  }
  // A map size from a damaged file larger than the grid is held to it.
  worldmap.length = 60;
  _unit* rockets = add(0, UNIT_ROCKETS, 47, 40);
  EXPECT_EQ(enemy_in_range(rockets), -1);
  EXPECT_TRUE(find_attackables(rockets).empty());
}

TEST_F(AttackRanges, DivedSubsAndCruisers) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* sub = add(1, UNIT_SUB, 6, 5);
  EXPECT_EQ(attackable_unit_here(tank, 6, 5), sub->code());
  sub->submerged = 1;
  EXPECT_EQ(attackable_unit_here(tank, 6, 5), -1);
  _unit* cruiser = add(1, UNIT_CRUISER, 4, 5);
  EXPECT_EQ(attackable_unit_here(cruiser, 5, 5), -1) << "a Cruiser does not hit land units";
  _unit* inf = add(0, UNIT_INFANTRY, 10, 10);
  add(1, UNIT_INFANTRY, 11, 10);
  inf->ammo = 0;
  EXPECT_EQ(attackable_unit_here(inf, 11, 10), -1);
  EXPECT_TRUE(find_attackables(inf).empty());
}

TEST_F(AttackRanges, TargetListsInTheirOrder) {
  // Direct, in the corner: only the right and lower neighbours exist.
  _unit* tank = add(0, UNIT_TANK, 0, 0);
  add(1, UNIT_INFANTRY, 1, 0);
  add(1, UNIT_INFANTRY, 0, 1);
  EXPECT_EQ(find_attackables(tank), (std::vector<_loc>{_loc(1, 0), _loc(0, 1)}));

  // Direct, in the open: right, left, up, down.
  _unit* mech = add(0, UNIT_MECH, 20, 20);
  for (const _loc& l : {_loc(20, 21), _loc(20, 19), _loc(19, 20), _loc(21, 20)}) add(1, UNIT_TANK, l.x, l.y);
  EXPECT_EQ(find_attackables(mech), (std::vector<_loc>{_loc(21, 20), _loc(19, 20), _loc(20, 19), _loc(20, 21)}));

  // Ranged: rows outer, columns inner, only inside the band.
  _unit* art = add(2, UNIT_ARTILLERY, 5, 5);
  for (const _loc& l : {_loc(7, 5), _loc(5, 3), _loc(4, 7), _loc(5, 6), _loc(8, 5), _loc(9, 5)})
    add(3, UNIT_TANK, l.x, l.y);
  EXPECT_EQ(find_attackables(art), (std::vector<_loc>{_loc(5, 3), _loc(7, 5), _loc(8, 5), _loc(4, 7)}));

  _unit* apc = add(2, UNIT_APC, 10, 5);
  EXPECT_TRUE(find_attackables(apc).empty());
}

TEST_F(AttackRanges, FirstEnemyInTheBand) {
  _unit* ship = add(0, UNIT_B_SHIP, 20, 20);
  _unit* north = add(1, UNIT_TANK, 20, 14);
  add(1, UNIT_TANK, 19, 21);
  EXPECT_EQ(enemy_in_range(ship), north->code());
  north->exists = 0;
  worldmap.tiles[20][14].set_unit(-1, -1);
  EXPECT_EQ(enemy_in_range(ship), 100 + 1);
  // A direct unit looks only at its own tile.
  _unit* tank = add(0, UNIT_TANK, 19, 22);
  EXPECT_EQ(enemy_in_range(tank), -1);
  EXPECT_EQ(enemy_in_range(nullptr), -1);
}

TEST_F(AttackRanges, MarkersForAlliesAndEnemies) {
  player[1].team = player[0].team;
  pturn = 0;
  worldmap.scrollx = 1;
  worldmap.offsetx = 4;
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  add(1, UNIT_INFANTRY, 6, 5);
  add(2, UNIT_INFANTRY, 4, 5);
  const std::vector<_loc> list = find_attackables(tank);
  ASSERT_EQ(list, (std::vector<_loc>{_loc(6, 5), _loc(4, 5)}));

  drawqueue.clear();
  draw_attackables(list);
  // The ally at (6, 5): screen (5 * 32 + 4, 160); an L of two pixels in each corner.
  const int sx = 164, sy = 160;
  int hlines = 0, vlines = 0;
  for (const drawthing& d : drawqueue) {
    if (d.type == DQ_HLINE) {
      hlines++;
      EXPECT_TRUE(d.y == sy || d.y == sy + 1 || d.y == sy + 30 || d.y == sy + 31);
      EXPECT_TRUE((d.x == sx || d.x == sx + 21) && d.w == 10);
      EXPECT_EQ(d.color, makecol(0, 255, 0));
    }
    if (d.type == DQ_VLINE) vlines++;
  }
  EXPECT_EQ(hlines, 8);
  EXPECT_EQ(vlines, 8);
  // The enemy at (4, 5) gets the sight, turning 3 a call.
  int sights = 0, first_angle = -1;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_ROTATE_SPRITE) {
      sights++;
      EXPECT_EQ(d.bmp, glb.bitmaps[12]);
      EXPECT_EQ(d.x, 3 * 32 + 4);
      EXPECT_EQ(d.y, 160);
      first_angle = d.angle;
    }
  EXPECT_EQ(sights, 1);
  drawqueue.clear();
  draw_attackables(list);
  const int next = first_angle + 3 > 256 ? first_angle + 3 - 256 : first_angle + 3;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_ROTATE_SPRITE) EXPECT_EQ(d.angle, next);
}

TEST_F(AttackRanges, RangeOverlayOfARangedUnit) {
  _unit* r = add(0, UNIT_ROCKETS, 10, 10);
  drawqueue.clear();
  draw_attackrange(r);
  // 12 + 16 + 20 tiles at distances 3 to 5, less (10, 15) below the view.
  int squares = 0;
  float alpha = -1;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECTFILL) {
      squares++;
      const int x = d.x / 32, y = d.y / 32;
      const int dist = tile_distance(10, 10, x, y);
      EXPECT_TRUE(dist >= 3 && dist <= 5) << x << "," << y;
      EXPECT_LT(y, 15);
      EXPECT_EQ(d.w, 32);
      EXPECT_EQ(d.color, makecol(255, 0, 0));
      alpha = d.alpha;
    }
  EXPECT_EQ(squares, 47);
  // The overlay pulses: each call 0.015 on, turning at 0.66 and at 0.  The
  // pulse runs on from whatever drew a range before, so it may be on its
  // way down.
  drawqueue.clear();
  draw_attackrange(r);
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECTFILL) EXPECT_NEAR(std::fabs(d.alpha - alpha), 0.015f, 1e-5);
  float last = 0;
  for (int k = 0; k < 200; k++) {
    drawqueue.clear();
    draw_attackrange(r);
    last = drawqueue.empty() ? last : drawqueue.back().alpha;
    EXPECT_LE(last, 0.66f + 0.015f);
    EXPECT_GE(last, -0.015f);
  }
}

TEST_F(AttackRanges, RangeOverlayOfADirectUnit) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  // One tile of fuel: the firing spots are the four neighbours.
  tank->gas = 1;
  for (int x = 0; x < 30; x++)
    for (int y = 0; y < 30; y++) worldmap.tiles[x][y].step = 321;
  drawqueue.clear();
  draw_attackrange(tank);
  std::vector<_loc> got;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_RECTFILL) got.push_back(_loc(d.x / 32, d.y / 32));
  const std::vector<_loc> want = {_loc(3, 5), _loc(4, 4), _loc(4, 6), _loc(5, 3), _loc(5, 5),
                                  _loc(5, 7), _loc(6, 4), _loc(6, 6), _loc(7, 5)};
  EXPECT_EQ(got.size(), want.size());
  for (const _loc& l : want) EXPECT_NE(std::find(got.begin(), got.end(), l), got.end()) << l.x << "," << l.y;
  // The path map of whatever was selected before comes back untouched.
  for (int x = 0; x < 30; x++)
    for (int y = 0; y < 30; y++) ASSERT_EQ(worldmap.tiles[x][y].step, 321) << x << "," << y;
  // An occupied neighbour is no firing spot.
  add(0, UNIT_INFANTRY, 6, 5);
  drawqueue.clear();
  draw_attackrange(tank);
  int squares = 0;
  for (const drawthing& d : drawqueue) squares += d.type == DQ_RECTFILL;
  EXPECT_EQ(squares, 8);  // (7, 5) was marked only through (6, 5)
  _unit* apc = add(0, UNIT_APC, 10, 10);
  drawqueue.clear();
  draw_attackrange(apc);
  EXPECT_TRUE(drawqueue.empty());
}

}  // namespace
