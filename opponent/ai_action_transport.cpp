/*
 * Plans steps in the global `action` plan for transports and for units wanting a ride. APCs carry
 * soldiers toward enemy buildings and otherwise supply needy units; copters and Landers head for
 * enemy buildings or beaches when loaded and toward waiting soldiers when empty, setting cargo
 * down from where their move ends. Soldiers look for an empty APC, copter or Lander to board, and
 * any planned move may be rerouted through a teleporter. Costs are step values of the current path
 * map, built from the unit's tile; functions needing another map back it up and restore it
 * afterwards.
 */
#include "opponent/ai_action_transport.h"

#include <cstdlib>
#include <vector>

#include "core/beaches.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "core/rules.h"
#include "core/units.h"
#include "opponent/ai.h"
#include "opponent/ai_action_other.h"
#include "opponent/ai_helpers.h"
#include "opponent/ai_path.h"

namespace {

constexpr int UNREACHED = 999;

bool is_foot(int type) { return type == UNIT_INFANTRY || type == UNIT_MECH; }

// A unit can go no further this turn than its movement points or its fuel.
int budget(const _unit* u) { return intmin(u->move, u->gas); }

bool plan_none() { return action[0].type == ACTION_NONE; }

bool found(const _loc& l) { return l.x != -1 && l.y != -1; }

// Off-map tiles cost UNREACHED, so they lose every lowest-step comparison.
int step_at(const _loc& l) {
  if (!worldmap.in_bounds(l.x, l.y)) return UNREACHED;
  return worldmap.tiles[l.x][l.y].get_step();
}

void set_action(int i, int type, _loc at) {
  action[i].type = type;
  action[i].x = at.x;
  action[i].y = at.y;
}

void set_move(_loc to, _loc goal) {
  set_action(0, ACTION_MOVE, to);
  action[0].goalx = goal.x;
  action[0].goaly = goal.y;
}

// A carried soldier may only be put down where boots can stand.
bool boots_can_stand(_loc l) {
  return worldmap.in_bounds(l.x, l.y) && moves_needed(MT_BOOTS, l.x, l.y) < IMPASSABLE;
}

}  // namespace

bool next_to_needy_friendly(int p, int x, int y) {
  const int nx[4] = {x + 1, x - 1, x, x};
  const int ny[4] = {y, y, y + 1, y - 1};
  for (int i = 0; i < 4; i++) {
    if (!worldmap.in_bounds(nx[i], ny[i])) continue;
    const int code = any_unit_here(nx[i], ny[i]);
    if (code >= 0 && code / 100 == p && needy(code)) return true;
  }
  return false;
}

void check_APC_options(_unit* u) {
  if (!plan_none()) return;
  const int p = u->color, slot = u->number, mt = u->movetype, b = budget(u);
  const int x = u->tilex, y = u->tiley;
  if (u->load[0].loaded) {
    _loc goal;
    const _loc bld = closest_move_to_enemy_building(p, slot, mt, b, x, y, 1, &goal);
    if (found(bld)) {
      const _loc m = closest_move_to_destination(p, slot, mt, b, x, y, bld, 1);
      if (found(m)) {
        set_move(m, goal);
        // Ending next to the building it heads for, the APC puts its soldier
        // straight onto it so the capture starts a turn earlier.
        if (tile_distance(m.x, m.y, goal.x, goal.y) == 1 && any_unit_here(goal.x, goal.y) == -1 &&
            boots_can_stand(goal) && is_foot(u->load[0].type))
          set_action(1, ACTION_UNLOAD1, goal);
      }
    } else {
      const _loc e = closest_move_to_enemy_unit(p, slot, mt, b, x, y, &goal);
      if (found(e)) {
        const _loc m = closest_move_to_destination(p, slot, mt, b, x, y, e, 2);
        if (found(m)) set_move(m, goal);
      }
    }
    // With no unload planned yet, the cargo goes down next to where the move ends, or where the
    // APC stands without a move; as step 0 if the plan is still empty.
    if (action[1].type == ACTION_NONE) {
      const _loc from = action[0].type == ACTION_MOVE ? _loc(action[0].x, action[0].y) : _loc(x, y);
      const _loc d = unloadable_point(from.x, from.y, 1);
      if (found(d)) set_action(plan_none() ? 0 : 1, ACTION_UNLOAD1, d);
    }
  } else {
    _loc goal;
    const _loc n = closest_move_to_needy_friendly(p, slot, mt, b, x, y, &goal);
    // When the best move is its own tile it supplies at once; otherwise it moves and supplies only
    // if the end tile touches a needy own unit.
    if (n.x == x && n.y == y) {
      set_action(0, ACTION_SUPPLY, n);
    } else if (found(n)) {
      set_move(n, goal);
      if (next_to_needy_friendly(p, n.x, n.y)) set_action(1, ACTION_SUPPLY, n);
    }
  }
  // Supply acts around wherever the APC stands when it is carried out.
  if (action[1].type == ACTION_NONE) set_action(1, ACTION_SUPPLY, _loc(x, y));
}

// Picks the free orthogonal neighbour passable for MT_FOOT (cost 98 or less) with the lowest path
// cost; ties keep the first of -x, +x, -y, +y.
_loc best_copter_adjacent_space(int x, int y) {
  const int nx[4] = {x - 1, x + 1, x, x};
  const int ny[4] = {y, y, y - 1, y + 1};
  _loc best;
  int beststep = UNREACHED + 1;
  for (int i = 0; i < 4; i++) {
    if (!worldmap.in_bounds(nx[i], ny[i])) continue;
    if (any_unit_here(nx[i], ny[i]) != -1) continue;
    if (moves_needed(MT_FOOT, nx[i], ny[i]) > 98) continue;
    const int s = worldmap.tiles[nx[i]][ny[i]].get_step();
    if (s < beststep) {
      beststep = s;
      best = _loc(nx[i], ny[i]);
    }
  }
  return best;
}

// Nearest by straight tile distance, not by path: neutral buildings and those of other teams
// count, except where an own unit is already capturing; (x, y) itself is exempt from that skip.
_loc nearest_enemy_building(int p, int x, int y) {
  _loc best;
  int bestdist = 1 << 30;
  for (int ty = 0; ty < worldmap.height && ty < MAP_MAX_H; ty++)
    for (int tx = 0; tx < worldmap.length && tx < MAP_MAX_L; tx++) {
      const _tile& t = worldmap.tiles[tx][ty];
      if (!t.is_building()) continue;
      const int owner = t.owner();
      if (owner != OWNER_NEUTRAL && (owner < 0 || owner > 3 || player[owner].team == player[p].team)) continue;
      if (tx != x || ty != y) {
        const int code = any_unit_here(tx, ty);
        const _unit* on = unit_of_code(code);
        if (on && code / 100 == p && on->capturing != -1) continue;
      }
      const int d = tile_distance(x, y, tx, ty);
      if (d < bestdist) {
        bestdist = d;
        best = _loc(tx, ty);
      }
    }
  return best;
}

void check_tcopter_options(_unit* u) {
  if (!plan_none()) return;
  const int p = u->color, slot = u->number, mt = u->movetype, b = budget(u);
  const int x = u->tilex, y = u->tiley;
  const bool carrying = u->load[0].loaded != 0;
  _loc v;
  if (carrying) {
    v = nearest_enemy_building(p, x, y);
  } else {
    // Empty, it heads for the landing tile beside a foot soldier in `need_transport` that costs it
    // the fewest steps.
    int beststep = UNREACHED;
    for (_unit* w : need_transport) {
      if (!w || w->exists != 1 || !is_foot(w->type)) continue;
      const _loc s = best_copter_adjacent_space(w->tilex, w->tiley);
      if (found(s) && step_at(s) < beststep) {
        beststep = step_at(s);
        v = s;
      }
    }
  }
  if (!found(v)) return;
  // An occupied target is swapped for the first free tile near it.
  if (any_unit_here(v.x, v.y) != -1) {
    v = a_free_space(u, v.x, v.y);
    if (!found(v)) return;
  }
  // Carrying, it makes for a tile beside v off the open sea, from where the
  // soldier can come down; only when none is free does it close in anyway.
  _loc m;
  if (carrying) m = closest_move_to_destination(p, slot, mt, b, x, y, v, 1, true);
  if (!found(m)) m = closest_move_to_destination(p, slot, mt, b, x, y, v, carrying ? 1 : 0);
  if (found(m)) {
    set_move(m, v);
    if (carrying && tile_distance(m.x, m.y, v.x, v.y) == 1 && boots_can_stand(v) && may_unload_from(m.x, m.y))
      set_action(1, ACTION_UNLOAD1, v);
  } else if (carrying && tile_distance(x, y, v.x, v.y) == 1 && boots_can_stand(v) && may_unload_from(x, y)) {
    set_action(0, ACTION_UNLOAD1, v);
  }
}

void check_unload(_unit* u, int x, int y) {
  // The unloads follow whatever the plan already holds.  With nothing before
  // them they come first: a plan that still looked empty would let a later
  // planner put a move in front, and the cargo would then be set down from
  // the far end of it.
  if (!may_unload_from(x, y)) return;
  // Example: after a planned move, cargo one unloads at step 1 and cargo two at step 2; if cargo
  // one finds no tile, cargo two takes step 1.
  int next = plan_none() ? 0 : 1;
  _loc d1;
  if (u->load[0].loaded) {
    d1 = unloadable_point(x, y, is_foot(u->load[0].type) ? 1 : 0);
    if (found(d1)) set_action(next++, ACTION_UNLOAD1, d1);
  }
  if (u->load[1].loaded) {
    const _loc d2 = unloadable_point(x, y, is_foot(u->load[1].type) ? 1 : 0, d1);
    if (found(d2)) set_action(next, ACTION_UNLOAD2, d2);
  }
}

_loc closest_beach_for_lander(int p, int x, int y, _unit* w) {
  (void)p;
  (void)w;
  const int rmax = intmax(worldmap.length, worldmap.height);
  // Only the ring's own tiles are visited: at most two per row, the left
  // one first, which keeps the square's scan order without its cost.
  for (int r = 0; r < rmax; r++)
    for (int ty = y - r; ty <= y + r; ty++) {
      // Tiles with dx = r - |ty - y| lie at Manhattan distance r: for r = 2 the row y - 1 gives dx
      // = 1, visiting (x - 1, y - 1) then (x + 1, y - 1). The first shoal reached on the path map
      // (step 998 or less) wins; p and w are not read.
      const int dx = r - (ty < y ? y - ty : ty - y);
      for (int tx : {x - dx, x + dx}) {
        if (worldmap.in_bounds(tx, ty)) {
          const _tile& t = worldmap.tiles[tx][ty];
          if (t.get_set() == SET_SHOAL && t.get_step() <= 998) return _loc(tx, ty);
        }
        if (dx == 0) break;
      }
    }
  return _loc();
}

void check_lander_options(_unit* u) {
  if (!plan_none()) return;
  const int p = u->color, slot = u->number, mt = u->movetype;
  const int x = u->tilex, y = u->tiley;
  const bool s1 = u->load[0].loaded != 0, s2 = u->load[1].loaded != 0;
  _loc g;
  if (s1 && s2) {
    const int foot = (is_foot(u->load[0].type) || is_foot(u->load[1].type)) ? 1 : 0;
    g = closest_enemy_beach(p, x, y, foot);
  } else if ((s1 || s2) && may_unload_from(x, y)) {
    // With one unit aboard and unloading allowed here, it unloads only if an enemy building is
    // reachable from this tile for that cargo, on boots or treads; either way nothing more is
    // planned.
    const int type = s1 ? u->load[0].type : u->load[1].type;
    const int foot = is_foot(type) ? 1 : 0;
    if (found(reachable_enemy_building(p, foot ? MT_BOOTS : MT_TREADS, x, y, foot))) check_unload(u, x, y);
    return;
  } else if (s1 || s2) {
    // Out on the open sea its one unit cannot come down where it is, nor can
    // a second board: it makes for the enemy's beach as a full Lander does.
    const int type = s1 ? u->load[0].type : u->load[1].type;
    g = closest_enemy_beach(p, x, y, is_foot(type) ? 1 : 0);
  } else {
    // Empty, it heads for the cheapest-to-reach of the beaches nearest each unit waiting for
    // transport.
    int beststep = UNREACHED;
    for (_unit* w : need_transport) {
      if (!w || w->exists != 1) continue;
      const _loc bch = closest_beach_for_lander(p, w->tilex, w->tiley, w);
      if (found(bch) && step_at(bch) < beststep) {
        beststep = step_at(bch);
        g = bch;
      }
    }
  }
  if (!found(g)) return;
  const _loc m = closest_move_to_destination(p, slot, mt, u->move, x, y, g, 0);
  if (!found(m)) return;
  set_move(m, g);
  if (m == g) check_unload(u, g.x, g.y);
}

_loc empty_APC_nearby(_unit* u, int r) {
  _loc best;
  // Only existing APCs of u's color with their first slot free count, within r steps; the cheapest
  // wins.
  int beststep = r + 1;
  for (int ty = u->tiley - r; ty <= u->tiley + r; ty++)
    for (int tx = u->tilex - r; tx <= u->tilex + r; tx++) {
      if (!worldmap.in_bounds(tx, ty)) continue;
      const int code = any_unit_here(tx, ty);
      const _unit* a = unit_of_code(code);
      if (!a || code / 100 != u->color || a->exists != 1 || a->type != UNIT_APC || a->load[0].loaded) continue;
      const int s = worldmap.tiles[tx][ty].get_step();
      if (s < beststep) {
        beststep = s;
        best = _loc(tx, ty);
      }
    }
  return best;
}

bool reachable_within_one_tile(_loc g) {
  const int nx[5] = {g.x, g.x, g.x, g.x - 1, g.x + 1};
  const int ny[5] = {g.y, g.y - 1, g.y + 1, g.y, g.y};
  for (int i = 0; i < 5; i++)
    if (worldmap.in_bounds(nx[i], ny[i]) && worldmap.tiles[nx[i]][ny[i]].get_step() <= 98) return true;
  return false;
}

void check_convenient_APC(_unit* u) {
  if (!is_foot(u->type)) return;
  const int b = budget(u);
  const _loc goal(action[0].goalx, action[0].goaly);
  // A long move is a planned move whose goal costs more than one turn's budget; such a plan may be
  // swapped for a ride, while any other plan stands.
  const bool longmove = action[0].type == ACTION_MOVE && worldmap.in_bounds(goal.x, goal.y) && step_at(goal) > b;
  if (!plan_none() && !longmove) return;
  // A soldier without movement or fuel cannot walk to any APC.
  if (b <= 0) return;
  const _loc k = empty_APC_nearby(u, b);
  if (!found(k)) return;
  if (longmove) {
    const _unit* apc = unit_of_code(any_unit_here(k.x, k.y));
    if (!apc) return;
    const int l = intmin(apc->move, apc->gas);
    worldmap.backup_pathmap();
    // The APC's reach is its per-turn budget times the whole turns the soldier would need: APC
    // budget 6, goal at step 10 and soldier budget 3 give 6 * 3 = 18. The soldier's path map is
    // saved and restored because later steps read it.
    worldmap.create_limited_pathmap(u->color, apc->movetype, k.x, k.y, l * (step_at(goal) / b));
    const bool ok = reachable_within_one_tile(goal);
    worldmap.restore_pathmap();
    if (!ok) return;
  }
  set_move(k, k);
  set_action(1, ACTION_LOAD, k);
  set_action(2, ACTION_NONE, _loc());
}

void check_available_copter(_unit* u) {
  if (!is_foot(u->type) || !plan_none()) return;
  _loc goal;
  const _loc m = closest_move_to_empty_copter(u->color, u->number, u->movetype, budget(u), u->tilex, u->tiley, &goal);
  if (!found(m)) return;
  set_move(m, goal);
  // Boards in the same turn only when unit_here_thorough reports a unit on the end tile.
  if (unit_here_thorough(u->color, m.x, m.y, u->number) != -1) set_action(1, ACTION_LOAD, m);
}

void check_available_lander(_unit* u) {
  if (u->domain != DOMAIN_LAND || u->type == UNIT_APC || !plan_none()) return;
  _loc goal;
  const _loc m =
      closest_move_to_available_lander(u->color, u->number, u->movetype, budget(u), u->tilex, u->tiley, &goal);
  if (!found(m)) return;
  set_move(m, goal);
  if (unit_here_thorough(u->color, m.x, m.y, u->number) != -1) set_action(1, ACTION_LOAD, m);
}

_loc closest_teleport(_unit* u) {
  (void)u;
  _loc best;
  // Cheapest teleporter by path, occupied or not; off-map ones cost 999 and are never picked.
  int beststep = UNREACHED;
  for (const _loc& t : teleports) {
    const int s = step_at(t);
    if (s < beststep) {
      beststep = s;
      best = t;
    }
  }
  return best;
}

_loc closest_teleport_to_destination(int p, int movetype, int gx, int gy, int limit) {
  if (!worldmap.in_bounds(gx, gy)) return _loc();
  worldmap.backup_pathmap();
  // The path map is built from the goal, so a teleporter's step is its cost to the goal; only free
  // ones under 99 count.
  worldmap.create_limited_pathmap(p, movetype, gx, gy, limit);
  _loc best;
  int beststep = 99;
  for (const _loc& t : teleports) {
    if (!worldmap.in_bounds(t.x, t.y) || any_unit_here(t.x, t.y) != -1) continue;
    const int s = step_at(t);
    if (s < beststep) {
      beststep = s;
      best = t;
    }
  }
  worldmap.restore_pathmap();
  return best;
}

void check_teleports(_unit* u) {
  if (teleports.size() <= 1) return;
  const _loc t = closest_teleport(u);
  if (!found(t)) return;
  const int p = u->color, slot = u->number, mt = u->movetype;
  const int x = u->tilex, y = u->tiley;

  if (action[0].type == ACTION_MOVE && action[0].x != -1 && action[0].y != -1) {
    const _loc goal(action[0].goalx, action[0].goaly);
    if (!worldmap.in_bounds(goal.x, goal.y)) return;
    // Example: goal at step 12 and movement 6 give n = 11; the unit cannot walk there soon, so an
    // exit within 11 steps of the goal is sought, and the plan is kept when that exit is the
    // entrance itself.
    const int n = step_at(goal) - 1;
    if (u->move >= n) return;
    const _loc d = closest_teleport_to_destination(p, mt, goal.x, goal.y, n);
    if (!found(d) || d == t) return;
    // Step 0 now heads for the entrance t while the goal stays the old one; the teleport is
    // planned only when t is reached this turn.
    const _loc m = closest_move(p, slot, mt, x, y, t.x, t.y, -1);
    action[0].x = m.x;
    action[0].y = m.y;
    // What was planned after the old move (an attack, an unload, a capture)
    // was aimed from where that move ended; from the new tile it would act
    // at a distance, so only a supply, which acts where the unit stands, stays.
    for (int i = 1; i < 3; i++)
      if (action[i].type != ACTION_SUPPLY) set_action(i, ACTION_NONE, _loc());
    if (m == t) set_action(1, ACTION_TELEPORT, d);
    return;
  }

  if (!plan_none()) return;
  std::vector<_loc> exits;
  bool first_exit = true;
  for (const _loc& l : teleports) {
    if (!worldmap.in_bounds(l.x, l.y)) continue;
    // Exits are free teleporters the unit cannot reach by path (step over 998) from which an enemy
    // building is reachable.
    if (step_at(l) <= 998 || any_unit_here(l.x, l.y) != -1) continue;
    if (!found(reachable_enemy_building(p, mt, l.x, l.y, is_foot(u->type) ? 1 : 0, 0))) continue;
    // At the first exit the move to the nearest entrance is planned; if it does not get there this
    // turn, no teleport is added.
    if (first_exit) {
      first_exit = false;
      const _loc m = closest_move(p, slot, mt, x, y, t.x, t.y, -1);
      set_move(m, t);
      if (!(m == t)) return;
    }
    exits.push_back(l);
  }
  // One exit is picked at random among all found.
  if (!exits.empty()) set_action(1, ACTION_TELEPORT, exits[rand() % exits.size()]);
}
