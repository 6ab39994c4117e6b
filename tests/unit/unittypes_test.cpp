/*
 * Checks the unit-type queries against a hand-written table of eighteen types: each type's
 * properties from _unit::get_properties, its price in unit_price, and that unit_name and unit_type
 * map name to type and back. It also checks the answers for numbers and names outside the table,
 * that Infantry alone moves on foot, and the side colours player_color gives. The colour test sets
 * up a headless Allegro first, because makecol packs colours by the current colour depth.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include "core/units.h"
#include "support/testdir.h"

namespace {
// One row per unit type, holding the values get_properties should report; name and price are also
// checked against unit_name, unit_type and unit_price.
struct type_row {
  int type;
  const char* name;
  int move, movetype, gas, ammo, attackkind, domain, price;
};

// The unit-type table as the rules give it.
const type_row type_rows[18] = {
    {UNIT_ANTI_AIR, "Anti-Air", 6, MT_TREADS, 60, 9, ATTACK_DIRECT, DOMAIN_LAND, 8000},
    {UNIT_APC, "APC", 6, MT_TREADS, 70, 0, ATTACK_NONE, DOMAIN_LAND, 5000},
    {UNIT_ARTILLERY, "Artillery", 5, MT_TREADS, 50, 9, ATTACK_RANGED, DOMAIN_LAND, 6000},
    {UNIT_B_COPTER, "B-Copter", 6, MT_AIR, 99, 8, ATTACK_DIRECT, DOMAIN_AIR, 9000},
    {UNIT_B_SHIP, "B-Ship", 5, MT_SEA, 99, 9, ATTACK_RANGED, DOMAIN_SEA, 28000},
    {UNIT_BOMBER, "Bomber", 7, MT_AIR, 99, 9, ATTACK_DIRECT, DOMAIN_AIR, 22000},
    {UNIT_CRUISER, "Cruiser", 6, MT_SEA, 99, 9, ATTACK_DIRECT, DOMAIN_SEA, 18000},
    {UNIT_FIGHTER, "Fighter", 8, MT_AIR, 99, 9, ATTACK_DIRECT, DOMAIN_AIR, 20000},
    {UNIT_INFANTRY, "Infantry", 3, MT_FOOT, 99, 99, ATTACK_DIRECT, DOMAIN_LAND, 1000},
    {UNIT_LANDER, "Lander", 6, MT_LANDER, 99, 0, ATTACK_NONE, DOMAIN_SEA, 12000},
    {UNIT_MD_TANK, "Md-Tank", 5, MT_TREADS, 50, 8, ATTACK_DIRECT, DOMAIN_LAND, 16000},
    {UNIT_MECH, "Mech", 2, MT_BOOTS, 70, 6, ATTACK_DIRECT, DOMAIN_LAND, 3000},
    {UNIT_MISSILES, "Missiles", 4, MT_TIRES, 50, 6, ATTACK_RANGED, DOMAIN_LAND, 12000},
    {UNIT_RECON, "Recon", 8, MT_TIRES, 80, 99, ATTACK_DIRECT, DOMAIN_LAND, 4000},
    {UNIT_ROCKETS, "Rockets", 5, MT_TIRES, 50, 6, ATTACK_RANGED, DOMAIN_LAND, 15000},
    {UNIT_SUB, "Sub", 5, MT_SEA, 60, 6, ATTACK_DIRECT, DOMAIN_SEA, 20000},
    {UNIT_T_COPTER, "T-Copter", 6, MT_AIR, 99, 0, ATTACK_NONE, DOMAIN_AIR, 5000},
    {UNIT_TANK, "Tank", 6, MT_TREADS, 70, 9, ATTACK_DIRECT, DOMAIN_LAND, 7000},
};
}  // namespace

TEST(UnitTypes, PropertiesNamesAndPricesOfEveryType) {
  _unit u;
  for (const type_row& r : type_rows) {
    // Tags each failure with the row's name, since one loop covers all eighteen types.
    SCOPED_TRACE(r.name);
    const _unitproperties p = u.get_properties(r.type);
    EXPECT_EQ(p.move, r.move);
    EXPECT_EQ(p.movetype, r.movetype);
    EXPECT_EQ(p.gas, r.gas);
    EXPECT_EQ(p.ammo, r.ammo);
    EXPECT_EQ(p.attackkind, r.attackkind);
    EXPECT_EQ(p.domain, r.domain);
    EXPECT_EQ(p.price, r.price);
    EXPECT_EQ(unit_price[r.type], r.price);
    EXPECT_EQ(unit_name(r.type), r.name);
    EXPECT_EQ(unit_type(r.name), r.type);
  }
  // Indexes 18 to 23, past the eighteen types, are expected to price at 0.
  for (int i = 18; i < 24; i++) EXPECT_EQ(unit_price[i], 0);
}

TEST(UnitTypes, NamesOutsideTheTable) {
  // Numbers out of range on either side, 18 and -1, are named "-", yet "-" does not look up to a
  // type.
  EXPECT_EQ(unit_name(18), "-");
  EXPECT_EQ(unit_name(-1), "-");
  EXPECT_EQ(unit_type("-"), -1);
  // Name lookup is exact: a change of case, a trailing space or a missing hyphen gives -1.
  EXPECT_EQ(unit_type("tank"), -1);
  EXPECT_EQ(unit_type(""), -1);
  EXPECT_EQ(unit_type("Tank "), -1);
  EXPECT_EQ(unit_type("MdTank"), -1);
}

TEST(UnitTypes, OnlyInfantryWalksOnFoot) {
  _unit u;
  for (const type_row& r : type_rows)
    EXPECT_EQ(u.get_properties(r.type).movetype == MT_FOOT, r.type == UNIT_INFANTRY) << r.name;
  EXPECT_EQ(u.get_properties(UNIT_MECH).movetype, MT_BOOTS);
}

TEST(UnitTypes, PlayerColours) {
  testsupport::headless_allegro();
  EXPECT_EQ(player_color(0), makecol(255, 0, 0));
  EXPECT_EQ(player_color(1), makecol(0, 0, 255));
  EXPECT_EQ(player_color(2), makecol(0, 255, 0));
  EXPECT_EQ(player_color(3), makecol(255, 255, 0));
  // Index 4 and -1 lie outside the four sides, and both give black.
  EXPECT_EQ(player_color(4), makecol(0, 0, 0));
  EXPECT_EQ(player_color(-1), makecol(0, 0, 0));
}
