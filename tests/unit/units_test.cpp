/*
 * Tests unit slots in a test world: default construction, creation from a type, movement tick by
 * tick with its fuel charges and map tile codes, and loading and unloading of transports. It also
 * covers the explosion queue and what drawing a unit puts in the draw queue: sprite tint, glow,
 * icons, labels, smoke and trails. The fixture creates units through a player, which fills the
 * slot and writes the unit's code into its map tile. The expected codes show the rule: player 1's
 * first unit is 100, and player 2's unit n is 200 + n.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include "world_support.h"

class UnitsWorld : public worldtest::World {
 protected:
  // Expects a free slot; each call takes the next one, so in a fresh world the fifth unit made for
  // a player sits in slot 4.
  _unit& make(int p, int type, int x, int y) {
    const int slot = player[p].create_unit(type, x, y, p);
    EXPECT_GE(slot, 0);
    return player[p].units[slot];
  }
  // Each do_movement call is one frame of movement; the path tests count these frames exactly.
  static void tick(_unit& u, int n) {
    for (int i = 0; i < n; i++) u.do_movement();
  }
};

// A bare _unit marks its fields unset with -1, and every transport slot starts empty; the glow
// starts somewhere in 10..127.
TEST(Units, ConstructorGivesEmptyValuesAndFixedTransportSlots) {
  _unit u;
  EXPECT_EQ(u.type, -1);
  EXPECT_EQ(u.color, -1);
  EXPECT_EQ(u.number, -1);
  EXPECT_EQ(u.exists, 0);
  EXPECT_EQ(u.ready, 0);
  EXPECT_EQ(u.price, -1);
  EXPECT_FLOAT_EQ(u.health, -1.0f);
  EXPECT_EQ(u.gas, -1);
  EXPECT_EQ(u.capturing, -1);
  EXPECT_EQ(u.attackkind, -1);
  EXPECT_GE(u.glow, 10);
  EXPECT_LE(u.glow, 127);
  EXPECT_EQ(u.glowstep, 2);
  for (const _loadslot& s : u.load) {
    EXPECT_EQ(s.loaded, 0);
    EXPECT_EQ(s.type, -1);
    EXPECT_EQ(s.gas, -1);
    EXPECT_EQ(s.ammo, -1);
    EXPECT_FLOAT_EQ(s.health, -1.0f);
    EXPECT_EQ(s.subloaded, 0);
  }
}

// Capacities: APC and transport copter carry one unit, the Lander two, and fighting units none.
// Tiles are 32 pixels, so y = 3 gives pixely 96.
TEST_F(UnitsWorld, CreateFillsTheSlotFromItsType) {
  struct {
    int type, capacity;
  } cases[] = {{UNIT_APC, 1}, {UNIT_T_COPTER, 1}, {UNIT_LANDER, 2}, {UNIT_TANK, 0}, {UNIT_INFANTRY, 0}};
  int x = 0;
  for (auto& c : cases) {
    _unit& u = make(2, c.type, x, 3);
    EXPECT_EQ(u.capacity, c.capacity);
    EXPECT_EQ(u.exists, 1);
    EXPECT_EQ(u.ready, 0);  // acts from the next turn start
    EXPECT_FLOAT_EQ(u.health, 10.0f);
    EXPECT_EQ(u.pixelx, x * 32);
    EXPECT_EQ(u.pixely, 96);
    EXPECT_EQ(u.direction, DIR_RIGHT);
    EXPECT_EQ(u.under, -1);
    EXPECT_EQ(u.capturing, -1);
    EXPECT_EQ(worldmap.tiles[x][3].unit, 200 + u.number);
    EXPECT_EQ(u.load[1].type, -1);
    x++;
  }
  // Slot 4 is the infantry, the last case made; supply refills both fuel and ammunition to 99.
  _unit& inf = player[2].units[4];
  inf.gas = 3;
  inf.ammo = 0;
  inf.supply();
  EXPECT_EQ(inf.gas, 99);
  EXPECT_EQ(inf.ammo, 99);
}

// A full turn is 256 angle steps. An unknown direction, 0 or -1, gives angle 0. The bands are not
// symmetric: up runs from 160 to 224, and 225 already counts as right.
TEST(Units, AngleAndNearestDirection) {
  EXPECT_EQ(angle(DIR_RIGHT), 0);
  EXPECT_EQ(angle(DIR_DOWN), 64);
  EXPECT_EQ(angle(DIR_UP), 192);
  EXPECT_EQ(angle(DIR_LEFT), 128);
  EXPECT_EQ(angle(0), 0);
  EXPECT_EQ(angle(-1), 0);
  struct {
    int from, to, direction;
  } bands[] = {{0, 31, DIR_RIGHT},   {32, 95, DIR_DOWN},   {96, 159, DIR_LEFT},
               {160, 224, DIR_UP},   {225, 255, DIR_RIGHT}};
  for (auto& b : bands)
    for (int a = b.from; a <= b.to; a++) EXPECT_EQ(angle_direction(a), b.direction) << "angle " << a;
  // Past a full turn the angle wraps; 224 + 256 stays up like 224.
  EXPECT_EQ(angle_direction(256 + 64), DIR_DOWN);
  // 480 − 256 = 224, the last angle of the up band.
  EXPECT_EQ(angle_direction(480), DIR_UP);
}

// Health of a half or more rounds up, but any health above zero still shows at least 1.
// tile_distance adds the steps along each axis: |3−5| + |4−1| = 5.
TEST(Units, RoundedHealthAndTileDistance) {
  struct {
    float h;
    int shown;
  } cases[] = {{10.0f, 10}, {9.5f, 10}, {9.4f, 9}, {4.5f, 5}, {4.49f, 4}, {0.01f, 1}, {0.0f, 0}, {3.0f, 3}};
  for (auto& c : cases) EXPECT_EQ(rounded_health(c.h), c.shown) << c.h;
  EXPECT_EQ(tile_distance(3, 4, 5, 1), 5);
  EXPECT_EQ(tile_distance(5, 1, 3, 4), 5);
  EXPECT_EQ(tile_distance(2, 2, 2, 2), 0);
}

// The tank starts with 70 fuel: 70 − 2 for the wood gives 68, then one each for plain and road
// gives 67 and 66.
TEST_F(UnitsWorld, ThreeStepPathChargesEachTileAtItsStart) {
  // Tank at (5, 5): right onto wood (2), down onto plain (1), left onto road (1).
  paint(6, 5, SET_LAND, 2);
  paint(6, 6, SET_LAND, 3);
  paint(5, 6, SET_LAND, 0);
  _unit& u = make(1, UNIT_TANK, 5, 5);
  u.set_moves({DIR_RIGHT, DIR_DOWN, DIR_LEFT});

  tick(u, 1);  // the first step starts: fuel for the wood is charged at once
  EXPECT_TRUE(u.is_moving());
  EXPECT_EQ(u.gas, 68);
  // The first tick only starts the step and charges it; the tank has not moved yet.
  EXPECT_EQ(u.pixelx, 160);
  tick(u, 8);  // eight 4-pixel steps reach the wood, and the next step starts
  EXPECT_EQ(u.tilex, 6);
  EXPECT_EQ(u.tiley, 5);
  EXPECT_EQ(u.gas, 67);
  EXPECT_EQ(u.direction, DIR_DOWN);
  // 100 is the code of player 1's first unit, and it moves with the tank onto the wood.
  EXPECT_EQ(worldmap.tiles[5][5].unit, -1);
  EXPECT_EQ(worldmap.tiles[6][5].unit, 100);
  // Each step is one starting tick followed by eight moves, and arriving starts the next step in
  // the same tick. The third step therefore ends on tick 25, so the tank still moves after tick
  // 24.
  tick(u, 15);
  EXPECT_TRUE(u.is_moving());
  tick(u, 1);
  EXPECT_FALSE(u.is_moving());
  EXPECT_TRUE(u.moves.empty());
  EXPECT_EQ(u.gas, 66);
  EXPECT_EQ(u.tilex, 5);
  EXPECT_EQ(u.tiley, 6);
  EXPECT_EQ(u.pixelx, 160);
  EXPECT_EQ(u.pixely, 192);
  EXPECT_EQ(worldmap.tiles[6][6].unit, -1);
  EXPECT_EQ(worldmap.tiles[5][6].unit, 100);
  // 24 × 0.08 = 1.92: the expected frame counts 0.08 for each of the 24 four-pixel moves.
  EXPECT_NEAR(u.frame, 24 * 0.08f, 1e-4);
}

// With no path the recon's angle stays near 128 (left), between 123 and 132. Its pixels and its 80
// fuel do not change.
TEST_F(UnitsWorld, EmptyPathOnlyWobblesTheAngle) {
  _unit& u = make(0, UNIT_RECON, 2, 2);
  u.direction = DIR_LEFT;
  for (int i = 0; i < 50; i++) {
    u.do_movement();
    EXPECT_GE(u.angle, 128 - 5);
    EXPECT_LE(u.angle, 128 + 4);
    EXPECT_EQ(u.pixelx, 64);
    EXPECT_EQ(u.gas, 80);
  }
}

// Both cases match the tile being pixelx / 32 rounded down. Going left, 156 / 32 already gives
// tile 4 after one move; going right, 188 still gives 5, and only 192 gives 6.
TEST_F(UnitsWorld, TileChangesAtTheFirstStepLeftAndTheLastStepRight) {
  _unit& l = make(0, UNIT_RECON, 5, 1);
  l.set_moves({DIR_LEFT});
  tick(l, 2);
  EXPECT_EQ(l.pixelx, 156);
  EXPECT_EQ(l.tilex, 4);
  EXPECT_EQ(worldmap.tiles[4][1].unit, l.code());
  EXPECT_EQ(worldmap.tiles[5][1].unit, -1);

  _unit& r = make(0, UNIT_RECON, 5, 3);
  r.set_moves({DIR_RIGHT});
  tick(r, 8);
  EXPECT_EQ(r.pixelx, 188);
  EXPECT_EQ(r.tilex, 5);
  tick(r, 1);
  EXPECT_EQ(r.pixelx, 192);
  EXPECT_EQ(r.tilex, 6);
}

// The mover's code covers the ally's tile while it passes, and under keeps the ally's code so it
// can be written back once the mover leaves.
TEST_F(UnitsWorld, PassingOverAnAllyGivesItsTileBack) {
  _unit& ally = make(1, UNIT_INFANTRY, 6, 5);
  _unit& u = make(0, UNIT_RECON, 5, 5);
  u.set_moves({DIR_RIGHT, DIR_RIGHT});
  tick(u, 9);  // on the ally's tile
  EXPECT_EQ(u.tilex, 6);
  EXPECT_EQ(worldmap.tiles[6][5].unit, u.code());
  EXPECT_EQ(u.under, ally.code());
  tick(u, 8);  // arrived beyond
  EXPECT_EQ(u.tilex, 7);
  EXPECT_EQ(worldmap.tiles[6][5].unit, ally.code());
  EXPECT_EQ(worldmap.tiles[7][5].unit, u.code());
}

// The fighter starts on the corner with 99 fuel. A path whose first step leaves the grid is
// dropped whole, even when a later step such as the right in {UP, RIGHT} would be valid.
TEST_F(UnitsWorld, PathsThatLeaveTheGridOrHoldNoDirectionAreDropped) {
  _unit& u = make(0, UNIT_FIGHTER, 0, 0);
  struct {
    std::vector<int> path;
  } cases[] = {{{DIR_LEFT}}, {{DIR_UP, DIR_RIGHT}}, {{7}}, {{DIR_NONE}}};
  for (auto& c : cases) {
    u.set_moves(c.path);
    for (int i = 0; i < 10; i++) u.do_movement();
    EXPECT_FALSE(u.is_moving());
    EXPECT_TRUE(u.moves.empty());
    EXPECT_EQ(u.tilex, 0);
    EXPECT_EQ(u.tiley, 0);
    EXPECT_EQ(u.gas, 99);
    EXPECT_EQ(worldmap.tiles[0][0].unit, u.code());
  }
  // One line for each kind of bad step: left and up off the grid, 7 and -1.
  EXPECT_EQ(worldtest::log_lines_containing("the path was dropped"), 4);
}

// set_tiles moves the map code and sets pixels to tile × 32 (4 × 32 = 128, 7 × 32 = 224).
// reposition shifts pixels only: 128 + 3 = 131 and 224 − 5 = 219, and the tile stays 4.
TEST_F(UnitsWorld, SetTilesAndKill) {
  _unit& u = make(3, UNIT_MECH, 1, 1);
  u.set_tiles(4, 7);
  EXPECT_EQ(worldmap.tiles[1][1].unit, -1);
  EXPECT_EQ(worldmap.tiles[4][7].unit, u.code());
  EXPECT_EQ(u.pixelx, 128);
  EXPECT_EQ(u.pixely, 224);
  u.set_tiles(50, 2);  // refused: no tile there
  EXPECT_EQ(u.tilex, 4);
  EXPECT_EQ(worldmap.tiles[4][7].unit, u.code());
  u.reposition(3, -5);
  EXPECT_EQ(u.pixelx, 131);
  EXPECT_EQ(u.pixely, 219);
  EXPECT_EQ(u.tilex, 4);
  u.kill();
  EXPECT_EQ(u.exists, 0);
  EXPECT_FLOAT_EQ(u.health, 0.0f);
  ASSERT_EQ(boom.size(), 1u);
  EXPECT_EQ(boom[0].tilex, 4);
  EXPECT_EQ(boom[0].tiley, 7);
  EXPECT_EQ(boom[0].active, 1);
  EXPECT_FLOAT_EQ(boom[0].frame, 0.0f);
  // The code stays until the explosion has played.
  EXPECT_EQ(worldmap.tiles[4][7].unit, u.code());
}

// check_explodes holds a queued explosion back while a battle or other explosions play, and
// reports it once nothing is happening. When it finds the explosion no longer active, it returns
// false and empties the queue.
TEST_F(UnitsWorld, ExplosionQueueWaitsOutBattlesAndEmptiesWhenPlayed) {
  init_explode(2, 3);
  var.state = PS_BATTLE;
  EXPECT_FALSE(check_explodes());
  var.state = PS_EXPLODES;
  EXPECT_FALSE(check_explodes());
  var.state = PS_NOTHING_HAPPENING;
  EXPECT_TRUE(check_explodes());
  boom[0].active = 0;
  EXPECT_FALSE(check_explodes());
  EXPECT_TRUE(boom.empty());
}

// can_load_unit and load_unit agree on every pair: load_unit returns 0 when the passenger fits and
// -1 when it is refused. Each case uses fresh units made outside any player's list.
TEST_F(UnitsWorld, TransportRules) {
  struct {
    int transport, passenger;
    bool fits;
  } cases[] = {
      {UNIT_APC, UNIT_INFANTRY, true},    {UNIT_APC, UNIT_MECH, true},       {UNIT_APC, UNIT_TANK, false},
      {UNIT_T_COPTER, UNIT_MECH, true},   {UNIT_T_COPTER, UNIT_APC, false},  {UNIT_LANDER, UNIT_APC, true},
      {UNIT_LANDER, UNIT_ROCKETS, true},  {UNIT_LANDER, UNIT_INFANTRY, true}, {UNIT_LANDER, UNIT_B_COPTER, false},
      {UNIT_LANDER, UNIT_CRUISER, false}, {UNIT_TANK, UNIT_INFANTRY, false}, {UNIT_CRUISER, UNIT_INFANTRY, false},
  };
  for (auto& c : cases) {
    _unit t, p;
    t.create(c.transport, 0, 0, 0, 0);
    p.create(c.passenger, 1, 0, 0, 1);
    EXPECT_EQ(t.can_load_unit(&p), c.fits) << unit_name(c.transport) << " taking " << unit_name(c.passenger);
    EXPECT_EQ(t.load_unit(&p), c.fits ? 0 : -1);
  }
  // An APC with its one slot taken refuses a second soldier; a Lander takes two.
  _unit apc, lander, a, b, c;
  apc.create(UNIT_APC, 0, 0, 0, 0);
  lander.create(UNIT_LANDER, 0, 1, 0, 1);
  a.create(UNIT_INFANTRY, 0, 2, 0, 2);
  b.create(UNIT_TANK, 0, 3, 0, 3);
  c.create(UNIT_TANK, 0, 4, 0, 4);
  EXPECT_EQ(apc.load_unit(&a), 0);
  EXPECT_FALSE(apc.can_load_unit(&a));
  EXPECT_EQ(lander.load_unit(&b), 0);
  EXPECT_EQ(lander.load_unit(&c), 0);
  // The second tank goes into the Lander's second slot.
  EXPECT_EQ(lander.load[1].loaded, 1);
  EXPECT_FALSE(lander.can_load_unit(&a));
}

// Loading a transport that carries a unit copies both levels into one slot: the APC's own fuel and
// health, and its passenger's type, fuel, ammunition and health in the sub fields.
TEST_F(UnitsWorld, LanderCarriesAnApcWithItsSoldier) {
  _unit lander, apc, mech, tank;
  lander.create(UNIT_LANDER, 0, 0, 1, 0);
  apc.create(UNIT_APC, 1, 0, 1, 1);
  mech.create(UNIT_MECH, 2, 0, 1, 2);
  tank.create(UNIT_TANK, 3, 0, 1, 3);
  mech.gas = 33;
  mech.health = 6.5f;
  ASSERT_EQ(apc.load_unit(&mech), 0);
  apc.gas = 40;
  apc.health = 8.0f;
  ASSERT_EQ(lander.load_unit(&apc), 0);
  const _loadslot& s = lander.load[0];
  EXPECT_EQ(s.loaded, 1);
  EXPECT_EQ(s.type, UNIT_APC);
  EXPECT_EQ(s.gas, 40);
  EXPECT_FLOAT_EQ(s.health, 8.0f);
  EXPECT_EQ(s.subloaded, 1);
  EXPECT_EQ(s.subtype, UNIT_MECH);
  EXPECT_EQ(s.subgas, 33);
  EXPECT_EQ(s.subammo, 6);
  EXPECT_FLOAT_EQ(s.subhealth, 6.5f);
  // Once put down, the slot is free again and a plain tank carries no cargo with it.
  lander.load[0].loaded = 0;
  ASSERT_EQ(lander.load_unit(&tank), 0);
  EXPECT_EQ(lander.load[0].type, UNIT_TANK);
  EXPECT_EQ(lander.load[0].subloaded, 0);
}

// The arguments are the transport's tile and then the target tile. Land number 4 takes soldiers
// (infantry and mech) but not a tank, and river takes infantry only. Sea, special and set index 5
// take nobody.
TEST_F(UnitsWorld, UnloadableTilesByTerrain) {
  struct {
    int set, number, type;
    bool open;
  } cases[] = {
      {SET_LAND, 3, UNIT_TANK, true},        {SET_LAND, 2, UNIT_TANK, true},
      {SET_LAND, 4, UNIT_TANK, false},       {SET_LAND, 4, UNIT_INFANTRY, true},
      {SET_LAND, 4, UNIT_MECH, true},        {SET_RIVER, 0, UNIT_INFANTRY, true},
      {SET_RIVER, 0, UNIT_TANK, false},      {SET_SHOAL, 30, UNIT_TANK, true},
      {SET_BUILDINGS, 2, UNIT_ROCKETS, true}, {SET_SEA, 0, UNIT_INFANTRY, false},
      {SET_SPECIAL, 0, UNIT_INFANTRY, false}, {5, 0, UNIT_INFANTRY, false},
  };
  for (auto& c : cases) {
    paint(4, 5, c.set, c.number);
    EXPECT_EQ(unit_unloadable_here(4, 4, 4, 5, c.type), c.open)
        << "set " << c.set << " number " << c.number << " for " << unit_name(c.type);
  }
  paint(4, 5, SET_LAND, 3);
  EXPECT_FALSE(unit_unloadable_here(4, 3, 4, 5, UNIT_TANK));  // two tiles away
  worldmap.tiles[4][5].unit = 301;
  EXPECT_FALSE(unit_unloadable_here(4, 4, 4, 5, UNIT_TANK));  // taken
  // A target left of the map is refused.
  EXPECT_FALSE(unit_unloadable_here(0, 0, -1, 0, UNIT_TANK));
  EXPECT_FALSE(unit_unloadable_here(19, 0, 20, 0, UNIT_TANK));  // beyond the map's width
}

// The map here is 20 × 15 tiles, painted all sea first so no neighbour is land by chance.
TEST_F(UnitsWorld, WhereATransportMayUnload) {
  // A Lander on sea beside a beach cannot unload; on the beach it may put a
  // tank on plain land but not onto a mountain.
  for (int x = 0; x < 20; x++)
    for (int y = 0; y < 15; y++) paint(x, y, SET_SEA, 0);
  paint(5, 5, SET_SHOAL, 3);
  _unit& lander = make(0, UNIT_LANDER, 4, 5);
  _unit tank;
  tank.create(UNIT_TANK, 10, 10, 0, 9);
  // Clears (10,10) again so that no tile holds the code of a tank that is only cargo.
  worldmap.tiles[10][10].unit = -1;
  ASSERT_EQ(lander.load_unit(&tank), 0);
  EXPECT_FALSE(lander.can_unload_unit(0));
  EXPECT_FALSE(lander.can_unload_unit(1));  // empty slot
  EXPECT_FALSE(lander.can_unload_unit(2));  // no such slot

  // On the shoal the neighbours are mountain, sea, sea and then, once (5,6) is painted, plain
  // land, which is what allows the unload.
  lander.set_tiles(5, 5);
  paint(6, 5, SET_LAND, 4);
  paint(4, 5, SET_SEA, 0);
  EXPECT_FALSE(lander.can_unload_unit(0));
  paint(5, 6, SET_LAND, 3);
  EXPECT_TRUE(lander.can_unload_unit(0));
  paint(4, 5, SET_SHOAL, 0);
  std::vector<_loc> at = find_unload_locations(&lander, UNIT_TANK);
  // The order is fixed by the test: west before south here, and east before south at the corner
  // below.
  ASSERT_EQ(at.size(), 2u);  // the beach the Lander came from is open too
  EXPECT_EQ(at[0], _loc(4, 5));
  EXPECT_EQ(at[1], _loc(5, 6));

  // On the map's corner only the neighbours inside the map are listed.
  for (int x = 0; x < 2; x++)
    for (int y = 0; y < 2; y++) paint(x, y, SET_LAND, 3);
  _unit& apc = make(0, UNIT_APC, 0, 0);
  at = find_unload_locations(&apc, UNIT_INFANTRY);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0], _loc(1, 0));
  EXPECT_EQ(at[1], _loc(0, 1));

  drawqueue.clear();
  // Scrolling one tile right shifts every mark 32 pixels left: (1,0) is drawn at x 0 and (0,1) at
  // x −32.
  worldmap.scrollx = 1;
  show_unload_locations(at);
  ASSERT_EQ(drawqueue.size(), 2u);
  EXPECT_EQ(drawqueue[0].type, DQ_RECTFILL);
  EXPECT_EQ(drawqueue[0].x, 0);
  EXPECT_EQ(drawqueue[1].x, -32);
  EXPECT_EQ(drawqueue[1].y, 32);
  EXPECT_FLOAT_EQ(drawqueue[0].alpha, 0.66f);
}

namespace {
// Counts live particles of one kind; dead entries can stay in p_effects.
int count_kind(int kind) {
  int n = 0;
  for (const _particle& p : p_effects)
    if (p.alive && p.type == kind) n++;
  return n;
}
}  // namespace

// Only a ready, unpowered unit gets the plain rotated sprite; every other case is tinted. A frame
// of 1.5 picks image 1 when ready and image 0 when not. Tile x 1 gives screen x 32.
TEST_F(UnitsWorld, SpriteTintFollowsReadinessAndPower) {
  _unit& u = make(2, UNIT_TANK, 1, 1);
  struct {
    int ready, powered, type;
    int frame_index;
  } cases[] = {{1, 0, DQ_ROTATE_SPRITE, 1}, {0, 0, DQ_ROTATE_TINTED_SPRITE, 0},
               {1, 1, DQ_ROTATE_TINTED_SPRITE, 1}, {0, 1, DQ_ROTATE_TINTED_SPRITE, 0}};
  for (auto& c : cases) {
    u.ready = (short)c.ready;
    player[2].powered = c.powered;
    u.frame = 1.5f;
    u.glow = 100;
    u.glowstep = 2;
    u.angle = 10;
    drawqueue.clear();
    u.draw(false);
    ASSERT_FALSE(drawqueue.empty());
    const drawthing& d = drawqueue[0];
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.bmp, units[2][UNIT_TANK].bmp(c.frame_index));
    EXPECT_EQ(d.x, 32);
    EXPECT_EQ(d.angle, 10);
    if (!c.ready && !c.powered) EXPECT_EQ(d.rgba[0], ol::Rgba(64, 64, 64, 128));
    // A ready, powered unit is tinted white with the glow as its alpha.
    if (c.ready && c.powered) EXPECT_EQ(d.rgba[0], ol::Rgba(255, 255, 255, 100));
    // (100 + 64) * 255 / (100 + 255) = 117 in integers
    if (!c.ready && c.powered) EXPECT_EQ(d.rgba[0], ol::Rgba(117, 117, 117, 128));
    // Drawing moves the glow by its step of 2 only for a powered player.
    EXPECT_EQ(u.glow, c.powered ? 102 : 100);
  }
  player[2].powered = 0;
}

// Over 400 draws a powered unit's glow stays within 8..130 and comes within a few steps of both
// ends, so it turns back at each bound instead of running off.
TEST_F(UnitsWorld, GlowPulsesBetweenItsBounds) {
  _unit& u = make(0, UNIT_TANK, 1, 1);
  player[0].powered = 1;
  int lo = 1000, hi = -1000;
  for (int i = 0; i < 400; i++) {
    u.draw(true);
    lo = std::min(lo, (int)u.glow);
    hi = std::max(hi, (int)u.glow);
  }
  EXPECT_GE(lo, 8);
  EXPECT_LE(hi, 130);
  EXPECT_LT(lo, 12);
  EXPECT_GT(hi, 126);
  player[0].powered = 0;
}

// The sub at tile (2,3), with the view scrolled one row, is drawn at screen (64,64). The seven
// queued draws are the sprite, the capture count "12", three icons stepped leftward from x + 14,
// the health 9.4 shown as "9", and one more icon at x + 24.
TEST_F(UnitsWorld, IconsAndLabels) {
  _unit& u = make(1, UNIT_SUB, 2, 3);
  u.ready = 1;
  u.submerged = 1;
  u.ammo = 2;
  u.gas = 19;
  u.health = 9.4f;
  u.capturing = 12;
  worldmap.scrolly = 1;
  drawqueue.clear();
  u.draw(true);
  ASSERT_EQ(drawqueue.size(), 7u);
  const int sx = 64, sy = 64;
  EXPECT_EQ(drawqueue[1].type, DQ_TEXTOUT);
  EXPECT_EQ(drawqueue[1].text, "12");
  EXPECT_EQ(drawqueue[1].y, sy + 22);
  EXPECT_EQ(drawqueue[2].bmp, glb.bmp(5));
  EXPECT_EQ(drawqueue[2].x, sx + 14);
  EXPECT_FLOAT_EQ(drawqueue[2].alpha, 0.5f);
  EXPECT_EQ(drawqueue[3].bmp, glb.bmp(4));
  EXPECT_EQ(drawqueue[3].x, sx + 7);
  EXPECT_EQ(drawqueue[4].bmp, glb.bmp(3));
  EXPECT_EQ(drawqueue[4].x, sx);
  EXPECT_EQ(drawqueue[5].text, "9");
  EXPECT_EQ(drawqueue[5].x, sx + 25);
  EXPECT_EQ(drawqueue[6].bmp, glb.bmp(11));
  EXPECT_EQ(drawqueue[6].x, sx + 24);
  EXPECT_FLOAT_EQ(drawqueue[6].alpha, 0.6f);

  // Full health, fuel 20, a transport's empty ammunition: nothing but the sprite.
  _unit& apc = make(1, UNIT_APC, 4, 4);
  apc.gas = 20;
  apc.health = 9.5f;
  drawqueue.clear();
  apc.draw(true);
  EXPECT_EQ(drawqueue.size(), 1u);
}

// At health 4 a tank puffs about every second draw, 40..60 in 100. At health 2, with the frame
// reset, it puffs exactly twice as often. Infantry never smokes.
TEST_F(UnitsWorld, DamagedVehiclesSmokeAndMovingUnitsLeaveTrails) {
  global.particles = 1;
  _unit& tank = make(0, UNIT_TANK, 3, 3);
  tank.health = 4.0f;
  for (int i = 0; i < 100; i++) tank.draw(true);
  const int puffs = count_kind(PART_SMOKE);
  EXPECT_GE(puffs, 40);  // every second drawn tick
  EXPECT_LE(puffs, 60);
  clear_particles();
  tank.health = 2.0f;
  tank.frame = 0;
  for (int i = 0; i < 100; i++) tank.draw(true);
  EXPECT_EQ(count_kind(PART_SMOKE), 2 * puffs);
  clear_particles();
  _unit& inf = make(0, UNIT_INFANTRY, 4, 3);
  inf.health = 1.0f;
  for (int i = 0; i < 20; i++) inf.draw(true);
  EXPECT_EQ(count_kind(PART_SMOKE), 0);

  // Per draw while moving: one exhaust puff from a recon, two contrails from a fighter, two wakes
  // from a cruiser, and nothing from a battle copter. The size check shows no other particle is
  // made.
  struct {
    int type, kind, per_draw;
  } trails[] = {{UNIT_RECON, PART_EXHAUST, 1}, {UNIT_FIGHTER, PART_CONTRAIL, 2}, {UNIT_CRUISER, PART_WAKE, 2},
                {UNIT_B_COPTER, PART_CONTRAIL, 0}};
  int x = 6;
  for (auto& t : trails) {
    clear_particles();
    _unit& u = make(1, t.type, x++, 8);
    u.moving = 1;
    u.draw(true);
    EXPECT_EQ(count_kind(t.kind), t.per_draw) << unit_name(t.type);
    EXPECT_EQ((int)p_effects.size(), t.per_draw) << unit_name(t.type);
  }
  global.particles = 0;
}

// A walking mech's image depends on its direction: right 8, left 10, down 2, up 4. When it stands,
// drawing brings the angle back into 0..255 and picks the direction from it: −70 + 256 = 186 is
// up, and 300 − 256 = 44 is down.
TEST_F(UnitsWorld, WalkingFramesAndAngleKeptInOneTurn) {
  _unit& mech = make(0, UNIT_MECH, 3, 3);
  mech.ready = 1;
  struct {
    int direction, base;
  } cases[] = {{DIR_RIGHT, 8}, {DIR_LEFT, 10}, {DIR_DOWN, 2}, {DIR_UP, 4}};
  for (auto& c : cases) {
    mech.moving = 1;
    mech.direction = (short)c.direction;
    mech.frame = 0;
    drawqueue.clear();
    mech.draw(false);
    EXPECT_EQ(drawqueue[0].bmp, units[0][UNIT_MECH].bmp(c.base));
  }
  mech.moving = 0;
  mech.angle = -70;  // the battle turns units past zero
  mech.draw(false);
  EXPECT_EQ(mech.angle, 186);
  EXPECT_EQ(mech.direction, DIR_UP);
  mech.angle = 300;
  mech.draw(false);
  EXPECT_EQ(mech.angle, 44);
  EXPECT_EQ(mech.direction, DIR_DOWN);
}
