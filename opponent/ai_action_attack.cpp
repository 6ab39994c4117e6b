/*
 * Decides whether the unit being planned attacks or captures this turn, or where it heads
 * otherwise, by writing steps into the global `action` plan. list_targets collects enemies, each
 * valued by aitarget_here in money: the target's price times the net damage, against u's own price
 * times the counter. best_target picks from the global `targets`, and loc_to_attack or
 * loc_for_ranged_attack finds where to fire from. Reach is read from the step costs of the current
 * path map, so that map must be built from the unit's tile first.
 */
#include "opponent/ai_action_attack.h"

#include "core/battle.h"
#include "core/player.h"
#include "core/ranges.h"
#include "opponent/ai.h"
#include "opponent/ai_path.h"

namespace {

// A unit with 6 movement and 4 gas can go 4 steps this turn.
int budget_of(const _unit* u) { return intmin(u->move, u->gas); }

bool is_foot_soldier(const _unit* u) { return u->type == UNIT_INFANTRY || u->type == UNIT_MECH; }

bool plan_is_none() { return action[0].type == ACTION_NONE; }

void plan_step(int k, int type, int x, int y, int gx, int gy) {
  action[k].type = type;
  action[k].x = x;
  action[k].y = y;
  action[k].goalx = gx;
  action[k].goaly = gy;
}

// The unit in play on (x, y), nullptr for none.  A wreck whose code still
// waits on its tile for the explosion is no target.
_unit* unit_on(int x, int y) {
  const int code = any_unit_here(x, y);
  // Codes are player * 100 + slot; only players 0..3 and slots 0..49 are indexed, and a negative
  // code is an empty tile.
  if (code < 0 || code / 100 > 3 || code % 100 > 49) return nullptr;
  _unit* t = &player[code / 100].units[code % 100];
  return t->exists == 1 ? t : nullptr;
}

bool teammates(int a, int b) { return a >= 0 && a <= 3 && b >= 0 && b <= 3 && player[a].team == player[b].team; }

// The neighbours in which a direct attacker looks for its firing tile.
constexpr int ADX[4] = {1, -1, 0, 0};
constexpr int ADY[4] = {0, 0, 1, -1};

bool stand_tile_ok(const _unit* u, int x, int y, int reach) {
  if (!worldmap.in_bounds(x, y) || worldmap.tiles[x][y].get_step() > reach) return false;
  return any_unit_here(x, y) == -1 || (x == u->tilex && y == u->tiley);
}

// The damage att would do to def in percent, after officers and cover.
float net_damage(const _unit* att, const _unit* def) {
  // Example: base 50 at full health 10 gives 50; if the bonuses leave it so, cover 3 takes off 50
  // * 3 / 10 = 15, leaving 35. Air defenders get no cover.
  float v = basic_damage(att->type, def->type) * att->health / 10;
  apply_player_bonuses(v, att, def);
  const int s = def->domain == DOMAIN_AIR ? 0 : defbonus(def->tilex, def->tiley);
  return v - v * s / 10;
}

}  // namespace

_aitarget aitarget_here(_unit* u, int x, int y) {
  _aitarget t;
  if (!u) return t;
  _unit* it = unit_on(x, y);
  if (!it || it->color == u->color || teammates(it->color, u->color) || !type_can_attack(u, it)) return t;
  t.type = it->type;
  t.health = it->health;
  t.x = x;
  t.y = y;
  t.damagecost = get_damage_cost(u, it);
  t.returncost = get_return_damage_cost(u, it);
  return t;
}

std::vector<_aitarget> list_targets(_unit* u) {
  std::vector<_aitarget> list;
  if (!u) return list;
  // A direct attacker may walk move tiles and then strike a neighbour, hence the box of move + 1;
  // a candidate stays only if some free neighbour of it is within move steps.
  if (u->attackkind == ATTACK_DIRECT) {
    const int r = u->move + 1;
    for (int y = intmax(0, u->tiley - r); y <= u->tiley + r; y++)
      for (int x = intmax(0, u->tilex - r); x <= u->tilex + r; x++) {
        if (!worldmap.in_bounds(x, y)) continue;
        const _aitarget t = aitarget_here(u, x, y);
        if (t.type != -1 && can_get_to_aitarget(u, t)) list.push_back(t);
      }
  } else if (u->attackkind == ATTACK_RANGED) {
    // A ranged unit fires without moving, so only tiles between its minimum and maximum range
    // count, with no path check.
    const int rmin = get_rangemin(u->type), rmax = get_rangemax(u->type);
    for (int y = intmax(0, u->tiley - rmax); y <= u->tiley + rmax; y++)
      for (int x = intmax(0, u->tilex - rmax); x <= u->tilex + rmax; x++) {
        if (!worldmap.in_bounds(x, y)) continue;
        const int d = tile_distance(x, y, u->tilex, u->tiley);
        if (d < rmin || d > rmax) continue;
        const _aitarget t = aitarget_here(u, x, y);
        if (t.type != -1) list.push_back(t);
      }
  }
  return list;
}

bool can_get_to_aitarget(_unit* u, _aitarget t) {
  for (int k = 0; k < 4; k++)
    if (stand_tile_ok(u, t.x + ADX[k], t.y + ADY[k], u->move)) return true;
  return false;
}

_loc loc_to_attack(_unit* u, _aitarget t) {
  // Neighbours are tried +x, -x, +y, -y and the first that passes wins, not the cheapest; (-1, -1)
  // when none does.
  const int b = budget_of(u);
  for (int k = 0; k < 4; k++)
    if (stand_tile_ok(u, t.x + ADX[k], t.y + ADY[k], b)) return _loc(t.x + ADX[k], t.y + ADY[k]);
  return _loc();
}

int get_damage_cost(_unit* att, _unit* def) {
  if (!att || !def) return 0;
  return (int)(def->price * net_damage(att, def));
}

int get_return_damage_cost(_unit* att, _unit* def) {
  if (!att || !def || def->attackkind != ATTACK_DIRECT) return 0;
  // Remaining health in points, 10 points being 100 percent: from 10, a net 40 percent leaves 6,
  // and a counter of base 30 then deals 30 * 6 / 10 = 18 before bonuses and cover. A destroyed
  // defender, or one that is not a direct attacker, costs 0.
  const float r = def->health - net_damage(att, def) / 10;
  if (r < 0.01f) return 0;
  float w = basic_damage(def->type, att->type) * r / 10;
  apply_player_bonuses(w, def, att);
  // The counter lands where the attacker stands while planning.
  const int s = att->domain == DOMAIN_AIR ? 0 : defbonus(att->tilex, att->tiley);
  return (int)(att->price * (w - w * s / 10));
}

// Targets whose counter costs at least the damage dealt are skipped; of the rest the highest
// damage cost wins, the first of equal ones stays, and type -1 means none passed.
_aitarget best_target() {
  _aitarget best;
  int cost = 0;
  for (const _aitarget& t : targets) {
    if (t.returncost >= t.damagecost) continue;
    if (t.damagecost > cost) {
      cost = t.damagecost;
      best = t;
    }
  }
  return best;
}

_loc capturable_building(_unit* u) {
  if (!u) return _loc();
  const int move = u->move;
  int best = 0;
  _loc answer;
  for (int y = intmax(0, u->tiley - move); y <= u->tiley + move; y++)
    for (int x = intmax(0, u->tilex - move); x <= u->tilex + move; x++) {
      if (!worldmap.in_bounds(x, y)) continue;
      const _tile& t = worldmap.tiles[x][y];
      if (!t.is_building() || t.get_step() > move || t.get_step() > u->gas) continue;
      // The soldier's own tile counts: one set down on a building by a
      // transport starts its capture there.
      const int code = t.unit_here();
      if (code != -1 && code != u->code()) continue;
      const int o = t.owner();
      const bool ours = o != OWNER_NEUTRAL && teammates(o, u->color);
      if (ours) continue;
      const int dist = tile_distance(x, y, u->tilex, u->tiley);
      // With move 3, an HQ three tiles off scores 3 - 3 + 8 = 8 and beats a factory one tile off
      // at 3 - 1 + 4 = 6; ties keep the first in row order.
      int score;
      if (t.is_HQ())
        score = move - dist + 8;
      else
        score = move - dist + (t.is_unit_producing() ? 4 : 1);
      if (score > best) {
        best = score;
        answer = _loc(x, y);
      }
    }
  return answer;
}

_loc loc_for_ranged_attack(_unit* u, int x, int y, int rangemin, int rangemax) {
  if (!u) return _loc();
  const int b = budget_of(u);
  // Returns the first firing tile in row order, not the closest, from which any attackable unit is
  // in range; reach comes from the path map, so (x, y) should be u's tile.
  for (int fy = intmax(0, y - b); fy <= y + b; fy++)
    for (int fx = intmax(0, x - b); fx <= x + b; fx++) {
      if (!worldmap.in_bounds(fx, fy) || worldmap.tiles[fx][fy].get_step() > b) continue;
      for (int ty = intmax(0, fy - rangemax); ty <= fy + rangemax; ty++)
        for (int tx = intmax(0, fx - rangemax); tx <= fx + rangemax; tx++) {
          if (!worldmap.in_bounds(tx, ty)) continue;
          const int d = tile_distance(tx, ty, fx, fy);
          if (d < rangemin || d > rangemax) continue;
          if (aitarget_here(u, tx, ty).type != -1) return _loc(fx, fy);
        }
    }
  return _loc();
}

void check_capturing(_unit* u) {
  if (!u || !is_foot_soldier(u)) return;
  if (u->capturing != -1) {
    plan_step(0, ACTION_CAPTURE, u->tilex, u->tiley, -1, -1);
  } else {
    const _loc b = capturable_building(u);
    if (b.x == u->tilex && b.y == u->tiley) {
      plan_step(0, ACTION_CAPTURE, b.x, b.y, -1, -1);
    } else if (b.x != -1) {
      plan_step(0, ACTION_MOVE, b.x, b.y, -1, -1);
      plan_step(1, ACTION_CAPTURE, b.x, b.y, -1, -1);
    }
  }
  // Each step's tile becomes its goal, so a capture plan heads for the building itself; a step
  // left at -1 keeps -1.
  for (int k = 0; k < 2; k++) {
    action[k].goalx = action[k].x;
    action[k].goaly = action[k].y;
  }
}

void check_attackable_units(_unit* u) {
  // Acts on an empty plan only, and needs `targets` filled for this unit.
  if (!u || !plan_is_none() || u->attackkind == ATTACK_NONE) return;
  const _aitarget t = best_target();
  if (t.type == -1) return;
  // The ranged attack is step 0 from where the unit stands; the goal is left as it was.
  if (u->attackkind == ATTACK_RANGED) {
    action[0].type = ACTION_ATTACK;
    action[0].x = t.x;
    action[0].y = t.y;
    return;
  }
  const _loc f = loc_to_attack(u, t);
  if (f.x == -1) return;
  if (f.x == u->tilex && f.y == u->tiley) {
    action[0].type = ACTION_ATTACK;
    action[0].x = t.x;
    action[0].y = t.y;
    return;
  }
  plan_step(0, ACTION_MOVE, f.x, f.y, f.x, f.y);
  action[1].type = ACTION_ATTACK;
  action[1].x = t.x;
  action[1].y = t.y;
}

void check_closest_capturable(_unit* u) {
  if (!u) return;
  _loc goal;
  const _loc m = closest_move_to_enemy_building(u->color, u->number, u->movetype, budget_of(u), u->tilex, u->tiley,
                                                1, &goal);
  if (m.x == -1 || (m.x == u->tilex && m.y == u->tiley)) return;
  plan_step(0, ACTION_MOVE, m.x, m.y, goal.x, goal.y);
}

void check_closest_attackable(_unit* u) {
  if (!u) return;
  const int p = u->color, slot = u->number, mt = u->movetype, b = budget_of(u);
  _loc goal, m;
  if (u->attackkind == ATTACK_DIRECT) {
    m = closest_move_to_enemy_unit(p, slot, mt, b, u->tilex, u->tiley, &goal);
    if (m.x == -1) m = closest_move_to_enemy_building(p, slot, mt, b, u->tilex, u->tiley, 0, &goal);
  } else if (u->attackkind == ATTACK_RANGED) {
    // It heads for a firing tile within this turn's reach if there is one, else toward the nearest
    // enemy unit; any other attack kind leaves m at (-1, -1) and plans nothing.
    const _loc f = loc_for_ranged_attack(u, u->tilex, u->tiley, get_rangemin(u->type), get_rangemax(u->type));
    if (f.x == -1) {
      m = closest_move_to_enemy_unit(p, slot, mt, b, u->tilex, u->tiley, &goal);
    } else {
      goal = f;
      m = closest_move_to_destination(p, slot, mt, b, u->tilex, u->tiley, f, 0);
    }
  }
  if (m.x == -1 || (m.x == u->tilex && m.y == u->tiley)) return;
  plan_step(0, ACTION_MOVE, m.x, m.y, goal.x, goal.y);
}

void check_enemy_bases(_unit* u) {
  if (!u || (u->attackkind != ATTACK_RANGED && u->attackkind != ATTACK_DIRECT)) return;
  // The building may lie beyond this turn; it stays the goal so that later turns keep heading for
  // it.
  const _loc b = reachable_enemy_building(u->color, u->movetype, u->tilex, u->tiley, 0, 1);
  if (b.x == -1) return;
  const _loc m = closest_move_to_destination(u->color, u->number, u->movetype, budget_of(u), u->tilex, u->tiley, b, 0);
  if (m.x == -1) return;
  plan_step(0, ACTION_MOVE, m.x, m.y, b.x, b.y);
}
