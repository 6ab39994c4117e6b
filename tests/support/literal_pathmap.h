// The path map built the plain way: depth-first relaxation that re-enters a
// tile whenever a cheaper total reaches it.  Slow on open maps, but it is the
// rule itself, so the tests and the benchmark hold the real search against it.
#pragma once

#include "core/map.h"
#include "core/moveselect.h"
#include "core/player.h"

namespace literal {

inline void relax(int p, int movetype, int x, int y, int s, bool limited) {
  int e = moves_needed(movetype, x, y);
  const int code = any_unit_here(x, y);
  if (code != -1 && code / 100 != p && player[code / 100].team != player[p].team) e = 99;
  const int total = s + e;
  if (total >= worldmap.tiles[x][y].step || e == 99) return;
  if (limited && total > worldmap.pathlimit) return;
  worldmap.tiles[x][y].step = (short)total;
  if (worldmap.in_bounds(x + 1, y)) relax(p, movetype, x + 1, y, total, limited);
  if (worldmap.in_bounds(x - 1, y)) relax(p, movetype, x - 1, y, total, limited);
  if (worldmap.in_bounds(x, y - 1)) relax(p, movetype, x, y - 1, total, limited);
  if (worldmap.in_bounds(x, y + 1)) relax(p, movetype, x, y + 1, total, limited);
}

// For a start inside the map and valid p and movetype only.
inline void create_pathmap(int p, int movetype, int x, int y, bool limited, int limit) {
  if (limited) worldmap.pathlimit = limit;
  for (int i = 0; i < worldmap.length; i++)
    for (int j = 0; j < worldmap.height; j++) worldmap.tiles[i][j].step = 999;
  if (worldmap.in_bounds(x + 1, y)) relax(p, movetype, x + 1, y, 0, limited);
  if (worldmap.in_bounds(x - 1, y)) relax(p, movetype, x - 1, y, 0, limited);
  if (worldmap.in_bounds(x, y - 1)) relax(p, movetype, x, y - 1, 0, limited);
  if (worldmap.in_bounds(x, y + 1)) relax(p, movetype, x, y + 1, 0, limited);
  worldmap.tiles[x][y].step = 0;
}

}  // namespace literal
