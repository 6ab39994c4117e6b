/*
 * Plans upkeep for one unit in the global `action` plan: a damaged, fuel-short or low-ammunition
 * unit heads for a free own building that repairs its domain, or merges with a damaged twin, and a
 * unit on an own production tile steps off it. Distances are step costs of the current path map,
 * built from the unit's tile.
 */
#include "opponent/ai_action_other.h"

#include "core/player.h"
#include "core/rules.h"
#include "opponent/ai.h"
#include "opponent/ai_path.h"

namespace {

// Below this a unit goes for repair, and a merge partner counts as damaged.
constexpr float CARE_HEALTH = 7.0f;
// Below this a unit would rather merge than walk back.
constexpr float MERGE_HEALTH = 5.0f;
constexpr int CARE_GAS = 14;
constexpr int CARE_AMMO = 2;
// How far around itself a unit looks for a merge partner.
constexpr int MERGE_REACH = 9;

void plan_step(int k, int type, int x, int y, int gx, int gy) {
  action[k].type = type;
  action[k].x = x;
  action[k].y = y;
  action[k].goalx = gx;
  action[k].goaly = gy;
}

// Every walk costs fuel as well as movement: no move may be planned
// further than the smaller of the two carries the unit.
int budget(const _unit* u) { return intmin(u->move, u->gas); }

// HQs repair land units only; cities and bases repair land, airports air and ports sea.
bool repairs_domain(const _tile& t, int p, int domain) {
  if (!t.owned_by(p)) return false;
  if (t.is_HQ()) return domain == DOMAIN_LAND;
  switch (domain) {
    case DOMAIN_LAND: return t.is_building(BLD_CITY) || t.is_building(BLD_BASE);
    case DOMAIN_AIR: return t.is_building(BLD_AIRPORT);
    case DOMAIN_SEA: return t.is_building(BLD_PORT);
    default: return false;
  }
}

}  // namespace

bool friendly_unit_maker_here(int x, int y, int p) {
  return worldmap.in_bounds(x, y) && worldmap.tiles[x][y].is_unit_producing() && worldmap.tiles[x][y].owned_by(p);
}

_loc closest_free_building(int p, int slot, int movetype, int, int domain, int x, int y) {
  // The lowest path cost over the whole map wins, first in row order on ties, and a step of 999 or
  // more never does; the result is the move toward that building.
  int best = 999;
  _loc pick;
  for (int ty = 0; ty < worldmap.height && ty < MAP_MAX_H; ty++)
    for (int tx = 0; tx < worldmap.length && tx < MAP_MAX_L; tx++) {
      const _tile& t = worldmap.tiles[tx][ty];
      if (!t.is_building() || t.unit_here() != -1 || !repairs_domain(t, p, domain)) continue;
      if (t.get_step() < best) {
        best = t.get_step();
        pick = _loc(tx, ty);
      }
    }
  if (pick.x == -1) return pick;
  return closest_move(p, slot, movetype, x, y, pick.x, pick.y);
}

_loc unhealthy_unit_nearby(_unit* u, int x, int y) {
  if (!u) return _loc();
  for (int ty = y - MERGE_REACH; ty <= y + MERGE_REACH; ty++)
    for (int tx = x - MERGE_REACH; tx <= x + MERGE_REACH; tx++) {
      if ((tx == x && ty == y) || !worldmap.in_bounds(tx, ty)) continue;
      const int code = any_unit_here(tx, ty);
      if (code < 0 || code / 100 != u->color || code % 100 > 49) continue;
      const _unit& o = player[u->color].units[code % 100];
      // Partner: an existing own unit of u's type below 7 health that may merge with u and whose
      // tile u reaches this turn; the first in row order is taken.
      if (o.exists != 1 || o.type != u->type || !(o.health < CARE_HEALTH) || !can_merge(u, &o)) continue;
      if (worldmap.tiles[tx][ty].get_step() <= budget(u)) return _loc(tx, ty);
    }
  return _loc();
}

_loc a_free_space(_unit* u, int x, int y) {
  if (!u) return _loc();
  const int r = budget(u);
  for (int ty = intmax(0, y - r); ty <= y + r; ty++)
    for (int tx = intmax(0, x - r); tx <= x + r; tx++) {
      if (!worldmap.in_bounds(tx, ty)) continue;
      const int s = worldmap.tiles[tx][ty].get_step();
      // Steps above 98 count as unreached; an own production tile is skipped so the moved unit
      // does not block building there. The first fitting tile in row order wins, not the nearest.
      if (s > r || s > 98 || any_unit_here(tx, ty) != -1 || friendly_unit_maker_here(tx, ty, u->color)) continue;
      return _loc(tx, ty);
    }
  return _loc();
}

void check_low_health(_unit* u) {
  if (!u || action[0].type != ACTION_NONE) return;
  // Care starts below 7 health, at 14 gas or less, or at 2 ammunition or less for an armed unit.
  const bool care = u->health < CARE_HEALTH || u->gas <= CARE_GAS ||
                    (u->ammo <= CARE_AMMO && u->attackkind != ATTACK_NONE);
  if (!care) return;
  const _loc m = closest_free_building(u->color, u->number, u->movetype, u->move, u->domain, u->tilex, u->tiley);
  if (m.x != -1 && !(m.x == u->tilex && m.y == u->tiley)) plan_step(0, ACTION_MOVE, m.x, m.y, m.x, m.y);
  // Below 5 health a found partner overwrites the repair move: a unit at health 4 merges rather
  // than walks back.
  if (u->health < MERGE_HEALTH) {
    const _loc partner = unhealthy_unit_nearby(u, u->tilex, u->tiley);
    if (partner.x != -1) {
      plan_step(0, ACTION_MOVE, partner.x, partner.y, partner.x, partner.y);
      plan_step(1, ACTION_MERGE, partner.x, partner.y, partner.x, partner.y);
    }
  }
}

void check_blocking_base(_unit* u) {
  if (!u || !friendly_unit_maker_here(u->tilex, u->tiley, u->color)) return;
  const _loc t = u->type == UNIT_LANDER ? reachable_friendly_beach(u->color, u->number, u->tilex, u->tiley, u->move)
                                        : a_free_space(u, u->tilex, u->tiley);
  if (t.x == -1) return;
  plan_step(0, ACTION_MOVE, t.x, t.y, t.x, t.y);
}
