/*
 * Decides which unit types may attack which targets and from how far, and queues the red overlay
 * of tiles a unit could strike. get_rangemin and get_rangemax give the distance band of the four
 * ranged types. type_can_attack picks a helper by the target's domain and lets the attacker's type
 * decide, with the target's type and dive state settling the special cases. draw_attackrange uses
 * the band for ranged units and a temporary limited path map for direct ones, restoring the map's
 * path data afterwards, while static state makes the overlay pulse from call to call.
 */
#include "core/ranges.h"

#include <allegro.h>

#include "core/map.h"
#include "core/player.h"
#include "presentation/draw.h"

// Example: Artillery reaches distances 2 and 3, so a neighbour at distance 1 is out of its band;
// any type missing from the switch gets 0 here and in get_rangemax.
int get_rangemin(int type) {
  switch (type) {
    case UNIT_ARTILLERY: return 2;
    case UNIT_B_SHIP: return 2;
    case UNIT_MISSILES: return 3;
    case UNIT_ROCKETS: return 3;
  }
  return 0;
}

int get_rangemax(int type) {
  switch (type) {
    case UNIT_ARTILLERY: return 3;
    case UNIT_B_SHIP: return 6;
    case UNIT_MISSILES: return 5;
    case UNIT_ROCKETS: return 5;
  }
  return 0;
}

namespace {

bool is_copter(int type) { return type == UNIT_B_COPTER || type == UNIT_T_COPTER; }

// Land targets: everything on the ground but the transports, the anti-air
// missiles and the ships that only fight at sea or in the air.
bool hits_land(int a) {
  switch (a) {
    case UNIT_ANTI_AIR: case UNIT_ARTILLERY: case UNIT_B_COPTER: case UNIT_B_SHIP: case UNIT_BOMBER:
    case UNIT_INFANTRY: case UNIT_MD_TANK: case UNIT_MECH: case UNIT_RECON: case UNIT_ROCKETS:
    case UNIT_TANK:
      return true;
  }
  return false;
}

// Anti-air, Cruiser, Fighter and Missiles hit any air target; the second group hits only copters,
// which the target's type t decides.
bool hits_air(int a, int t) {
  switch (a) {
    case UNIT_ANTI_AIR: case UNIT_CRUISER: case UNIT_FIGHTER: case UNIT_MISSILES:
      return true;
    // Guns that can reach a hovering copter but never a jet.
    case UNIT_B_COPTER: case UNIT_INFANTRY: case UNIT_MD_TANK: case UNIT_MECH: case UNIT_RECON:
    case UNIT_TANK:
      return is_copter(t);
  }
  return false;
}

bool hits_sea(int a, int t, bool dived) {
  // Only something under the water itself finds a dived Sub.
  if (dived) return a == UNIT_CRUISER || a == UNIT_SUB;
  switch (a) {
    case UNIT_ARTILLERY: case UNIT_B_COPTER: case UNIT_B_SHIP: case UNIT_BOMBER: case UNIT_MD_TANK:
    case UNIT_ROCKETS: case UNIT_SUB: case UNIT_TANK:
      return true;
    // Against a surfaced target at sea, a Cruiser hits only a Sub.
    case UNIT_CRUISER:
      return t == UNIT_SUB;
  }
  return false;
}

}  // namespace

// Null arguments and an attacker with zero or less ammo give false before any domain rule; a
// target domain outside the three also gives false.
bool type_can_attack(const _unit* attacker, const _unit* target) {
  if (!attacker || !target) return false;
  if (attacker->ammo <= 0) return false;
  const int a = attacker->type, t = target->type;
  switch (target->domain) {
    case DOMAIN_LAND: return hits_land(a);
    case DOMAIN_AIR: return hits_air(a, t);
    case DOMAIN_SEA: return hits_sea(a, t, target->submerged != 0);
  }
  return false;
}

namespace {

void range_square(int x, int y, float alpha) {
  // Tile to screen pixels by the scroll: a tile two columns right of scrollx starts at offsetx + 2
  // * MAP_TILE_SIZE.
  const int sx = (x - worldmap.scrollx) * MAP_TILE_SIZE + worldmap.offsetx;
  const int sy = (y - worldmap.scrolly) * MAP_TILE_SIZE + worldmap.offsety;
  buffer_rectfill(sx, sy, sx + MAP_TILE_SIZE, sy + MAP_TILE_SIZE, makecol(255, 0, 0), alpha);
}

}  // namespace

void draw_attackrange(_unit* u) {
  // a and s persist across calls: each call moves the alpha by s, and s flips sign once a reaches
  // 0.66 or falls to 0, which makes the overlay pulse.
  static float a = 0.0f;
  static float s = 0.015f;
  if (!u) return;
  const int x = u->tilex, y = u->tiley;
  if (u->attackkind == ATTACK_RANGED) {
    const int lo = get_rangemin(u->type), hi = get_rangemax(u->type);
    // Scans the square of side 2 * hi + 1 around the unit, clipped at the map's low edge and at
    // the visible window's far edge; the distance test keeps only the band, so Artillery skips
    // tiles at distance 1.
    for (int j = x - hi < 0 ? 0 : x - hi; j <= x + hi && j < worldmap.scrollx + XTILES; j++)
      for (int i = y - hi < 0 ? 0 : y - hi; i <= y + hi && i < worldmap.scrolly + YTILES; i++) {
        // A band reaching past the map's edge shows nothing there.
        if (!worldmap.in_bounds(j, i)) continue;
        const int d = tile_distance(x, y, j, i);
        if (d >= lo && d <= hi) range_square(j, i, a);
      }
  } else if (u->attackkind == ATTACK_DIRECT && worldmap.in_bounds(x, y)) {
    // Static, so it keeps its values between calls; the loop below clears it each time before use.
    static bool marked[MAP_MAX_L][MAP_MAX_H];
    for (auto& col : marked)
      for (bool& m : col) m = false;
    // The limited path map overwrites the tiles' step values, so they are backed up here and
    // restored at the end, leaving the caller's path data as it was.
    worldmap.backup_pathmap();
    // Reach is the smaller of movement and fuel: a unit with 6 move but 2 gas plans only 2 steps.
    worldmap.create_limited_pathmap(u->color, u->movetype, x, y, intmin(u->move, u->gas));
    for (int j = 0; j < MAP_MAX_L; j++)
      for (int i = 0; i < MAP_MAX_H; i++) {
        if (!worldmap.in_bounds(j, i)) continue;
        const _tile& t = worldmap.tiles[j][i];
        // A tile whose step exceeds 98, or that holds a unit, is not a standing point; every other
        // tile marks its four in-map neighbours as strikable.
        if (t.step > 98 || t.unit != -1) continue;
        const _loc around[4] = {{j + 1, i}, {j - 1, i}, {j, i - 1}, {j, i + 1}};
        for (const _loc& l : around)
          if (worldmap.in_bounds(l.x, l.y)) marked[l.x][l.y] = true;
      }
    for (int j = 0; j < MAP_MAX_L; j++)
      for (int i = 0; i < MAP_MAX_H; i++)
        if (marked[j][i]) range_square(j, i, a);
    worldmap.restore_pathmap();
  }
  a += s;
  if (a >= 0.66f || a <= 0.0f) s = -s;
}
