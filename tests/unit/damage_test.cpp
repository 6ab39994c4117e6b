/*
 * Checks the combat damage formula through the Combat fixture. It spot-checks the base damage
 * table and the defence stars of tiles by set and number. A table of whole matchups is run through
 * total_damage, which computes the result without applying it. Other tests check what do_damage
 * changes: health, ammo, the power meters and the explosion queue, plus the sound and shot kind
 * picked for each shooter and target pair. Tests place units with add and tiles with paint, and
 * the matchup rows reset the units and the map themselves because they all run inside one test.
 */
#include <cstdlib>

#include "combat_support.h"

namespace {

using combattest::Combat;

class DamageFormula : public Combat {};

TEST_F(DamageFormula, BaseTableSpotChecks) {
  EXPECT_EQ(basic_damage(UNIT_TANK, UNIT_INFANTRY), 75);
  EXPECT_EQ(basic_damage(UNIT_ANTI_AIR, UNIT_B_COPTER), 120);
  EXPECT_EQ(basic_damage(UNIT_TANK, UNIT_B_SHIP), 1);
  EXPECT_EQ(basic_damage(UNIT_BOMBER, UNIT_INFANTRY), 110);
  EXPECT_EQ(basic_damage(UNIT_SUB, UNIT_LANDER), 95);
  EXPECT_EQ(basic_damage(UNIT_RECON, UNIT_TANK), 6);
  EXPECT_EQ(basic_damage(UNIT_CRUISER, UNIT_T_COPTER), 115);
  // Types 0 to 17 are the valid defenders, and 18 is already out of range below. The APC and
  // T-Copter rows give 0 against every one of them.
  for (int t = 0; t < 18; t++) {
    EXPECT_EQ(basic_damage(UNIT_APC, t), 0);
    EXPECT_EQ(basic_damage(UNIT_T_COPTER, t), 0);
  }
  // An index outside the table on either side gives 0 rather than reading past it.
  EXPECT_EQ(basic_damage(-1, 3), 0);
  EXPECT_EQ(basic_damage(3, 18), 0);
}

TEST_F(DamageFormula, TerrainStars) {
  struct tcase {
    int set, number, stars;
  } cases[] = {{SET_LAND, 2, 2},  {SET_LAND, 3, 1},  {SET_LAND, 4, 4},       {SET_LAND, 0, 0},
               {SET_LAND, 1, 0},  {SET_LAND, 9, 0},  {SET_SEA, 1, 1},        {SET_SEA, 0, 0},
               {SET_SEA, 5, 0},   {SET_RIVER, 2, 0}, {SET_SHOAL, 4, 0},      {SET_SPECIAL, 3, 0},
               {SET_BUILDINGS, 0, 4}, {SET_BUILDINGS, 3, 4}, {SET_BUILDINGS, 4, 3}, {SET_BUILDINGS, 10, 3}};
  for (const tcase& c : cases) {
    // Every case repaints the same tile (7, 7), so each check reads only the paint just made.
    paint(7, 7, c.set, c.number);
    EXPECT_EQ(defbonus(7, 7), c.stars) << c.set << "/" << c.number;
  }
  // Coordinates -1 and 50 give 0 stars, the same as a tile with no cover.
  EXPECT_EQ(defbonus(-1, 0), 0);
  EXPECT_EQ(defbonus(50, 3), 0);
}

// One matchup: the attacker (type, health) hits the defender standing on a
// tile, with the officers' categories and powers as given. Expected values
// are worked by hand from the formula.
struct matchup {
  const char* what;
  // Unit type code, as in basic_damage.
  int atype;
  // Health out of 10; the base damage scales by health / 10.
  float ahealth;
  int dtype;
  // Tile set and number painted under the defender; they decide its stars through defbonus.
  int set, number;
  // Officer category codes as the rows use them: 0 direct, 1 ranged, 2 foot, 3 tires, 4 treads. 5
  // matches no unit, so it changes nothing. A matching strength adds 5 to the attacker's damage
  // and a weakness takes 5 off. On the defender's side, the foot rows expect the reverse, and the
  // direct and ranged rows expect no change.
  int astrength, aweakness, dstrength, dweakness;
  bool apowered;
  // Written to the attacker officer's POWER_DIRECT and POWER_RANGED slots. The rows expect them to
  // matter only when apowered is set, and only the slot that matches the attacker's kind counts.
  int direct_level, ranged_level;
  bool dpowered;
  // Percent of a full unit, compared with EXPECT_FLOAT_EQ, so small float rounding still passes.
  float expect;
};

// Worked example: (75 + 2) on plain, one star at 10% each, gives 77 * 0.9 = 69.3. Wood gives 77 *
// 0.8 = 61.6, and a building of number 4 with three stars gives 77 * 0.7 = 53.9. When powered,
// level 10 doubles (75 + 5) into 160. A powered defender takes 2 off: 77 becomes 75, and 150
// becomes 148.
const matchup matchups[] = {
    // (75 + 2) less one star
    {"tank on infantry, plain", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 3, 5, 5, 5, 5, false, 0, 0, false, 69.3f},
    {"wood, two stars", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 2, 5, 5, 5, 5, false, 0, 0, false, 61.6f},
    {"mountain, four stars", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 4, 5, 5, 5, 5, false, 0, 0, false, 46.2f},
    {"road, no stars", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, false, 0, 0, false, 77.0f},
    {"headquarters", UNIT_TANK, 10, UNIT_INFANTRY, SET_BUILDINGS, 1, 5, 5, 5, 5, false, 0, 0, false, 46.2f},
    {"city", UNIT_TANK, 10, UNIT_INFANTRY, SET_BUILDINGS, 4, 5, 5, 5, 5, false, 0, 0, false, 53.9f},
    {"reef", UNIT_TANK, 10, UNIT_B_SHIP, SET_SEA, 1, 5, 5, 5, 5, false, 0, 0, false, 2.7f},
    // An air defender gets no stars, even on a mountain.
    {"copter over a mountain", UNIT_ANTI_AIR, 10, UNIT_B_COPTER, SET_LAND, 4, 5, 5, 5, 5, false, 0, 0, false, 122.0f},
    {"fighter over a city", UNIT_MISSILES, 10, UNIT_FIGHTER, SET_BUILDINGS, 4, 5, 5, 5, 5, false, 0, 0, false, 102.0f},
    // 75 * 5 / 10 + 2
    {"half-health attacker", UNIT_TANK, 5, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, false, 0, 0, false, 39.5f},
    {"strength direct", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 0, 5, 5, 5, false, 0, 0, false, 82.0f},
    {"weakness direct", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 0, 5, 5, false, 0, 0, false, 72.0f},
    {"strength ranged on a direct unit", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 1, 5, 5, 5, false, 0, 0, false, 77.0f},
    {"strength ranged", UNIT_ARTILLERY, 10, UNIT_INFANTRY, SET_LAND, 1, 1, 5, 5, 5, false, 0, 0, false, 97.0f},
    {"strength foot on infantry", UNIT_INFANTRY, 10, UNIT_INFANTRY, SET_LAND, 1, 2, 5, 5, 5, false, 0, 0, false, 62.0f},
    {"strength foot on a tank", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 2, 5, 5, 5, false, 0, 0, false, 77.0f},
    // "Air Units" means tires: a Recon gains, a B-Copter does not.
    {"strength tires on a recon", UNIT_RECON, 10, UNIT_INFANTRY, SET_LAND, 1, 3, 5, 5, 5, false, 0, 0, false, 77.0f},
    {"strength tires on a copter", UNIT_B_COPTER, 10, UNIT_INFANTRY, SET_LAND, 1, 3, 5, 5, 5, false, 0, 0, false, 77.0f},
    // "Sea Units" means treads.
    {"strength treads on a tank", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 4, 5, 5, 5, false, 0, 0, false, 82.0f},
    {"strength treads on a ship", UNIT_B_SHIP, 10, UNIT_INFANTRY, SET_LAND, 1, 4, 5, 5, 5, false, 0, 0, false, 97.0f},
    {"strength and weakness alike", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 0, 0, 5, 5, false, 0, 0, false, 77.0f},
    {"defender strength foot", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 2, 5, false, 0, 0, false, 72.0f},
    {"defender weakness foot", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 2, false, 0, 0, false, 82.0f},
    {"defender strength direct counts for nothing", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 0, 5, false, 0, 0, false, 77.0f},
    {"defender strength ranged counts for nothing", UNIT_TANK, 10, UNIT_ARTILLERY, SET_LAND, 1, 5, 5, 1, 5, false, 0, 0, false, 72.0f},
    {"defender strength treads on artillery", UNIT_TANK, 10, UNIT_ARTILLERY, SET_LAND, 1, 5, 5, 4, 5, false, 0, 0, false, 67.0f},
    {"defender strength tires on a copter", UNIT_TANK, 10, UNIT_B_COPTER, SET_LAND, 1, 5, 5, 3, 5, false, 0, 0, false, 12.0f},
    // Powered: no +2, the level's factor instead.
    {"power level 0", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 0, 0, false, 75.0f},
    {"power level 9", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 9, 0, false, 75.0f},
    {"power level 10", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 10, 0, false, 150.0f},
    {"power level 10 on plain", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 3, 5, 5, 5, 5, true, 10, 0, false, 135.0f},
    {"strength before the factor", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 0, 5, 5, 5, true, 10, 0, false, 160.0f},
    {"ranged level 10", UNIT_ARTILLERY, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 0, 10, false, 180.0f},
    {"ranged unit ignores the direct level", UNIT_ARTILLERY, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 10, 0, false, 90.0f},
    {"direct unit ignores the ranged level", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 0, 10, false, 75.0f},
    {"defender powered", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, false, 0, 0, true, 75.0f},
    {"both powered", UNIT_TANK, 10, UNIT_INFANTRY, SET_LAND, 1, 5, 5, 5, 5, true, 10, 0, true, 148.0f},
    // 5 - 5 - 5 + 2 is below 0.
    {"never below zero", UNIT_INFANTRY, 10, UNIT_TANK, SET_LAND, 3, 5, 2, 4, 5, false, 0, 0, false, 0.0f},
    {"small but above zero", UNIT_INFANTRY, 10, UNIT_TANK, SET_LAND, 3, 5, 5, 5, 5, false, 0, 0, false, 6.3f},
};

TEST_F(DamageFormula, Matchups) {
  for (const matchup& m : matchups) {
    SCOPED_TRACE(m.what);
    // Units and map left over from the previous row would otherwise still stand and change this
    // row's result.
    for (_player& p : player)
      for (_unit& u : p.units) u = _unit();
    worldmap.reset();
    worldmap.length = worldmap.height = 30;
    // The defender always stands on (11, 10), so the painted tile is under it.
    paint(11, 10, m.set, m.number);
    // Ranged attackers start two tiles away at (9, 10), and direct ones start adjacent at (10,
    // 10).
    _unit* a = add(0, m.atype, m.atype == UNIT_ARTILLERY || m.atype == UNIT_MISSILES ? 9 : 10, 10);
    _unit* d = add(1, m.dtype, 11, 10);
    // Set after add, so it overrides whatever health add gave the unit.
    a->health = m.ahealth;
    // Officer 0 belongs to the attacker's side and officer 1 to the defender's, matching the
    // players passed to add.
    officers[0].strength = m.astrength;
    officers[0].weakness = m.aweakness;
    officers[1].strength = m.dstrength;
    officers[1].weakness = m.dweakness;
    officers[0].powers[POWER_DIRECT] = m.direct_level;
    officers[0].powers[POWER_RANGED] = m.ranged_level;
    player[0].powered = m.apowered;
    player[1].powered = m.dpowered;
    EXPECT_FLOAT_EQ(total_damage(a, d), m.expect);
  }
}

// The tank's 69.3% leaves the infantry with 10 - 6.93 = 3.07. The defender's meter gains a full
// share of the 69 whole points and the attacker's meter gains half.
TEST_F(DamageFormula, OneAttackChargesBothMeters) {
  // The worked example: officers with nothing special, both sides able to
  // hold at least 7 points.
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 6, 5);
  do_damage(tank, inf);
  EXPECT_NEAR(inf->health, 3.07f, 1e-5);
  EXPECT_EQ(rounded_health(inf->health), 3);
  EXPECT_EQ(tank->ammo, 8);
  EXPECT_EQ(player[1].power, 6);  // 69 * 1000 / 10000
  EXPECT_EQ(player[0].power, 3);  // 69 * 1000 / 20000
  // The counter is scaled by the infantry's reduced health: 5 * 3.07 / 10 + 2 = 3.535. The tank's
  // tile takes one star off this, leaving 3.1815.
  EXPECT_NEAR(total_damage(inf, tank), 3.1815f, 1e-5);
  // The counter is applied with the roles swapped, so the tank loses health and the infantry
  // spends ammo.
  do_damage(inf, tank);
  EXPECT_NEAR(tank->health, 9.68185f, 1e-5);
  EXPECT_EQ(player[0].power, 5);  // + 3 * 7000 / 10000
  EXPECT_EQ(player[1].power, 7);  // + 3 * 7000 / 20000
  EXPECT_EQ(inf->ammo, 98);
}

// The defender would earn 6 but is capped at its powneeded of 4. The attacker's cap of 1000 leaves
// its 3 alone.
TEST_F(DamageFormula, MetersAreCappedAndPoweredSidesGainNothing) {
  officers[1].powneeded = 4;
  officers[0].powneeded = 1000;
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 6, 5);
  do_damage(tank, inf);
  EXPECT_EQ(player[1].power, 4);
  EXPECT_EQ(player[0].power, 3);

  // A side whose power is active keeps its meter; it is still held to the cap.
  player[0].powered = 1;
  player[0].power = 2;
  player[1].power = 9;
  _unit* inf2 = add(1, UNIT_INFANTRY, 5, 6);
  do_damage(tank, inf2);
  EXPECT_EQ(player[0].power, 2);
  EXPECT_EQ(player[1].power, 4);
  // A powered defender gains nothing either, so its meter stays at 0.
  player[1].powered = 1;
  player[1].power = 0;
  _unit* inf3 = add(1, UNIT_INFANTRY, 4, 5);
  do_damage(tank, inf3);
  EXPECT_EQ(player[1].power, 0);

  // Officers needing nothing keep their meters at 0.
  officers[2].powneeded = 0;
  officers[3].powneeded = 0;
  _unit* t2 = add(2, UNIT_TANK, 20, 20);
  _unit* i3 = add(3, UNIT_INFANTRY, 21, 20);
  do_damage(t2, i3);
  EXPECT_EQ(player[2].power, 0);
  EXPECT_EQ(player[3].power, 0);
}

// A blow larger than the remaining health clamps health to 0 and clears exists. It also queues one
// active explosion at the unit's tile.
TEST_F(DamageFormula, DestroyedDefenderReachesTheExplosionQueue) {
  _unit* tank = add(0, UNIT_TANK, 5, 5);
  _unit* inf = add(1, UNIT_INFANTRY, 6, 5);
  inf->health = 0.7f;  // 6.93 is more than it has
  do_damage(tank, inf);
  EXPECT_EQ(inf->exists, 0);
  EXPECT_EQ(inf->health, 0.0f);
  ASSERT_EQ(boom.size(), 1u);
  EXPECT_EQ(boom[0].tilex, 6);
  EXPECT_EQ(boom[0].tiley, 5);
  EXPECT_EQ(boom[0].active, 1);
  // It stays drawn on its tile until the explosion is played.
  EXPECT_EQ(any_unit_here(6, 5), inf->code());
}

// Most shooters get a fixed sound and shot. The B-Copter, Cruiser and Mech change theirs with the
// target. Units without a weapon keep the autogun sound but have shot kind -1.
TEST_F(DamageFormula, SoundsAndShotKinds) {
  struct scase {
    int shooter, target, sound, kind;
  } cases[] = {
      {UNIT_ANTI_AIR, UNIT_TANK, SFX_ANTIAIR, SHOT_BULLETS},  {UNIT_INFANTRY, UNIT_TANK, SFX_AUTOGUN, SHOT_BULLETS},
      {UNIT_RECON, UNIT_MECH, SFX_AUTOGUN, SHOT_BULLETS},     {UNIT_TANK, UNIT_TANK, SFX_TANKFIRE, SHOT_SHELL},
      {UNIT_MD_TANK, UNIT_SUB, SFX_MDTANKFIRE, SHOT_SHELL},   {UNIT_ARTILLERY, UNIT_TANK, SFX_MDTANKFIRE, SHOT_ARC},
      {UNIT_B_SHIP, UNIT_SUB, SFX_MDTANKFIRE, SHOT_ARC},      {UNIT_ROCKETS, UNIT_TANK, SFX_MISSILE, SHOT_ARC},
      {UNIT_BOMBER, UNIT_TANK, SFX_BOMBS, SHOT_BOMBS},        {UNIT_SUB, UNIT_B_SHIP, SFX_TORPEDO, SHOT_TORPEDO},
      {UNIT_FIGHTER, UNIT_BOMBER, SFX_MISSILE, SHOT_MISSILE}, {UNIT_MISSILES, UNIT_T_COPTER, SFX_MISSILE, SHOT_MISSILE},
      {UNIT_B_COPTER, UNIT_INFANTRY, SFX_AUTOGUN, SHOT_BULLETS}, {UNIT_B_COPTER, UNIT_T_COPTER, SFX_AUTOGUN, SHOT_BULLETS},
      {UNIT_B_COPTER, UNIT_TANK, SFX_MISSILE, SHOT_MISSILE},  {UNIT_B_COPTER, UNIT_B_SHIP, SFX_MISSILE, SHOT_MISSILE},
      {UNIT_CRUISER, UNIT_FIGHTER, SFX_AUTOGUN, SHOT_BULLETS}, {UNIT_CRUISER, UNIT_B_COPTER, SFX_AUTOGUN, SHOT_BULLETS},
      {UNIT_CRUISER, UNIT_SUB, SFX_MDTANKFIRE, SHOT_MISSILE}, {UNIT_MECH, UNIT_TANK, SFX_MISSILE, SHOT_MISSILE},
      {UNIT_MECH, UNIT_INFANTRY, SFX_AUTOGUN, SHOT_BULLETS},  {UNIT_MECH, UNIT_B_COPTER, SFX_AUTOGUN, SHOT_BULLETS},
      {UNIT_MECH, UNIT_MECH, SFX_AUTOGUN, SHOT_BULLETS},      {UNIT_APC, UNIT_TANK, SFX_AUTOGUN, -1},
      {UNIT_LANDER, UNIT_TANK, SFX_AUTOGUN, -1},              {UNIT_T_COPTER, UNIT_TANK, SFX_AUTOGUN, -1},
  };
  for (const scase& c : cases) {
    // Failures print both unit names, since the same shooter appears in several rows.
    EXPECT_EQ(attack_sound(c.shooter, c.target), c.sound) << unit_name(c.shooter) << " at " << unit_name(c.target);
    EXPECT_EQ(shot_kind(c.shooter, c.target), c.kind) << unit_name(c.shooter) << " at " << unit_name(c.target);
  }
}

}  // namespace
