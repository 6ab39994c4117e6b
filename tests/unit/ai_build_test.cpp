/*
 * Tests how the computer side buys units (make_new_units) and how it ranks unit types (get_ratio).
 * Each test runs on a small world built by worldtest::World. SetUp resets theai to an empty
 * profile, puts sides 0 and 1 in play on teams 0 and 1, and places side 0's headquarters at (0,0).
 * A test then adds bases, weights, limits, units and cash, runs make_new_units(0), and checks what
 * was bought with count, placed and the remaining cash. The table tests call SetUp again for each
 * row so that no row sees another row's units or profile.
 */
#include <cstdlib>
#include <set>
#include <utility>

#include "opponent/ai.h"
#include "opponent/ai_build_units.h"
#include "opponent/ai_types.h"
#include "world_support.h"

namespace {

// Side 0 buys; side 1 is the enemy. Buildings of side 0 are painted with
// their packed numbers: base 10, airport 15, port 20, headquarters 0.
class AiBuild : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    theai = _ai_type();
    player[0].playing = player[1].playing = 1;
    player[0].team = 0;
    player[1].team = 1;
    base.clear();
    paint(0, 0, SET_BUILDINGS, 0);
    capital = _loc(0, 0);
  }
  void own_base(int x, int y, int number = 10) {
    paint(x, y, SET_BUILDINGS, number);
    base.push_back(_loc(x, y));
  }
  void want(int type, int weight, int limit) {
    theai.weight[type] = weight;
    theai.limit[type] = limit;
  }
  // The code is read as side times 100 plus slot, so 107 would mean side 1, slot 7.
  int placed(int p, int type, int x, int y) {
    const int code = any_unit_here(x, y);
    return code >= 0 && code / 100 == p && player[p].units[code % 100].type == type;
  }
  int count(int p, int type) {
    int n = 0;
    // Only units with exists equal to 1 are counted, so a unit taken out of play is not counted.
    for (const _unit& u : player[p].units) n += (u.exists == 1 && u.type == type);
    return n;
  }
};

// With every weight and limit at zero, even 500000 in cash buys nothing.
TEST_F(AiBuild, ZeroProfileBuysNothing) {
  own_base(3, 3);
  player[0].cash = 500000;
  make_new_units(0);
  EXPECT_EQ(player[0].units_in_play(), 0);
  EXPECT_EQ(player[0].cash, 500000);
}

TEST_F(AiBuild, MostUnderRepresentedTypeFirstThenTheFootSoldierFloor) {
  own_base(3, 3);
  own_base(5, 3);
  want(UNIT_TANK, 2, 10);
  want(UNIT_INFANTRY, 1, 10);
  player[0].create_unit(UNIT_TANK, 10, 10, 0);
  player[0].create_unit(UNIT_INFANTRY, 11, 10, 0);
  player[0].cash = 8000;
  make_new_units(0);
  // Tank (1 + 1) / 2 = 1.0 beats Infantry 2.0: a Tank for 7000. Then the Tank
  // at 1.5 is too dear with no enemy about, so the side would save, but with
  // only one foot soldier it takes an Infantry for the last 1000 first.
  EXPECT_EQ(count(0, UNIT_TANK), 2);
  EXPECT_EQ(count(0, UNIT_INFANTRY), 2);
  EXPECT_EQ(player[0].cash, 0);
  // Either base may get either unit, because the free building is picked at random.
  EXPECT_TRUE((placed(0, UNIT_TANK, 3, 3) && placed(0, UNIT_INFANTRY, 5, 3)) ||
              (placed(0, UNIT_TANK, 5, 3) && placed(0, UNIT_INFANTRY, 3, 3)));
  // Slot 2 holds the first unit bought, after the two placed by hand, and it starts with ready 0.
  EXPECT_EQ(player[0].units[2].ready, 0);
}

TEST_F(AiBuild, LimitsAndUnwantedTypes) {
  struct row {
    const char* what;
    int type_a, weight_a, limit_a, in_play_a;
    int type_b, weight_b, limit_b;
    int cash;
    int expect_type;  // -1 nothing bought
  };
  // In the third row, Recon's negative weight ranks it last, so the 7000 Tank comes first out of
  // 11000.
  const row rows[] = {
      {"a type at its limit is never bought", UNIT_TANK, 5, 1, 1, UNIT_RECON, 1, 3, 20000, UNIT_RECON},
      {"weight 0 ranks last but is bought when nothing else can be", UNIT_TANK, 5, 3, 0, UNIT_RECON, 0, 2, 4000,
       UNIT_RECON},
      {"negative weight ranks last too", UNIT_TANK, 1, 3, 0, UNIT_RECON, -4, 2, 11000, UNIT_TANK},
      {"limit 0 with a weight buys nothing", UNIT_TANK, 5, 0, 0, UNIT_RECON, 5, 0, 20000, -1},
  };
  for (const row& r : rows) {
    SetUp();
    own_base(3, 3);
    want(r.type_a, r.weight_a, r.limit_a);
    want(r.type_b, r.weight_b, r.limit_b);
    // Enough foot soldiers that the floor does not join in, and an enemy
    // near so that a dear first choice does not stop the walk.
    for (int i = 0; i < 4; i++) player[0].create_unit(UNIT_INFANTRY, 10 + i, 12, 0);
    for (int i = 0; i < r.in_play_a; i++) player[0].create_unit(r.type_a, 10 + i, 13, 0);
    // The enemy at (4,4) is next to the base at (3,3), so it counts as a threat.
    player[1].create_unit(UNIT_TANK, 4, 4, 1);
    player[0].cash = r.cash;
    make_new_units(0);
    if (r.expect_type == -1) {
      EXPECT_EQ(any_unit_here(3, 3), -1) << r.what;
      EXPECT_EQ(player[0].cash, r.cash) << r.what;
    } else {
      EXPECT_TRUE(placed(0, r.expect_type, 3, 3)) << r.what;
      EXPECT_EQ(player[0].cash, r.cash - unit_price[r.expect_type]) << r.what;
    }
  }
}

TEST_F(AiBuild, SavingForADearTypeUnlessThreatened) {
  struct row {
    const char* what;
    int foot;            // Infantry in play
    int ex, ey;          // enemy unit, (-1, -1) none
    int cash_after;
    int mech, tank;      // bought
  };
  // Md-Tank (16000) ranks first at 0.1, Tank (7000) next at 1.0; cash 10000.
  const row rows[] = {
      {"four foot soldiers: saves, buys nothing", 4, -1, -1, 10000, 0, 0},
      {"three foot soldiers: a Mech, then saves", 3, -1, -1, 7000, 1, 0},
      {"enemy 10 tiles from a base: buys the Tank", 4, 19, 1, 3000, 0, 1},
      {"enemy 11 tiles from every base: saves", 4, 19, 2, 10000, 0, 0},
      {"enemy 10 tiles from the headquarters only", 4, 0, 10, 3000, 0, 1},
  };
  for (const row& r : rows) {
    SetUp();
    own_base(9, 1);
    want(UNIT_MD_TANK, 10, 5);
    want(UNIT_TANK, 1, 5);
    // Mech has weight and limit 0, yet the three-soldier row still buys one. The foot-soldier
    // floor buys a Mech (3000) whatever its weight or limit.
    want(UNIT_MECH, 0, 0);
    for (int i = 0; i < r.foot; i++) player[0].create_unit(UNIT_INFANTRY, 2 + i, 14, 0);
    if (r.ex != -1) player[1].create_unit(UNIT_RECON, r.ex, r.ey, 1);
    player[0].cash = 10000;
    make_new_units(0);
    EXPECT_EQ(player[0].cash, r.cash_after) << r.what;
    EXPECT_EQ(count(0, UNIT_MECH), r.mech) << r.what;
    EXPECT_EQ(count(0, UNIT_TANK), r.tank) << r.what;
    EXPECT_EQ(count(0, UNIT_MD_TANK), 0) << r.what;
  }
}

// Cash is 2500: Md-Tank (16000) and Mech (3000) are out of reach, so the floor takes Infantry for
// 1000.
TEST_F(AiBuild, FloorTakesInfantryWhenAMechIsTooDear) {
  own_base(3, 3);
  want(UNIT_MD_TANK, 10, 5);
  // Something affordable must be wanted for buying to start at all.
  want(UNIT_INFANTRY, 0, 5);
  player[0].cash = 2500;
  make_new_units(0);
  EXPECT_TRUE(placed(0, UNIT_INFANTRY, 3, 3));
  EXPECT_EQ(player[0].cash, 1500);
}

TEST_F(AiBuild, OnlyFreeBuildingsOfTheRightKindProduce) {
  own_base(3, 3);
  own_base(5, 5, 15);  // airport
  own_base(7, 7, 20);  // port
  // This tile is painted with a number that isn't one of side 0's, so no unit appears there.
  paint(9, 9, SET_BUILDINGS, 11);  // the enemy's base
  want(UNIT_T_COPTER, 1, 5);
  want(UNIT_LANDER, 1, 5);
  want(UNIT_INFANTRY, 1, 5);
  // Four Mechs already in play keep the foot-soldier floor out of this test.
  for (int i = 0; i < 4; i++) player[0].create_unit(UNIT_MECH, 12 + i, 14, 0);
  player[0].create_unit(UNIT_INFANTRY, 3, 3, 0);  // the base is taken
  player[1].create_unit(UNIT_INFANTRY, 8, 8, 1);
  player[0].cash = 100000;
  make_new_units(0);
  EXPECT_TRUE(placed(0, UNIT_T_COPTER, 5, 5));
  EXPECT_TRUE(placed(0, UNIT_LANDER, 7, 7));
  EXPECT_EQ(any_unit_here(9, 9), -1);
  // The one ground base is taken, so no Infantry is added and only the hand-placed one remains.
  EXPECT_EQ(count(0, UNIT_INFANTRY), 1);
  EXPECT_EQ(player[0].cash, 100000 - 5000 - 12000);
}

TEST_F(AiBuild, FiftyUnitsInPlayBuyNothingButCarriedOnesDoNotCount) {
  own_base(3, 3);
  want(UNIT_INFANTRY, 1, 60);
  // The 50 Mechs fill the cap, and the 5000 cash stays unspent. Mech 7 sits at (7 % 20, 5 + 7 /
  // 20) = (7,5).
  for (int i = 0; i < 50; i++) player[0].create_unit(UNIT_MECH, i % 20, 5 + i / 20, 0);
  player[0].cash = 5000;
  make_new_units(0);
  EXPECT_EQ(player[0].cash, 5000);
  // A unit that boarded a transport leaves play and frees its slot.
  player[0].units[7].exists = 0;
  // The tile at (7,5) is cleared as well as the unit, so the board no longer shows Mech 7 there.
  worldmap.tiles[7][5].set_unit(0, 7);
  worldmap.tiles[7][5].unit = -1;
  make_new_units(0);
  EXPECT_TRUE(placed(0, UNIT_INFANTRY, 3, 3));
  EXPECT_EQ(player[0].cash, 4000);
}

TEST_F(AiBuild, ChoiceAmongFreeBuildingsIsRandom) {
  std::set<std::pair<int, int>> used;
  // Across 16 seeds, each of the three bases must get the single Infantry at least once.
  for (unsigned seed = 1; seed <= 16; seed++) {
    SetUp();
    own_base(3, 3);
    own_base(6, 3);
    own_base(9, 3);
    want(UNIT_INFANTRY, 1, 10);
    for (int i = 0; i < 4; i++) player[0].create_unit(UNIT_MECH, 12 + i, 14, 0);
    player[0].cash = 1000;
    srand(seed);
    make_new_units(0);
    for (int x : {3, 6, 9})
      if (placed(0, UNIT_INFANTRY, x, 3)) used.insert({x, 3});
    EXPECT_EQ(count(0, UNIT_INFANTRY), 1);
  }
  EXPECT_EQ(used.size(), 3u);
}

TEST(AiBuildRatio, RatioTable) {
  struct row {
    int weight, limit, count;
    float ratio;
  };
  // The rows fit (count + 1) / weight, for example (1 + 1) / 2 = 1.0 and (0 + 1) / 4 = 0.25. A
  // weight of zero or less, or a count at or over the limit, gives 100, which ranks last.
  const row rows[] = {{2, 5, 1, 1.0f}, {1, 5, 1, 2.0f}, {4, 9, 0, 0.25f}, {0, 5, 0, 100.0f},
                      {-3, 5, 0, 100.0f}, {3, 2, 2, 100.0f}, {3, 2, 5, 100.0f}};
  for (const row& r : rows) EXPECT_FLOAT_EQ(get_ratio(0, r.weight, r.limit, r.count), r.ratio);
}

}  // namespace
