// The terrain flood done the plain way: recursion on the call stack, costs
// kept in the tiles' scratch values, re-entering a tile whenever a cheaper
// running cost reaches it.  It is the rule itself, kept so the tests and the
// benchmark can hold the game's flood against it.
#pragma once

#include "core/beaches.h"
#include "core/map.h"
#include "core/player.h"
#include "core/moveselect.h"
#include "opponent/ai_helpers.h"
#include "opponent/ai_path.h"

namespace literal {

// 0 for the enemy-building test, 1 for the friendly one.
struct flood_test {
  int kind, p, neutral, skipcities;
  bool counts(int x, int y) const {
    return kind == 0 ? enemy_building(p, x, y, neutral, skipcities) : friendly_building(p, x, y);
  }
};

// Every tile entry, counted so the benchmark can report the flood's work.
inline long& flood_visits() {
  static long n = 0;
  return n;
}

inline _loc flood_step(const flood_test& t, int movetype, int x, int y, int cost) {
  flood_visits()++;
  const int m = moves_needed(movetype, x, y);
  cost += m;
  if (m == 99 || cost >= worldmap.tiles[x][y].get_temp()) return _loc();
  worldmap.tiles[x][y].set_temp((short)cost);
  if (t.counts(x, y)) return _loc(x, y);
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (int k = 0; k < 4; k++) {
    if (!worldmap.in_bounds(x + dx[k], y + dy[k])) continue;
    const _loc r = flood_step(t, movetype, x + dx[k], y + dy[k], cost);
    if (r.x != -1) return r;
  }
  return _loc();
}

inline _loc flood(const flood_test& t, int movetype, int sx, int sy) {
  for (int x = 0; x < worldmap.length; x++)
    for (int y = 0; y < worldmap.height; y++) worldmap.tiles[x][y].set_temp(999);
  if (t.counts(sx, sy)) return _loc(sx, sy);
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (int k = 0; k < 4; k++) {
    if (!worldmap.in_bounds(sx + dx[k], sy + dy[k])) continue;
    const _loc r = flood_step(t, movetype, sx + dx[k], sy + dy[k], 0);
    if (r.x != -1) return r;
  }
  return _loc();
}

inline _loc reachable_enemy_building(int p, int movetype, int sx, int sy, int neutral, int skipcities) {
  return flood(flood_test{0, p, neutral, skipcities}, movetype, sx, sy);
}

inline _loc reachable_friendly_building(int p, int movetype, int sx, int sy) {
  return flood(flood_test{1, p, 0, 0}, movetype, sx, sy);
}

// The two beach searches as the rule reads, asking the flood for every
// candidate, on the current path map.
inline _loc closest_enemy_beach(int p, int foot) {
  _loc answer;
  int best = 999;
  for (const _connectedlocs& g : beaches) {
    if (g.locs.empty() || worldmap.tiles[g.locs[0].x][g.locs[0].y].get_step() > 998) continue;
    _loc cand;
    int cs = 999;
    for (const _loc& l : g.locs) {
      const int s = worldmap.tiles[l.x][l.y].get_step();
      if (s < cs && any_unit_here(l.x, l.y) == -1 && can_unload_from_here(l.x, l.y, foot)) {
        cs = s;
        cand = l;
      }
    }
    if (cand.x == -1) continue;
    const bool kept = literal::reachable_enemy_building(p, foot ? MT_FOOT : MT_TREADS, cand.x, cand.y, foot ? 1 : 0, 0).x != -1;
    if (kept && cs < best) {
      best = cs;
      answer = cand;
    }
  }
  return answer;
}

inline _loc reachable_friendly_beach(int p, int slot, int move) {
  const int limit = move < player[p].units[slot].gas ? move : player[p].units[slot].gas;
  _loc answer;
  int best = 999;
  for (const _connectedlocs& g : beaches)
    for (const _loc& l : g.locs) {
      const _tile& t = worldmap.tiles[l.x][l.y];
      if (t.is_building() || t.unit_here() != -1 || t.get_step() > limit) continue;
      if (literal::reachable_friendly_building(p, MT_BOOTS, l.x, l.y).x == -1) continue;
      if (t.get_step() < best) {
        best = t.get_step();
        answer = l;
      }
    }
  return answer;
}

}  // namespace literal
