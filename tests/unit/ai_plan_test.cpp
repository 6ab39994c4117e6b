// The computer opponent's attack, capture, retreat, merge and factory
// planners on small hand-built maps.  Every map is road unless a case says
// otherwise, so each step costs 1 and no tile gives cover; costs include the
// +2 that an unpowered attacker adds to every blow.
#include <gtest/gtest.h>

#include <algorithm>

#include "planner_support.h"

using namespace plannertest;

namespace {

// A clean 20 x 20 road map with no units, for tables that rebuild per row.
void fresh_world() {
  worldmap.reset();
  worldmap.length = 20;
  worldmap.height = 20;
  for (_player& p : player)
    for (_unit& u : p.units) u = _unit();
  targets.clear();
  for (_action& a : action) a = _action();
}

}  // namespace

class AiPlanTargets : public Planner {};

TEST_F(AiPlanTargets, CostsAreDamageTimesPriceBothWays) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 6, 5);
  _unit* arty = add(1, UNIT_ARTILLERY, 4, 5);
  _unit* md = add(1, UNIT_MD_TANK, 5, 6);
  // Tank on Infantry: (75 + 2)% of a 1000 unit.  The Infantry keeps 2.3 of
  // its health and answers with 5 * 0.23 + 2 = 3.15% of the 7000 Tank.
  EXPECT_EQ(get_damage_cost(tank, inf), 77000);
  EXPECT_NEAR(get_return_damage_cost(tank, inf), 22050, 1);
  // A ranged defender never answers.
  EXPECT_EQ(get_damage_cost(tank, arty), 72 * 6000);
  EXPECT_EQ(get_return_damage_cost(tank, arty), 0);
  // Tank on Md-Tank: 17% of 16000; the Md-Tank keeps 8.3 and answers with
  // 85 * 0.83 + 2 = 72.55% of 7000.
  EXPECT_EQ(get_damage_cost(tank, md), 17 * 16000);
  EXPECT_NEAR(get_return_damage_cost(tank, md), 507850, 1);
  // A defender the attack destroys answers nothing.
  inf->health = 5;
  EXPECT_EQ(get_return_damage_cost(tank, inf), 0);
  // Cover: Infantry on a wood (2 stars) takes 77 - 15.4 = 61.6%.
  inf->health = 10;
  paint(6, 5, SET_LAND, WOOD);
  EXPECT_NEAR(get_damage_cost(tank, inf), 61600, 1);
  // The counter meets the cover of the tile the attacker plans from: on a
  // mountain (4 stars) the Tank takes 60% of the 3.15%.
  paint(6, 5, SET_LAND, ROAD);
  paint(5, 5, SET_LAND, MOUNTAIN);
  EXPECT_NEAR(get_return_damage_cost(tank, inf), 3.15 * 0.6 * 7000, 1);
}

TEST_F(AiPlanTargets, BestTargetWeighsDamageAgainstCounter) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  add(1, UNIT_MD_TANK, 3, 5);
  add(1, UNIT_INFANTRY, 7, 5);
  add(1, UNIT_ARTILLERY, 5, 7);
  pathmap(tank);
  targets = list_targets(tank);
  ASSERT_EQ(targets.size(), 3u);
  // Scan order: row 5 left to right, then row 7.
  EXPECT_EQ(targets[0].type, UNIT_MD_TANK);
  EXPECT_EQ(targets[1].type, UNIT_INFANTRY);
  EXPECT_EQ(targets[2].type, UNIT_ARTILLERY);

  // The Md-Tank does the most damage but would answer with more.
  _aitarget t = best_target();
  EXPECT_EQ(t.type, UNIT_ARTILLERY);
  check_attackable_units(tank);
  // First free neighbour of (5, 7) in the order right, left, down, up.
  expect_step(action[0], ACTION_MOVE, 6, 7);
  EXPECT_EQ(action[0].goalx, 6);
  EXPECT_EQ(action[0].goaly, 7);
  expect_step(action[1], ACTION_ATTACK, 5, 7);

  targets.erase(targets.begin() + 2);
  EXPECT_EQ(best_target().type, UNIT_INFANTRY);
  targets.erase(targets.begin() + 1);
  EXPECT_EQ(best_target().type, -1);
}

TEST_F(AiPlanTargets, EqualCostsKeepTheFirstInScanOrder) {
  struct row {
    int ax, ay, bx, by, wantx, wanty;
  } rows[] = {
      {12, 8, 8, 9, 12, 8},  // the upper row wins even to the right
      {12, 9, 8, 9, 8, 9},   // same row: the left one
      {8, 11, 12, 11, 8, 11},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "targets (" << r.ax << ", " << r.ay << ") and (" << r.bx << ", " << r.by << ")");
    fresh_world();
    _unit* tank = add(0, UNIT_TANK, 10, 10);
    add(1, UNIT_INFANTRY, r.ax, r.ay);
    add(1, UNIT_INFANTRY, r.bx, r.by);
    pathmap(tank);
    targets = list_targets(tank);
    const _aitarget t = best_target();
    EXPECT_EQ(t.x, r.wantx);
    EXPECT_EQ(t.y, r.wanty);
  }
}

TEST_F(AiPlanTargets, NoTargetWhereTheRulesForbidOne) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  add(0, UNIT_INFANTRY, 6, 5);  // own
  add(2, UNIT_INFANTRY, 4, 5);  // an ally once teams are set
  player[2].team = 0;
  add(1, UNIT_INFANTRY, 5, 6);
  pathmap(tank);
  EXPECT_EQ(aitarget_here(tank, 6, 5).type, -1);
  EXPECT_EQ(aitarget_here(tank, 4, 5).type, -1);
  EXPECT_EQ(aitarget_here(tank, 5, 7).type, -1);  // empty tile
  EXPECT_EQ(aitarget_here(tank, 5, 6).type, UNIT_INFANTRY);
  tank->ammo = 0;
  EXPECT_TRUE(list_targets(tank).empty());
  tank->ammo = 9;

  // Own units on every side of the enemy but the attacker's own tile: it
  // fires from where it stands.
  add(0, UNIT_INFANTRY, 4, 6);
  add(0, UNIT_INFANTRY, 6, 6);
  add(0, UNIT_INFANTRY, 5, 7);
  // Boxed in on all four sides, an enemy is no target at all.
  add(1, UNIT_INFANTRY, 8, 8);
  for (const _loc& n : {_loc(9, 8), _loc(7, 8), _loc(8, 9), _loc(8, 7)}) add(0, UNIT_INFANTRY, n.x, n.y);
  pathmap(tank);
  targets = list_targets(tank);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].x, 5);
  EXPECT_EQ(targets[0].y, 6);
  EXPECT_FALSE(can_get_to_aitarget(tank, aitarget_here(tank, 8, 8)));
  check_attackable_units(tank);
  expect_step(action[0], ACTION_ATTACK, 5, 6);
  EXPECT_EQ(action[1].type, ACTION_NONE);
}

TEST_F(AiPlanTargets, RangedUnitFiresFromWhereItStandsOrSeeksAFiringTile) {
  _unit* arty = add(0, UNIT_ARTILLERY, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 7, 5);
  pathmap(arty);
  targets = list_targets(arty);
  ASSERT_EQ(targets.size(), 1u);
  check_attackable_units(arty);
  expect_step(action[0], ACTION_ATTACK, 7, 5);
  EXPECT_EQ(action[1].type, ACTION_NONE);

  // At distance 1 the band (2-3) holds nothing: the first tile in scan
  // order within 5 steps that has the enemy 2-3 away is (6, 2), 3 above it.
  worldmap.tiles[7][5].unit = -1;
  inf->tilex = 6;
  worldmap.tiles[6][5].set_unit(1, inf->number);
  clear_plan();
  pathmap(arty);
  targets = list_targets(arty);
  EXPECT_TRUE(targets.empty());
  check_attackable_units(arty);
  EXPECT_EQ(action[0].type, ACTION_NONE);
  const _loc f = loc_for_ranged_attack(arty, 5, 5, 2, 3);
  EXPECT_EQ(f, _loc(6, 2));
  check_closest_attackable(arty);
  expect_step(action[0], ACTION_MOVE, 6, 2);
  EXPECT_EQ(action[0].goalx, 6);
  EXPECT_EQ(action[0].goaly, 2);
}

class AiPlanCapture : public Planner {};

TEST_F(AiPlanCapture, ScoresPickTheBuildingToTake) {
  struct bld {
    int x, y, number;
  };
  struct row {
    const char* what;
    std::vector<bld> buildings;
    int blocker_player;  // a unit on the first building, -1 none
    int wantx, wanty;
  } rows[] = {
      // HQ at 3: 3 - 3 + 8 = 8 beats a neutral base at 1: 3 - 1 + 4 = 6.
      {"enemy HQ over near base", {{13, 10, hq(1)}, {9, 10, factory(-1)}}, -1, 13, 10},
      // A neutral city at 1 scores 3 - 1 + 1 = 3.
      {"neutral city", {{11, 10, city(-1)}}, -1, 11, 10},
      {"equal scores: left first", {{11, 10, city(-1)}, {9, 10, city(-1)}}, -1, 9, 10},
      {"upper row first", {{10, 11, city(1)}, {10, 9, city(-1)}}, -1, 10, 9},
      {"own and own-team buildings", {{11, 10, city(0)}, {9, 10, factory(2)}, {10, 8, hq(2)}}, -1, -1, -1},
      {"own unit on the base", {{11, 10, factory(-1)}}, 0, -1, -1},
      {"enemy unit on the base", {{11, 10, factory(-1)}}, 1, -1, -1},
      // Beyond 3 steps nothing counts, even a headquarters.
      {"out of reach", {{14, 10, hq(1)}}, -1, -1, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh_world();
    player[2].team = 0;
    for (const bld& b : r.buildings) building(b.x, b.y, b.number);
    _unit* inf = add(0, UNIT_INFANTRY, 10, 10);
    if (r.blocker_player != -1) add(r.blocker_player, UNIT_TANK, r.buildings[0].x, r.buildings[0].y);
    pathmap(inf);
    EXPECT_EQ(capturable_building(inf), _loc(r.wantx, r.wanty));
    check_capturing(inf);
    if (r.wantx == -1) {
      EXPECT_EQ(action[0].type, ACTION_NONE);
      EXPECT_EQ(action[0].goalx, -1);
    } else {
      expect_step(action[0], ACTION_MOVE, r.wantx, r.wanty);
      expect_step(action[1], ACTION_CAPTURE, r.wantx, r.wanty);
      EXPECT_EQ(action[1].goalx, r.wantx);
      EXPECT_EQ(action[1].goaly, r.wanty);
    }
  }
}

TEST_F(AiPlanCapture, SoldierOnABuildingCapturesWithoutMoving) {
  building(10, 10, city(-1));
  building(13, 10, hq(1));
  _unit* mech = add(0, UNIT_MECH, 10, 10);
  pathmap(mech);
  // Mech: 2 movement points, so the headquarters is out of reach.
  check_capturing(mech);
  expect_step(action[0], ACTION_CAPTURE, 10, 10);
  EXPECT_EQ(action[1].type, ACTION_NONE);

  // A capture under way goes on whatever is around.
  clear_plan();
  building(10, 10, city(1));
  building(11, 10, hq(1));
  mech->capturing = 12;
  check_capturing(mech);
  expect_step(action[0], ACTION_CAPTURE, 10, 10);
  EXPECT_EQ(action[1].type, ACTION_NONE);
}

TEST_F(AiPlanCapture, FarBuildingsAndBasesGiveTheDirection) {
  // An Infantry with nothing in reach heads for the nearest enemy building
  // by path; an armed unit with nothing else heads for the base the flood
  // meets first.
  building(18, 10, city(-1));
  building(10, 18, factory(1));
  _unit* inf = add(0, UNIT_INFANTRY, 10, 10);
  pathmap(inf);
  check_closest_capturable(inf);
  // The city is 8 steps away, the base 8 too: the city is first in scan
  // order (row 10 before row 18).
  EXPECT_EQ(action[0].type, ACTION_MOVE);
  EXPECT_EQ(action[0].goalx, 18);
  EXPECT_EQ(action[0].goaly, 10);
  EXPECT_EQ(action[0].x, 13);
  EXPECT_EQ(action[0].y, 10);

  clear_plan();
  _unit* tank = add(0, UNIT_TANK, 2, 2);
  pathmap(tank);
  check_enemy_bases(tank);
  // Skipping cities, the flood's only answer is the base; the Tank gets 6
  // of the 24 steps.
  EXPECT_EQ(action[0].type, ACTION_MOVE);
  EXPECT_EQ(action[0].goalx, 10);
  EXPECT_EQ(action[0].goaly, 18);
  EXPECT_EQ(tile_distance(2, 2, action[0].x, action[0].y), 6);
  EXPECT_EQ(worldmap.tiles[action[0].x][action[0].y].get_step(), 6);
}

class AiPlanRetreat : public Planner {};

TEST_F(AiPlanRetreat, WhoNeedsCare) {
  struct row {
    int type;
    float health;
    int gas, ammo;
    bool retreats;
  } rows[] = {
      {UNIT_TANK, 7.0f, 15, 3, false}, {UNIT_TANK, 6.9f, 70, 9, true}, {UNIT_TANK, 10, 14, 9, true},
      {UNIT_TANK, 10, 70, 2, true},    {UNIT_APC, 10, 70, 0, false},   {UNIT_APC, 6.9f, 70, 0, true},
      {UNIT_APC, 10, 14, 0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << unit_name(r.type) << " health " << r.health << " gas " << r.gas << " ammo "
                                    << r.ammo);
    fresh_world();
    building(13, 10, city(0));
    _unit* u = add(0, r.type, 10, 10);
    u->health = r.health;
    u->gas = (short)r.gas;
    u->ammo = (short)r.ammo;
    pathmap(u);
    check_low_health(u);
    if (r.retreats) {
      expect_step(action[0], ACTION_MOVE, 13, 10);
      EXPECT_EQ(action[0].goalx, 13);
    } else {
      EXPECT_EQ(action[0].type, ACTION_NONE);
    }
  }
}

TEST_F(AiPlanRetreat, NearestFreeBuildingOfTheRightKind) {
  building(13, 10, city(0));
  building(10, 6, factory(0));
  building(11, 10, city(0));
  add(0, UNIT_INFANTRY, 11, 10);  // holds the nearest city
  building(10, 11, city(1));      // not ours
  building(14, 10, airport(0));
  _unit* tank = add(0, UNIT_TANK, 10, 10);
  tank->health = 5.5f;
  pathmap(tank);
  EXPECT_EQ(closest_free_building(0, tank->number, MT_TREADS, 6, DOMAIN_LAND, 10, 10), _loc(13, 10));
  EXPECT_EQ(closest_free_building(0, tank->number, MT_TREADS, 6, DOMAIN_SEA, 10, 10), _loc());
  check_low_health(tank);
  expect_step(action[0], ACTION_MOVE, 13, 10);

  // An air unit goes to an airport, never to a city.
  _unit* copter = add(0, UNIT_B_COPTER, 12, 12);
  copter->health = 3;
  clear_plan();
  pathmap(copter);
  check_low_health(copter);
  expect_step(action[0], ACTION_MOVE, 14, 10);

  // Our own headquarters serves land units.
  building(9, 10, hq(0));
  clear_plan();
  pathmap(tank);
  check_low_health(tank);
  expect_step(action[0], ACTION_MOVE, 9, 10);
}

TEST_F(AiPlanRetreat, DamagedUnitOnTheOnlyCityStays) {
  building(10, 10, city(0));
  building(12, 10, city(0));
  add(0, UNIT_INFANTRY, 12, 10);
  _unit* tank = add(0, UNIT_TANK, 10, 10);
  tank->health = 4;
  pathmap(tank);
  check_low_health(tank);
  EXPECT_EQ(action[0].type, ACTION_NONE);
}

TEST_F(AiPlanRetreat, BadlyDamagedUnitMergesInsteadOfRetreating) {
  building(13, 10, city(0));
  _unit* tank = add(0, UNIT_TANK, 10, 10);
  _unit* partner = add(0, UNIT_TANK, 12, 12);
  tank->health = 4.9f;
  partner->health = 6;
  pathmap(tank);
  check_low_health(tank);
  expect_step(action[0], ACTION_MOVE, 12, 12);
  expect_step(action[1], ACTION_MERGE, 12, 12);

  // A partner at 7.0 is healthy enough: only the retreat stays.
  partner->health = 7;
  clear_plan();
  check_low_health(tank);
  expect_step(action[0], ACTION_MOVE, 13, 10);
  EXPECT_EQ(action[1].type, ACTION_NONE);

  // Above 5.0 nobody merges, however damaged the partner.
  partner->health = 2;
  tank->health = 5;
  clear_plan();
  check_low_health(tank);
  expect_step(action[0], ACTION_MOVE, 13, 10);
  EXPECT_EQ(action[1].type, ACTION_NONE);
}

TEST_F(AiPlanRetreat, MergePartnerWithinNineTilesAndTheUnitsReach) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* far = add(0, UNIT_TANK, 15, 5);
  far->health = 3;
  _unit* corner = add(0, UNIT_TANK, 14, 14);
  corner->health = 3;
  add(0, UNIT_INFANTRY, 6, 5)->health = 1;  // another type
  pathmap(tank);
  // (14, 14) is 18 steps away: beyond a Tank's 6 movement points.
  EXPECT_EQ(unhealthy_unit_nearby(tank, 5, 5), _loc());
  tank->move = 18;
  EXPECT_EQ(unhealthy_unit_nearby(tank, 5, 5), _loc(14, 14));
  // 10 columns away is outside the square even with the points to get there.
  corner->health = 8;
  tank->move = 30;
  EXPECT_EQ(unhealthy_unit_nearby(tank, 5, 5), _loc());
}

TEST_F(AiPlanRetreat, AMergePartnerNeedsTheFuelToGetThereAndRoomForTheCargo) {
  _unit* apc = add(0, UNIT_APC, 5, 5);
  _unit* partner = add(0, UNIT_APC, 8, 5);
  apc->health = 4;
  partner->health = 4;
  pathmap(apc);
  EXPECT_EQ(unhealthy_unit_nearby(apc, 5, 5), _loc(8, 5));
  // Three tiles away takes three fuel.
  apc->gas = 2;
  EXPECT_EQ(unhealthy_unit_nearby(apc, 5, 5), _loc());
  apc->gas = 3;
  EXPECT_EQ(unhealthy_unit_nearby(apc, 5, 5), _loc(8, 5));
  // Each with a soldier aboard: the joined APC could carry only one.
  apc->load[0] = partner->load[0] = _loadslot{1, UNIT_INFANTRY, 99, 9, 10.0f, 0, 0, 0, 0, 0.0f};
  EXPECT_EQ(unhealthy_unit_nearby(apc, 5, 5), _loc());
}

class AiPlanFactory : public Planner {};

TEST_F(AiPlanFactory, IdleUnitStepsOffAnOwnBase) {
  building(10, 10, factory(0));
  paint(10, 4, SET_LAND, MOUNTAIN);  // the first tile in scan order, closed to treads
  building(9, 5, factory(0));           // the next, an own base
  _unit* tank = add(0, UNIT_TANK, 10, 10);
  pathmap(tank);
  EXPECT_TRUE(friendly_unit_maker_here(10, 10, 0));
  EXPECT_FALSE(friendly_unit_maker_here(10, 10, 1));
  check_blocking_base(tank);
  expect_step(action[0], ACTION_MOVE, 10, 5);
  EXPECT_EQ(action[0].goalx, 10);
  EXPECT_EQ(action[0].goaly, 5);

  // On a city, or on somebody else's base, it stays.
  for (int number : {city(0), factory(1), hq(0)}) {
    clear_plan();
    building(10, 10, number);
    check_blocking_base(tank);
    EXPECT_EQ(action[0].type, ACTION_NONE) << "building " << number;
  }
}

TEST_F(AiPlanFactory, AFreeSpaceLiesWithinTheFuelLeft) {
  // A T-Copter with one fuel left on its own airport, nothing else to do:
  // the first free tile in scan order within six tiles is five rows up, but
  // it can only fly one.
  building(10, 10, airport(0));
  _unit* cop = add(0, UNIT_T_COPTER, 10, 10);
  cop->gas = 1;
  pathmap(cop);
  EXPECT_EQ(a_free_space(cop, 10, 10), _loc(10, 9));
  targets.clear();
  const std::vector<_action> plan = ponder_action(cop);
  expect_step(plan[0], ACTION_MOVE, 10, 9);
}

TEST_F(AiPlanFactory, LanderLeavesItsPortForAFreeBeach) {
  fill(0, 0, 19, 19, SET_SEA, 0);
  fill(0, 0, 5, 19, SET_LAND, ROAD);
  paint(6, 10, SET_SHOAL, 0);
  paint(6, 8, SET_SHOAL, 0);
  building(7, 10, port(0));
  building(2, 10, city(0));
  get_connected_beaches();
  _unit* l = add(0, UNIT_LANDER, 7, 10);
  pathmap(l);
  check_blocking_base(l);
  expect_step(action[0], ACTION_MOVE, 6, 10);

  // The nearest beach taken, the next by the Lander's path.
  add(1, UNIT_INFANTRY, 6, 10);
  clear_plan();
  pathmap(l);
  check_blocking_base(l);
  expect_step(action[0], ACTION_MOVE, 6, 8);
}

TEST_F(AiPlanTargets, NothingInReachHeadsForTheNearestEnemyThenItsBases) {
  building(2, 15, factory(1));
  _unit* tank = add(0, UNIT_TANK, 2, 2);
  _unit* inf = add(1, UNIT_INFANTRY, 15, 15);
  pathmap(tank);
  check_closest_attackable(tank);
  // Left (14, 15) and up (15, 14) of the Infantry are both 25 steps: left.
  EXPECT_EQ(action[0].type, ACTION_MOVE);
  EXPECT_EQ(action[0].goalx, 14);
  EXPECT_EQ(action[0].goaly, 15);
  EXPECT_EQ(worldmap.tiles[action[0].x][action[0].y].get_step(), 6);

  // With no enemy unit left, the enemy base; the only shortest path is the
  // straight one down column 2.
  inf->exists = 0;
  worldmap.tiles[15][15].unit = -1;
  clear_plan();
  check_closest_attackable(tank);
  expect_step(action[0], ACTION_MOVE, 2, 8);
  EXPECT_EQ(action[0].goalx, 2);
  EXPECT_EQ(action[0].goaly, 15);

  // An unarmed unit never heads for enemy bases on its own.
  _unit* apc = add(0, UNIT_APC, 5, 2);
  clear_plan();
  pathmap(apc);
  check_enemy_bases(apc);
  EXPECT_EQ(action[0].type, ACTION_NONE);
}
