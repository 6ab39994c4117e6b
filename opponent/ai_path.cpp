/*
 * Decides where a computer unit ends its move and finds the places it heads for. Each destination
 * search scans units or tiles for the lowest step on the current path map, or the smallest
 * tile_distance, and stores the pick in goal. It then hands the pick to closest_move, which walks
 * best_aipath's route as far as movement and fuel allow. The terrain floods build a bordered cost
 * grid in the file-level floodmap, check with a plain fill that a wanted building can be met at
 * all, then run a depth-first flood keeping the cheapest cost per cell and write those costs into
 * the tiles' scratch values. The beach searches keep a beach only when such a flood from it meets
 * a building.
 */
#include "opponent/ai_path.h"

#include <cstdint>

#include "core/aipath.h"
#include "core/beaches.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "core/ranges.h"
#include "core/units.h"
#include "opponent/ai.h"
#include "opponent/ai_action_attack.h"
#include "opponent/ai_helpers.h"

namespace {

// Step value meaning not reached; searches start their best from it, so a tile at 999 or more is
// never picked.
constexpr int UNREACHED = 999;

// Checks only the ranges, not whether the slot holds a unit in play.
const _unit* unit_at_slot(int p, int slot) {
  if (p < 0 || p > 3 || slot < 0 || slot > 49) return nullptr;
  return &player[p].units[slot];
}

bool same_team(int a, int b) { return a >= 0 && a <= 3 && b >= 0 && b <= 3 && player[a].team == player[b].team; }

// A path of one DIR_NONE step counts as no route.
bool reached(const std::vector<_aipath>& path) { return !(path.size() == 1 && path[0].direction == DIR_NONE); }

int step_at(int x, int y) { return worldmap.tiles[x][y].get_step(); }

// Free for a move: nobody there, or the unit the mover is allowed to join.
bool free_for(int x, int y, int occupant) {
  const int code = any_unit_here(x, y);
  return code == -1 || (occupant != -1 && code == occupant);
}

}  // namespace

int intmax(int a, int b) { return a > b ? a : b; }

_loc closest_move(int p, int slot, int movetype, int sx, int sy, int dx, int dy, int occupant) {
  if (sx == dx && sy == dy) return _loc(sx, sy);
  const _unit* u = unit_at_slot(p, slot);
  if (!u || !worldmap.in_bounds(sx, sy)) return _loc(sx, sy);
  const std::vector<_aipath> path = best_aipath(p, movetype, sx, sy, dx, dy);
  const int budget = intmin(u->move, u->gas);

  // Example: budget min(move 5, gas 3) = 3 over steps costing 1, 1, 2: b goes 2, then 1, then -1,
  // so the walk ends after the second step. With no route the end stays at the start.
  int ex = sx, ey = sy;
  if (reached(path)) {
    int b = budget;
    for (const _aipath& s : path) {
      if (b <= 0) break;
      int nx = ex, ny = ey;
      switch (s.direction) {
        case DIR_RIGHT: nx++; break;
        case DIR_DOWN: ny++; break;
        case DIR_UP: ny--; break;
        case DIR_LEFT: nx--; break;
        default: break;
      }
      // A path read off a consistent path map stays on the map; one that
      // does not is cut where it leaves.
      if (!worldmap.in_bounds(nx, ny)) break;
      b -= moves_needed(movetype, nx, ny);
      if (b < 0) break;
      ex = nx;
      ey = ny;
    }
  }
  if (free_for(ex, ey, occupant)) return _loc(ex, ey);

  // A taken end tile starts a search in rings of tile_distance 1 up to budget around it; the first
  // free tile in row order whose step is within budget wins, and if every ring fails the unit
  // stays where it is.
  for (int k = 1; k <= budget; k++)
    for (int y = intmax(0, ey - k); y <= ey + k; y++)
      for (int x = intmax(0, ex - k); x <= ex + k; x++) {
        if (!worldmap.in_bounds(x, y) || tile_distance(x, y, ex, ey) != k) continue;
        if (step_at(x, y) <= budget && free_for(x, y, occupant)) return _loc(x, y);
      }
  return _loc(sx, sy);
}

_loc closest_move(int p, int slot, int movetype, int sx, int sy, int dx, int dy) {
  return closest_move(p, slot, movetype, sx, sy, dx, dy, -1);
}

// Only a step below 999 can replace best, so when no neighbour is on the map and reached, answer
// stays (-1, -1).
_loc best_pathmap_loc(int x, int y) {
  if (!worldmap.in_bounds(x, y)) return _loc();
  const int nx[4] = {x - 1, x + 1, x, x};
  const int ny[4] = {y, y, y - 1, y + 1};
  int best = UNREACHED;
  _loc answer;
  for (int k = 0; k < 4; k++) {
    if (!worldmap.in_bounds(nx[k], ny[k])) continue;
    const int s = step_at(nx[k], ny[k]);
    if (s < best) {
      best = s;
      answer = _loc(nx[k], ny[k]);
    }
  }
  return answer;
}

// Buildings of p's team are skipped. With capture set, neutral buildings count, except one where
// another of p's units stands capturing; without it, cities and neutral buildings are left out.
// The lowest step wins, first in row order on ties.
_loc closest_move_to_enemy_building(int p, int slot, int movetype, int, int sx, int sy, int capture, _loc* goal) {
  if (p < 0 || p > 3) return _loc();
  int best = UNREACHED;
  _loc dest;
  for (int y = 0; y < worldmap.height && y < MAP_MAX_H; y++)
    for (int x = 0; x < worldmap.length && x < MAP_MAX_L; x++) {
      const _tile& t = worldmap.tiles[x][y];
      if (!t.is_building()) continue;
      const int o = t.owner();
      if (o != OWNER_NEUTRAL && same_team(o, p)) continue;
      if (capture) {
        const int code = t.unit_here();
        if (code >= 0 && code / 100 == p && code % 100 != slot && code % 100 < 50 &&
            player[p].units[code % 100].exists == 1 && player[p].units[code % 100].capturing != -1)
          continue;
      } else if (t.is_building(BLD_CITY) || o == OWNER_NEUTRAL) {
        continue;
      }
      if (t.get_step() < best) {
        best = t.get_step();
        dest = _loc(x, y);
      }
    }
  if (dest.x == -1) return _loc();
  if (goal) *goal = dest;
  return closest_move(p, slot, movetype, sx, sy, dest.x, dest.y, -1);
}

_loc closest_move_to_enemy_unit(int p, int slot, int movetype, int, int sx, int sy, _loc* goal) {
  _unit* me = const_cast<_unit*>(unit_at_slot(p, slot));
  if (!me) return _loc();
  int best = UNREACHED;
  _loc dest;
  for (int e = 0; e < 4; e++) {
    if (!player[e].playing || same_team(e, p)) continue;
    for (int i = 0; i < 50; i++) {
      _unit* t = &player[e].units[i];
      if (t->exists != 1 || !type_can_attack(me, t)) continue;
      // A target is kept only when the damage dealt is worth more than what comes back; the unit
      // aims for the target's neighbour with the lowest step, since a unit holds the target's own
      // tile.
      if (get_return_damage_cost(me, t) >= get_damage_cost(me, t)) continue;
      const _loc c = best_pathmap_loc(t->tilex, t->tiley);
      if (c.x == -1) continue;
      if (step_at(c.x, c.y) < best) {
        best = step_at(c.x, c.y);
        dest = c;
      }
    }
  }
  if (dest.x == -1) return _loc();
  if (goal) *goal = dest;
  return closest_move(p, slot, movetype, sx, sy, dest.x, dest.y, -1);
}

_loc closest_move_to_needy_friendly(int p, int slot, int movetype, int, int sx, int sy, _loc* goal) {
  if (p < 0 || p > 3) return _loc();
  // best holds a tile_distance here, -1 until the first pick; a route is asked for only when a
  // unit is strictly nearer than the best so far, so ties keep the lower slot.
  int best = -1;
  _loc dest;
  for (int i = 0; i < 50; i++) {
    const _unit* f = &player[p].units[i];
    if (f->exists != 1 || !needy(f->code())) continue;
    const int d = tile_distance(sx, sy, f->tilex, f->tiley);
    if (best != -1 && d >= best) continue;
    if (!reached(best_aipath(p, movetype, sx, sy, f->tilex, f->tiley))) continue;
    best = d;
    dest = _loc(f->tilex, f->tiley);
  }
  if (dest.x == -1) return _loc();
  if (goal) *goal = dest;
  return closest_move(p, slot, movetype, sx, sy, dest.x, dest.y, -1);
}

_loc closest_move_to_destination(int p, int slot, int movetype, int budget, int sx, int sy, _loc dest, int r) {
  return closest_move_to_destination(p, slot, movetype, budget, sx, sy, dest, r, false);
}

// Only tiles exactly r from dest are candidates; the empty one with the lowest step is picked, and
// if no route reaches it the answer is none even when another ring tile could be reached.
_loc closest_move_to_destination(int p, int slot, int movetype, int, int sx, int sy, _loc dest, int r, bool off_sea) {
  int best = UNREACHED;
  _loc pick;
  for (int y = dest.y - r; y <= dest.y + r; y++)
    for (int x = dest.x - r; x <= dest.x + r; x++) {
      if (!worldmap.in_bounds(x, y) || tile_distance(x, y, dest.x, dest.y) != r) continue;
      if (any_unit_here(x, y) != -1) continue;
      if (off_sea && !may_unload_from(x, y)) continue;
      if (step_at(x, y) < best) {
        best = step_at(x, y);
        pick = _loc(x, y);
      }
    }
  if (pick.x == -1 || !reached(best_aipath(p, movetype, sx, sy, pick.x, pick.y))) return _loc();
  return closest_move(p, slot, movetype, sx, sy, pick.x, pick.y, -1);
}

_loc closest_move_to_empty_copter(int p, int slot, int movetype, int, int sx, int sy, _loc* goal) {
  if (p < 0 || p > 3) return _loc();
  int best = -1;
  const _unit* pick = nullptr;
  for (int i = 0; i < 50; i++) {
    const _unit* c = &player[p].units[i];
    // A T-Copter counts as empty when its first cargo slot is free.
    if (c->exists != 1 || c->type != UNIT_T_COPTER || c->load[0].loaded) continue;
    const int d = tile_distance(sx, sy, c->tilex, c->tiley);
    if (best != -1 && d >= best) continue;
    if (!reached(best_aipath(p, movetype, sx, sy, c->tilex, c->tiley))) continue;
    best = d;
    pick = c;
  }
  if (!pick) return _loc();
  if (goal) *goal = _loc(pick->tilex, pick->tiley);
  // Passing the copter's code as occupant lets the unit end on the copter's tile to board it.
  return closest_move(p, slot, movetype, sx, sy, pick->tilex, pick->tiley, pick->code());
}

_loc closest_move_to_available_lander(int p, int slot, int movetype, int, int sx, int sy, _loc* goal) {
  int best = UNREACHED;
  const _unit* pick = nullptr;
  for (const _unit* l : lander) {
    // The list is made at the turn start; a Lander sunk since then is no ride.
    if (!l || l->exists != 1 || l->type != UNIT_LANDER || !worldmap.in_bounds(l->tilex, l->tiley)) continue;
    // Only a Lander with both cargo slots full is passed over.
    if (l->load[0].loaded && l->load[1].loaded) continue;
    if (step_at(l->tilex, l->tiley) < best) {
      best = step_at(l->tilex, l->tiley);
      pick = l;
    }
  }
  // The route check applies to the lowest-step pick alone, so an unreachable pick answers none.
  if (!pick || !reached(best_aipath(p, movetype, sx, sy, pick->tilex, pick->tiley))) return _loc();
  if (goal) *goal = _loc(pick->tilex, pick->tiley);
  return closest_move(p, slot, movetype, sx, sy, pick->tilex, pick->tiley, pick->code());
}

// p's own and its teammates' buildings never count; neutral ones count only when neutral is 1, and
// cities are dropped when skipcities is 1.
bool enemy_building(int p, int x, int y, int neutral, int skipcities) {
  if (!worldmap.in_bounds(x, y)) return false;
  const _tile& t = worldmap.tiles[x][y];
  if (!t.is_building() || t.owned_by(p)) return false;
  const int o = t.owner();
  if (o == OWNER_NEUTRAL) {
    if (neutral != 1) return false;
  } else if (same_team(o, p)) {
    return false;
  }
  if (skipcities == 1 && t.is_building(BLD_CITY)) return false;
  return true;
}

// Only p's own buildings, not teammates'.
bool friendly_building(int p, int x, int y) {
  return worldmap.in_bounds(x, y) && worldmap.tiles[x][y].is_building() && worldmap.tiles[x][y].owned_by(p);
}

namespace {

// The flood's view of the map, read once per flood: what entering each tile
// costs and whether the tile is an answer, on a grid with a closed border so
// that stepping off the map is just another impassable tile.  The running
// costs live in `best` and go back into the tiles' scratch values when the
// flood ends.
constexpr int STRIDE = MAP_MAX_H + 2;
// Cells run column by column with a one-cell border: cell(0, 0) is STRIDE + 1, and STEP moves one
// cell in x by STRIDE and one in y by 1.
constexpr int CELLS = (MAP_MAX_L + 2) * STRIDE;
// Neighbour order of the flood: +x, -x, -y, +y.
constexpr int STEP[4] = {STRIDE, -STRIDE, -1, 1};

// cost is the price of entering a cell, goal marks answers and best the cheapest running cost
// seen; one file-level object is shared by every flood.
struct floodmap {
  int w = 0, h = 0;
  uint8_t cost[CELLS];
  bool goal[CELLS];
  short best[CELLS];
};
floodmap fm;

int cell(int x, int y) { return (x + 1) * STRIDE + (y + 1); }
_loc loc_of(int c) { return _loc(c / STRIDE - 1, c % STRIDE - 1); }

enum { TEST_ENEMY, TEST_FRIENDLY };

// Every cell, border included, is reset first, then each map cell gets its entry cost; a cost
// below 1 counts as impassable, which keeps each step's running cost strictly above the last.
void read_flood_map(int test, int p, int movetype, int neutral, int skipcities) {
  fm.w = intmin(intmax(worldmap.length, 0), MAP_MAX_L);
  fm.h = intmin(intmax(worldmap.height, 0), MAP_MAX_H);
  for (int c = 0; c < CELLS; c++) {
    fm.cost[c] = IMPASSABLE;
    fm.goal[c] = false;
    fm.best[c] = UNREACHED;
  }
  for (int x = 0; x < fm.w; x++)
    for (int y = 0; y < fm.h; y++) {
      const int m = moves_needed(movetype, x, y);
      const int c = cell(x, y);
      fm.cost[c] = (uint8_t)(m >= IMPASSABLE || m < 1 ? IMPASSABLE : m);
      fm.goal[c] = test == TEST_ENEMY ? enemy_building(p, x, y, neutral, skipcities) : friendly_building(p, x, y);
    }
}

// Lets the recursive forms continue from costs an earlier call left in the tiles' scratch values,
// so cells already reached as cheaply are not entered again.
void load_scratch() {
  for (int x = 0; x < fm.w; x++)
    for (int y = 0; y < fm.h; y++) fm.best[cell(x, y)] = worldmap.tiles[x][y].get_temp();
}

void store_scratch() {
  for (int x = 0; x < fm.w; x++)
    for (int y = 0; y < fm.h; y++) worldmap.tiles[x][y].set_temp(fm.best[cell(x, y)]);
}

// Whether a plain fill over passable tiles from the start's neighbours meets
// an answer at all.  The flood only ever enters tiles this fill reaches, so
// when it meets none the flood would answer none too, after perhaps
// millions of re-entries.
bool fill_meets_goal(int start) {
  // Static arrays, kept off the call stack; each cell is queued at most once, so CELLS entries
  // suffice.
  static bool seen[CELLS];
  static short queue[CELLS];
  for (int c = 0; c < CELLS; c++) seen[c] = false;
  int head = 0, tail = 0;
  seen[start] = true;
  queue[tail++] = (short)start;
  while (head < tail) {
    const int c = queue[head++];
    for (int k = 0; k < 4; k++) {
      const int n = c + STEP[k];
      if (seen[n] || fm.cost[n] >= IMPASSABLE) continue;
      // A goal is met only on entering a neighbour; the start's own flag is checked by
      // flood_search before this runs.
      if (fm.goal[n]) return true;
      seen[n] = true;
      queue[tail++] = (short)n;
    }
  }
  return false;
}

// The depth-first flood into cell c entered with the running cost of the
// tile before it, on its own stack.  Each frame's cost is higher than the
// one below it and stays under 999, so the stack never holds more frames
// than that.  Answers the cell of the building found, -1 none.
int flood(int c, int cost) {
  struct frame {
    short cell;
    short cost;
    int next;
  };
  static frame stack[UNREACHED + 1];
  int depth = 0;

  {
    const int m = fm.cost[c];
    const int t = cost + m;
    // Example: entered with cost 0 into a tile of cost 1, t is 1 and is recorded; a neighbour of
    // cost 2 then gets 3, and is entered again only if a later route offers less than 3.
    if (m >= IMPASSABLE || t >= fm.best[c]) return -1;
    fm.best[c] = (short)t;
    if (fm.goal[c]) return c;
    stack[depth++] = frame{(short)c, (short)t, 0};
  }
  while (depth > 0) {
    frame& f = stack[depth - 1];
    if (f.next == 4) {
      depth--;
      continue;
    }
    const int n = f.cell + STEP[f.next++];
    const int m = fm.cost[n];
    const int t = f.cost + m;
    if (m >= IMPASSABLE || t >= fm.best[n]) continue;
    fm.best[n] = (short)t;
    if (fm.goal[n]) return n;
    if (depth <= UNREACHED) stack[depth++] = frame{(short)n, (short)t, 0};
  }
  return -1;
}

// The start tile's own cost is not counted: each neighbour is flooded from running cost 0, and the
// first neighbour whose flood meets a goal decides. store_scratch runs on every path, rewriting
// every map tile's scratch value, to 999 where nothing was reached.
_loc flood_search(int test, int p, int movetype, int sx, int sy, int neutral, int skipcities) {
  if (!worldmap.in_bounds(sx, sy)) return _loc();
  read_flood_map(test, p, movetype, neutral, skipcities);
  const int start = cell(sx, sy);
  int found = -1;
  if (fm.goal[start]) {
    found = start;
  } else if (fill_meets_goal(start)) {
    for (int k = 0; k < 4 && found == -1; k++) found = flood(start + STEP[k], 0);
  }
  store_scratch();
  return found == -1 ? _loc() : loc_of(found);
}

}  // namespace

_loc reachable_enemy_building(int p, int movetype, int sx, int sy, int neutral, int skipcities) {
  return flood_search(TEST_ENEMY, p, movetype, sx, sy, neutral, skipcities);
}

_loc reachable_enemy_building(int p, int movetype, int sx, int sy, int neutral) {
  return reachable_enemy_building(p, movetype, sx, sy, neutral, 0);
}

_loc reachable_friendly_building(int p, int movetype, int sx, int sy) {
  return flood_search(TEST_FRIENDLY, p, movetype, sx, sy, 0, 0);
}

// Unlike flood_search, it adds the cost of entering (x, y) itself, can answer (x, y) and skips the
// plain fill; the loaded scratch values prune cells reached as cheaply before.
_loc reachable_enemy_building_recursive(int p, int movetype, int x, int y, int neutral, int skipcities, int cost) {
  if (!in_grid(x, y)) return _loc();
  read_flood_map(TEST_ENEMY, p, movetype, neutral, skipcities);
  load_scratch();
  const int found = flood(cell(x, y), cost);
  store_scratch();
  return found == -1 ? _loc() : loc_of(found);
}

_loc reachable_friendly_building_recursive(int p, int movetype, int x, int y, int cost) {
  if (!in_grid(x, y)) return _loc();
  read_flood_map(TEST_FRIENDLY, p, movetype, 0, 0);
  load_scratch();
  const int found = flood(cell(x, y), cost);
  store_scratch();
  return found == -1 ? _loc() : loc_of(found);
}

// A group whose first tile has a step above 998 is skipped whole. Each group is represented by its
// empty tile with the lowest step that cargo can leave from; foot cargo needs a foot-reachable
// enemy building with neutral ones counting, other cargo a treads-reachable one without them.
_loc closest_enemy_beach(int p, int, int, int foot) {
  int best = UNREACHED;
  _loc answer;
  for (const _connectedlocs& g : beaches) {
    if (g.locs.empty() || !worldmap.in_bounds(g.locs[0].x, g.locs[0].y)) continue;
    if (step_at(g.locs[0].x, g.locs[0].y) > 998) continue;
    int cs = UNREACHED;
    _loc cand;
    for (const _loc& l : g.locs) {
      if (!worldmap.in_bounds(l.x, l.y) || step_at(l.x, l.y) >= cs) continue;
      if (any_unit_here(l.x, l.y) != -1 || !can_unload_from_here(l.x, l.y, foot)) continue;
      cs = step_at(l.x, l.y);
      cand = l;
    }
    // Only a strictly better candidate can change the answer, so the flood
    // is asked only for those.
    if (cand.x == -1 || cs >= best) continue;
    if (reachable_enemy_building(p, foot ? MT_FOOT : MT_TREADS, cand.x, cand.y, foot ? 1 : 0).x == -1) continue;
    best = cs;
    answer = cand;
  }
  return answer;
}

// limit is the smaller of move and the unit's fuel; an empty, non-building beach tile within it
// wins with the lowest step, first in beach order on ties, only when a boots flood from it meets
// one of p's own buildings.
_loc reachable_friendly_beach(int p, int slot, int, int, int move) {
  const _unit* u = unit_at_slot(p, slot);
  if (!u) return _loc();
  const int limit = intmin(move, u->gas);
  int best = UNREACHED;
  _loc answer;
  for (const _connectedlocs& g : beaches)
    for (const _loc& l : g.locs) {
      if (!worldmap.in_bounds(l.x, l.y)) continue;
      const _tile& t = worldmap.tiles[l.x][l.y];
      if (t.is_building() || t.unit_here() != -1) continue;
      const int s = t.get_step();
      if (s > limit || s >= best) continue;
      if (reachable_friendly_building(p, MT_BOOTS, l.x, l.y).x == -1) continue;
      best = s;
      answer = l;
    }
  return answer;
}
