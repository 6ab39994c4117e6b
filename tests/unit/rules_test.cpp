// The game rules against values worked out by hand from the rules' text.
#include <cstdlib>
#include <vector>

#include "core/minimap.h"
#include "core/rules.h"
#include "world_support.h"

namespace {

// Building numbers: headquarters 0-3, else 4 + kind * 5 + owner slot (0 neutral, 1-4 players 0-3).
int building(int kind, int owner) { return 4 + kind * 5 + owner + 1; }

// Fixture with a 10 by 8 all-land map and two playing sides on different teams. Side 0 moves
// first, and no side has an officer until a test sets one.
class Rules : public worldtest::World {
 protected:
  // An officer a test fills with power levels and hands to side 0 through currentcharacter[0]
  // before calling do_power.
  _character officer;
  void SetUp() override {
    World::SetUp();
    worldmap.length = 10;
    worldmap.height = 8;
    // Every tile starts as land code 3, so a building stands only where a test paints one.
    for (int x = 0; x < 10; x++)
      for (int y = 0; y < 8; y++) paint(x, y, SET_LAND, 3);
    for (int p = 0; p < 2; p++) player[p].playing = player[p].everplaying = 1;
    // Side 0 stays on team 0 and side 1 goes to team 1, which makes the two enemies for supply,
    // powers and capture.
    player[1].team = 1;
    pturn = 0;
    // Clearing the officer pointers keeps an officer set by an earlier test from acting in this
    // one.
    for (int i = 0; i < 4; i++) currentcharacter[i] = nullptr;
  }
  void TearDown() override {
    // Cleared again because officer belongs to the fixture and is gone once the test ends.
    for (int i = 0; i < 4; i++) currentcharacter[i] = nullptr;
    minimap.destroy();
    World::TearDown();
  }
  // Creates a unit for side p at (x, y) through create_unit, which gives back the slot used, and
  // returns that slot's unit.
  _unit& make(int p, int type, int x, int y) { return player[p].units[player[p].create_unit(type, x, y, p)]; }
};

}  // namespace

TEST_F(Rules, CaptureStepsFollowTheShownHealth) {
  struct row {
    float health;
    std::vector<int> steps;
  };
  // Each row lists what capture_building returns, call by call, counting down from 20 by the
  // health as shown. 4.6 shows as 5 (15, 10, 5, 0) and 4.49 as 4 (16, 12, 8, 4, 0), so the shown
  // figure is the health rounded to nearest.
  const std::vector<row> table = {
      {10.0f, {10, 0}},
      {4.6f, {15, 10, 5, 0}},
      {4.49f, {16, 12, 8, 4, 0}},
  };
  for (const row& r : table) {
    // Repainted each row, so every row starts against a fresh neutral city.
    paint(4, 4, SET_BUILDINGS, building(BLD_CITY, OWNER_NEUTRAL));
    _unit& u = make(1, UNIT_INFANTRY, 4, 4);
    u.health = r.health;
    for (size_t i = 0; i < r.steps.size(); i++) {
      // The city stays neutral up to and including the call that brings the count to 0.
      EXPECT_EQ(worldmap.tiles[4][4].owner(), OWNER_NEUTRAL) << "health " << r.health << " step " << i;
      EXPECT_EQ(capture_building(&u), r.steps[i]) << "health " << r.health << " step " << i;
    }
    // The last call hands the city to side 1 and clears the capture counter to -1.
    EXPECT_EQ(worldmap.tiles[4][4].owner(), 1);
    EXPECT_EQ(u.capturing, -1);
    // Takes the soldier out of play before the next row places another one on the same tile.
    u.exists = 0;
  }
  // Shown as 1, so twenty actions.
  paint(4, 4, SET_BUILDINGS, building(BLD_BASE, 0));
  _unit& weak = make(1, UNIT_MECH, 4, 4);
  weak.health = 0.3f;
  // The first call below is counted here, before the loop starts.
  int actions = 1;
  EXPECT_EQ(capture_building(&weak), 19);
  while (capture_building(&weak) != 0 && actions < 40) actions++;
  // Trace: the first call gives 19, and the loop's calls giving 18 down to 1 raise actions to 19.
  // The call giving 0 ends the loop without being counted, so there are 20 calls in all.
  EXPECT_EQ(actions + 1, 20);
  // A base changes only its owner slot: 4 + BLD_BASE * 5 + 2 for side 1.
  EXPECT_EQ(worldmap.tiles[4][4].get_number(), building(BLD_BASE, 1));
  // Taking a base, unlike a headquarters, defeats no one.
  EXPECT_NE(var.state, PS_DEFEATED);
}

// Headquarters 0 is side 0's and headquarters 1 is side 1's. Side 0 also owns a city, base,
// airport and port, and one neutral city stands among them.
TEST_F(Rules, CapturingAHeadquartersHandsOverEveryBuildingAndDefeatsItsOwner) {
  paint(0, 0, SET_BUILDINGS, 0);
  paint(1, 0, SET_BUILDINGS, building(BLD_CITY, 0));
  paint(2, 0, SET_BUILDINGS, building(BLD_BASE, 0));
  paint(3, 0, SET_BUILDINGS, building(BLD_AIRPORT, 0));
  paint(4, 0, SET_BUILDINGS, building(BLD_PORT, 0));
  paint(5, 0, SET_BUILDINGS, building(BLD_CITY, OWNER_NEUTRAL));
  paint(6, 0, SET_BUILDINGS, 1);
  _unit& captor = make(1, UNIT_INFANTRY, 0, 0);
  // A second soldier halfway through taking the loser's city needs to go on no longer.
  _unit& other = make(1, UNIT_MECH, 1, 0);
  other.capturing = 10;
  // A unit of the loser kept on the map, to show that the capture itself leaves it in play.
  make(0, UNIT_TANK, 5, 5);

  // At health 10 the count goes 20, 10, 0, so it takes two calls, and the loser still plays after
  // the first.
  EXPECT_EQ(capture_building(&captor), 10);
  EXPECT_EQ(player[0].playing, 1);
  EXPECT_EQ(capture_building(&captor), 0);

  // The captured headquarters becomes a city of side 1.
  EXPECT_EQ(worldmap.tiles[0][0].get_number(), building(BLD_CITY, 1));
  EXPECT_EQ(worldmap.tiles[1][0].get_number(), building(BLD_CITY, 1));
  EXPECT_EQ(worldmap.tiles[2][0].get_number(), building(BLD_BASE, 1));
  EXPECT_EQ(worldmap.tiles[3][0].get_number(), building(BLD_AIRPORT, 1));
  EXPECT_EQ(worldmap.tiles[4][0].get_number(), building(BLD_PORT, 1));
  // The neutral city and the captor's own headquarters keep their numbers.
  EXPECT_EQ(worldmap.tiles[5][0].get_number(), building(BLD_CITY, OWNER_NEUTRAL));
  EXPECT_EQ(worldmap.tiles[6][0].get_number(), 1);
  // The other soldier's capture ends, since the city now belongs to its own side.
  EXPECT_EQ(other.capturing, -1);
  EXPECT_EQ(var.state, PS_DEFEATED);
  // var.defeated holds the losing side, which is 0 here.
  EXPECT_EQ(var.defeated, 0);
  EXPECT_EQ(player[0].playing, 0);
  EXPECT_EQ(player[0].everplaying, 1);
  // The defeat sequence, not the capture, destroys the loser's units.
  EXPECT_EQ(player[0].units_in_play(), 1);
  // Five buildings from the loser plus side 1's own headquarters make 6; buildings_owned(-1)
  // counts the neutral ones.
  EXPECT_EQ(buildings_owned(1), 6);
  EXPECT_EQ(buildings_owned(0), 0);
  EXPECT_EQ(buildings_owned(-1), 1);
}

// transform_buildings(1, -1) makes side 1's buildings neutral: its headquarters becomes a neutral
// city and its airport a neutral airport, while side 0's city is left alone.
TEST_F(Rules, DefeatWithoutUnitsMakesEveryBuildingNeutral) {
  paint(9, 7, SET_BUILDINGS, 1);
  paint(8, 7, SET_BUILDINGS, building(BLD_AIRPORT, 1));
  paint(7, 7, SET_BUILDINGS, building(BLD_CITY, 0));
  transform_buildings(1, -1);
  EXPECT_EQ(worldmap.tiles[9][7].get_number(), building(BLD_CITY, OWNER_NEUTRAL));
  EXPECT_EQ(worldmap.tiles[8][7].get_number(), building(BLD_AIRPORT, OWNER_NEUTRAL));
  EXPECT_EQ(worldmap.tiles[7][7].get_number(), building(BLD_CITY, 0));
  EXPECT_EQ(buildings_owned(-1), 2);
}

TEST_F(Rules, MergeNeedsADamagedUnitAndRoomForTheCargo) {
  struct row {
    int type;
    float h1, h2;
    int cargo1, cargo2;  // loaded slots of u and of the other
    bool merges;
  };
  // Two undamaged Tanks may not merge, but one at 9.9 may. A Tank has no cargo room, so a loaded
  // partner blocks it. An APC or T-Copter holds one unit and a Lander two, so a merge fits only
  // when both cargoes together fit.
  const std::vector<row> table = {
      {UNIT_TANK, 10, 10, 0, 0, false},   {UNIT_TANK, 10, 9.9f, 0, 0, true},  {UNIT_TANK, 5, 5, 0, 1, false},
      {UNIT_APC, 5, 10, 1, 0, true},      {UNIT_APC, 5, 10, 1, 1, false},     {UNIT_T_COPTER, 5, 5, 0, 1, true},
      {UNIT_LANDER, 5, 5, 1, 1, true},    {UNIT_LANDER, 5, 5, 2, 1, false},   {UNIT_LANDER, 5, 5, 2, 0, true},
  };
  for (const row& r : table) {
    // Units built off the map: can_merge is given only their fields, not a tile.
    _unit u, o;
    u.type = o.type = (short)r.type;
    u.health = r.h1;
    o.health = r.h2;
    // Only the loaded flags are set; the rows count filled slots.
    for (int s = 0; s < r.cargo1; s++) u.load[s].loaded = 1;
    for (int s = 0; s < r.cargo2; s++) o.load[s].loaded = 1;
    EXPECT_EQ(can_merge(&u, &o), r.merges) << unit_name(r.type) << " " << r.h1 << "/" << r.h2 << " cargo "
                                           << r.cargo1 << "+" << r.cargo2;
  }
}

TEST_F(Rules, MergeCapsFuelAmmoAndHealthAndTakesOverCaptureAndCargo) {
  // o is made first, so u, made last, is the unit the tile shows before the merge.
  _unit& o = make(0, UNIT_TANK, 3, 3);
  _unit& u = make(0, UNIT_TANK, 3, 3);
  o.gas = u.gas = 60;
  o.ammo = u.ammo = 9;
  o.health = 6.0f;
  u.health = 7.0f;
  o.capturing = 12;
  // Sums: gas 60 + 60 = 120 is held at 99, ammo 9 + 9 = 18 is kept as is, and health 6 + 7 = 13 is
  // held at 10.
  merge_units(&u, 3, 3);
  EXPECT_EQ(u.gas, 99);  // above the Tank's own 70
  EXPECT_EQ(u.ammo, 18);
  EXPECT_FLOAT_EQ(u.health, 10.0f);
  // u takes the capture count of the unit it absorbs.
  EXPECT_EQ(u.capturing, 12);
  EXPECT_EQ(o.exists, 0);
  // After the merge the tile carries u's code, and nothing is added to boom.
  EXPECT_EQ(worldmap.tiles[3][3].unit_here(), u.code());
  EXPECT_TRUE(boom.empty());

  _unit& lo = make(0, UNIT_LANDER, 5, 5);
  _unit& lu = make(0, UNIT_LANDER, 5, 5);
  lo.health = 2.5f;
  lu.health = 3.0f;
  lo.capturing = -1;
  lu.capturing = 7;
  // lu's Lander holds a Tank in slot 0; lo's holds an APC that itself carries an Infantry.
  lu.load[0] = _loadslot{1, UNIT_TANK, 70, 9, 10.0f, 0, -1, -1, -1, -1.0f};
  lo.load[0] = _loadslot{1, UNIT_APC, 50, 0, 8.0f, 1, UNIT_INFANTRY, 99, 99, 4.0f};
  merge_units(&lu, 5, 5);
  // 2.5 + 3.0 = 5.5, which is under the cap.
  EXPECT_FLOAT_EQ(lu.health, 5.5f);
  // The absorbed Lander was not capturing, so its -1 replaces lu's 7.
  EXPECT_EQ(lu.capturing, -1);
  EXPECT_EQ(lu.load[0].type, UNIT_TANK);
  // The absorbed cargo goes into lu's first free slot, 1, and its inner Infantry goes with it.
  EXPECT_EQ(lu.load[1].loaded, 1);
  EXPECT_EQ(lu.load[1].type, UNIT_APC);
  EXPECT_EQ(lu.load[1].subtype, UNIT_INFANTRY);
  EXPECT_FLOAT_EQ(lu.load[1].subhealth, 4.0f);
}

// Each row is a pair that merge_units refuses; the checks show that neither unit changed.
TEST_F(Rules, MergeOfUnitsThatMayNotJoinLeavesBoth) {
  struct row {
    const char* what;
    int type, other_type;
    float health;
    bool cargo;  // one soldier aboard each
  };
  const row rows[] = {
      {"Infantry onto a Tank", UNIT_INFANTRY, UNIT_TANK, 5.0f, false},
      {"two undamaged Tanks", UNIT_TANK, UNIT_TANK, 10.0f, false},
      {"two APCs with a soldier each", UNIT_APC, UNIT_APC, 5.0f, true},
  };
  for (const row& r : rows) {
    // SetUp runs again for each row to rebuild the map and sides before the next pair.
    SetUp();
    _unit& o = make(0, r.other_type, 3, 3);
    _unit& u = make(0, r.type, 3, 3);  // arrived last: the tile carries its code
    o.health = u.health = r.health;
    o.gas = 20;
    u.gas = 30;
    // Each APC holds one soldier, so together they would need two slots.
    if (r.cargo) o.load[0] = u.load[0] = _loadslot{1, UNIT_INFANTRY, 99, 9, 10.0f, 0, 0, 0, 0, 0.0f};
    merge_units(&u, 3, 3);
    EXPECT_EQ(o.exists, 1) << r.what;
    EXPECT_EQ(u.gas, 30) << r.what;
    EXPECT_FLOAT_EQ(u.health, r.health) << r.what;
    // A refused merge moves no cargo into u's second slot.
    EXPECT_EQ(u.load[1].loaded, 0) << r.what;
    EXPECT_EQ(worldmap.tiles[3][3].unit_here(), u.code()) << r.what;
  }
}

// unit_here_thorough(side, x, y, skip) returns the slot of a unit of that side on the tile,
// passing over the slot given as skip, or -1 when there is none.
TEST_F(Rules, SharedTileLookupSkipsTheExcludedSlotAndUnitsOutOfPlay) {
  make(0, UNIT_INFANTRY, 2, 2);          // slot 0
  make(0, UNIT_APC, 2, 2);               // slot 1
  make(0, UNIT_TANK, 2, 3);              // slot 2
  // Slots 0 and 1 share (2, 2): skipping 1 finds 0, and skipping 0 finds 1.
  EXPECT_EQ(unit_here_thorough(0, 2, 2, 1), 0);
  EXPECT_EQ(unit_here_thorough(0, 2, 2, 0), 1);
  // With slot 0 out of play, only the skipped slot 1 is left, so the result is -1.
  player[0].units[0].exists = 0;
  EXPECT_EQ(unit_here_thorough(0, 2, 2, 1), -1);
  // Side 1 has no units, and side index 7 is past the four sides; both give -1.
  EXPECT_EQ(unit_here_thorough(1, 2, 2, -1), -1);
  EXPECT_EQ(unit_here_thorough(7, 2, 2, -1), -1);
}

// The APC at (0, 1) has the Tank above it, the Fighter to its right and the enemy Tank below. The
// other Tank is two tiles away.
TEST_F(Rules, SupplyServesOwnNeighboursOnly) {
  _unit& apc = make(0, UNIT_APC, 0, 1);
  _unit& left = make(0, UNIT_TANK, 0, 0);       // above
  _unit& right = make(0, UNIT_FIGHTER, 1, 1);
  _unit& enemy = make(1, UNIT_TANK, 0, 2);
  _unit& far = make(0, UNIT_TANK, 2, 1);
  for (_unit* u : {&left, &right, &enemy, &far}) {
    u->gas = 3;
    u->ammo = 1;
  }
  supply_units(&apc);
  // Own neighbours are filled to their type's full gas and ammo: 70 and 9 for the Tank, 99 and 9
  // for the Fighter.
  EXPECT_EQ(left.gas, 70);
  EXPECT_EQ(left.ammo, 9);
  EXPECT_EQ(right.gas, 99);
  EXPECT_EQ(right.ammo, 9);
  // The enemy and the Tank two tiles away are left at 3.
  EXPECT_EQ(enemy.gas, 3);
  EXPECT_EQ(far.gas, 3);
}

TEST_F(Rules, TurnStartRepairCostsATenthOfThePriceAndNeverDrivesCashNegative) {
  // Each row gives health and cash before and after a turn-start repair. At 350 per point, 9.0
  // gains one point for 350 and 7.5 gains two for 700. 9.5 gains half a point for 175. With 100
  // cash the repair still happens and cash stops at 0, and at full health nothing is charged.
  struct row {
    float health;
    int cash;
    float health_after;
    int cash_after;
  };
  // Tank price 7000: 350 per health point.
  const std::vector<row> table = {
      {9.0f, 1000, 10.0f, 650}, {7.5f, 1000, 9.5f, 300}, {9.0f, 100, 10.0f, 0}, {10.0f, 1000, 10.0f, 1000},
      {9.5f, 1000, 10.0f, 825},
  };
  // The city is painted once; each row places a fresh Tank on it.
  paint(2, 2, SET_BUILDINGS, building(BLD_CITY, 0));
  for (const row& r : table) {
    _unit& t = make(0, UNIT_TANK, 2, 2);
    t.health = r.health;
    // Gas is filled to the Tank's 70 in every row, even at full health.
    t.gas = 1;
    player[0].cash = r.cash;
    repair_units(0);
    EXPECT_FLOAT_EQ(t.health, r.health_after) << r.health;
    EXPECT_EQ(player[0].cash, r.cash_after) << r.health;
    EXPECT_EQ(t.gas, 70);
    // Retires the Tank so that the next row's Tank is the only one repaired.
    t.exists = 0;
  }
}

// Land units are served on a city, base or headquarters, air units only on an airport, and sea
// units only on a port. In every case the building must be side 0's own.
TEST_F(Rules, RepairOnlyOnOwnBuildingsOfTheUnitsDomain) {
  struct row {
    int type;
    int kind;
    int owner;
    bool served;
  };
  const std::vector<row> table = {
      {UNIT_TANK, BLD_CITY, 0, true},       {UNIT_TANK, BLD_BASE, 0, true},
      {UNIT_INFANTRY, BLD_HQ, 0, true},     {UNIT_TANK, BLD_AIRPORT, 0, false},
      {UNIT_TANK, BLD_PORT, 0, false},      {UNIT_TANK, BLD_CITY, 1, false},
      {UNIT_TANK, BLD_CITY, OWNER_NEUTRAL, false}, {UNIT_FIGHTER, BLD_AIRPORT, 0, true},
      {UNIT_FIGHTER, BLD_CITY, 0, false},   {UNIT_CRUISER, BLD_PORT, 0, true},
      {UNIT_CRUISER, BLD_BASE, 0, false},
  };
  for (const row& r : table) {
    // Headquarters numbers are the owner itself (0-3), not the building formula.
    paint(6, 6, SET_BUILDINGS, r.kind == BLD_HQ ? r.owner : building(r.kind, r.owner));
    _unit& u = make(0, r.type, 6, 6);
    u.health = 5.0f;
    u.ammo = 0;
    // Cash is ample, so it never limits a repair in the table.
    player[0].cash = 100000;
    repair_units(0);
    EXPECT_EQ(u.health > 5.0f, r.served) << unit_name(r.type) << " on kind " << r.kind << " of " << r.owner;
    // Ammo is refilled exactly where health rises too.
    EXPECT_EQ(u.ammo > 0, r.served) << unit_name(r.type) << " on kind " << r.kind << " of " << r.owner;
    u.exists = 0;
  }
  // Fighter price 20000 at 8 health: 2 points for 2000.
  paint(6, 6, SET_BUILDINGS, building(BLD_AIRPORT, 0));
  _unit& f = make(0, UNIT_FIGHTER, 6, 6);
  f.health = 8.0f;
  player[0].cash = 5000;
  repair_units(0);
  // 5000 - 2000 = 3000: the full cost is charged when cash covers it.
  EXPECT_EQ(player[0].cash, 3000);
}

// Each row gives gas before and after one call to decrease_gas(0). A submerged Sub loses 4 (5 to
// 1, 3 held at 0), a surfaced Sub 2, and the Fighter, B-Copter and Lander 2 each; the Tank loses
// none. An air or sea unit left at 0 is destroyed, with one boom entry.
TEST_F(Rules, FuelBurnDestroysAirAndSeaUnitsThatRunDry) {
  struct row {
    int type;
    int gas;
    int submerged;
    int gas_after;
    bool destroyed;
  };
  const std::vector<row> table = {
      {UNIT_SUB, 3, 1, 0, true},       {UNIT_SUB, 3, 0, 1, false},     {UNIT_SUB, 5, 1, 1, false},
      {UNIT_FIGHTER, 50, 0, 48, false}, {UNIT_B_COPTER, 2, 0, 0, true}, {UNIT_LANDER, 4, 0, 2, false},
      {UNIT_TANK, 1, 0, 1, false},
  };
  for (const row& r : table) {
    // boom is cleared each row, so its size counts only this row's loss.
    boom.clear();
    _unit& u = make(0, r.type, 1, 1);
    u.gas = (short)r.gas;
    u.submerged = (short)r.submerged;
    decrease_gas(0);
    EXPECT_EQ(u.gas, r.gas_after) << unit_name(r.type) << " " << r.gas;
    EXPECT_EQ(u.exists == 0, r.destroyed) << unit_name(r.type) << " " << r.gas;
    EXPECT_EQ(boom.size(), r.destroyed ? 1u : 0u) << unit_name(r.type);
    u.exists = 0;
  }
}

// The officer heals side 0's units by 3 and hurts enemy side 1's by 2. Side 2 shares side 0's team
// and is neither healed nor hurt.
TEST_F(Rules, HealAndDamagePowersSpareAlliesAndNeverDestroy) {
  player[2].playing = player[2].everplaying = 1;
  player[2].team = 0;  // allied with side 0
  officer.powers[POWER_HEAL] = 3;
  officer.powers[POWER_DAMAGE] = 2;
  currentcharacter[0] = &officer;
  _unit& own1 = make(0, UNIT_TANK, 0, 0);
  _unit& own2 = make(0, UNIT_TANK, 1, 0);
  _unit& weak = make(1, UNIT_TANK, 5, 5);
  _unit& strong = make(1, UNIT_TANK, 6, 5);
  _unit& ally = make(2, UNIT_TANK, 7, 5);
  own1.health = 8.0f;
  own2.health = 5.0f;
  weak.health = 1.5f;
  strong.health = 5.0f;
  ally.health = 5.0f;
  do_power();
  // 8 + 3 is held at 10, while 5 + 3 gives 8.
  EXPECT_FLOAT_EQ(own1.health, 10.0f);
  EXPECT_FLOAT_EQ(own2.health, 8.0f);
  // 1.5 - 2 would fall below zero, so it is held at 0.01 and the unit stays in play.
  EXPECT_FLOAT_EQ(weak.health, 0.01f);
  EXPECT_EQ(weak.exists, 1);
  EXPECT_FLOAT_EQ(strong.health, 3.0f);
  EXPECT_FLOAT_EQ(ally.health, 5.0f);
  EXPECT_TRUE(boom.empty());
}

// For each level the expected result is drawn with the same seed do_power sees. There is one
// rand() % 100 per enemy unit in play, in side then slot order, and a unit dies when the draw is
// below level * 10.
TEST_F(Rules, DestructionPowerDrawsOncePerEnemyUnitInSlotOrder) {
  player[2].playing = 0;  // out of the game: not drawn for
  player[3].playing = player[3].everplaying = 1;
  player[3].team = 2;
  for (int level : {0, 5, 10}) {
    // Sides 1 to 3 start each level with empty unit arrays.
    for (int p = 1; p < 4; p++) player[p].clear_units();
    boom.clear();
    // Gaps in the slots cost no draw.
    std::vector<_unit*> enemies;
    // Six Infantry go into side 1's slots 0-5. Slots 1 and 4 then leave play, leaving four to draw
    // for.
    for (int i = 0; i < 6; i++) enemies.push_back(&make(1, UNIT_INFANTRY, i, 3));
    player[1].units[1].exists = 0;
    player[1].units[4].exists = 0;
    // Side 2's Tank belongs to a side out of the game and must survive.
    make(2, UNIT_TANK, 0, 6);
    for (int i = 0; i < 3; i++) enemies.push_back(&make(3, UNIT_RECON, i, 7));
    officer.powers[POWER_DESTROY] = level;
    currentcharacter[0] = &officer;

    const unsigned seed = 4242u + (unsigned)level;
    std::vector<bool> expected;
    std::srand(seed);
    // At level 0 nothing is drawn, so expected stays empty.
    if (level >= 1)
      for (_unit* u : enemies)
        if (u->exists == 1) expected.push_back(std::rand() % 100 < level * 10);
    // Re-seeding gives do_power the same sequence the expectation used.
    std::srand(seed);
    std::vector<bool> before;
    for (_unit* u : enemies) before.push_back(u->exists == 1);
    do_power();
    // k walks expected only over units that were in play before the power.
    size_t k = 0, killed = 0;
    for (size_t i = 0; i < enemies.size(); i++) {
      if (!before[i]) {
        EXPECT_EQ(enemies[i]->exists, 0);
        continue;
      }
      // The && keeps expected from being read at level 0, where it is empty.
      const bool dead = level >= 1 && expected[k++];
      EXPECT_EQ(enemies[i]->exists == 0, dead) << "level " << level << " unit " << i;
      killed += dead;
    }
    // One boom entry per kill.
    EXPECT_EQ(boom.size(), killed);
    EXPECT_EQ(player[2].units[0].exists, 1);
    // At level 10 every draw is below 100, so 4 + 3 = 7 units die.
    if (level == 10) EXPECT_EQ(killed, 7u);
    if (level == 0) EXPECT_EQ(killed, 0u);
  }
}
