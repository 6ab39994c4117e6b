#include "core/aipath.h"

#include <algorithm>
#include <cstdlib>

#include "core/map.h"
#include "core/moveselect.h"

namespace {
constexpr int UNREACHED = 999;

bool in_map(int x, int y) {
  const int w = worldmap.length > MAP_MAX_L ? MAP_MAX_L : worldmap.length;
  const int h = worldmap.height > MAP_MAX_H ? MAP_MAX_H : worldmap.height;
  return x >= 0 && y >= 0 && x < w && y < h;
}

std::vector<_aipath> no_path() { return std::vector<_aipath>(1); }
}  // namespace

std::vector<_aipath> best_aipath(int p, int movetype, int sx, int sy, int dx, int dy) {
  if (!in_map(dx, dy) || worldmap.tiles[dx][dy].step >= UNREACHED) return no_path();

  static const int ox[5] = {0, 1, 0, 0, -1};
  static const int oy[5] = {0, 0, 1, -1, 0};
  std::vector<_aipath> path;
  int x = dx, y = dy;
  while (x != sx || y != sy) {
    int best = DIR_NONE, least = UNREACHED;
    for (int n = 1; n <= 4; n++) {
      const int nx = x + ox[n], ny = y + oy[n];
      if (!in_map(nx, ny)) continue;
      const _tile& t = worldmap.tiles[nx][ny];
      const int value = blocks_player(p, t.unit) ? UNREACHED : t.step;
      if (value < least) {
        best = n;
        least = value;
      }
      // One draw per neighbour equal to the least so far: among k tied
      // neighbours the last wins half the time, the one before a quarter...
      if (value == least && rand() % 2 == 0) best = n;
    }
    // On a path map built for this start the steps fall strictly along the
    // walk.  A map built elsewhere, or stale after units moved, could send
    // the walk round in circles: it has no path to give.
    if (least >= worldmap.tiles[x][y].step) return no_path();
    _aipath a;
    a.direction = best;
    a.step = least;
    path.push_back(a);
    x += ox[best];
    y += oy[best];
  }
  std::reverse(path.begin(), path.end());
  // The walk ran from the destination back; each step turns round.
  for (_aipath& a : path) a.direction = 5 - a.direction;
  return path;
}
