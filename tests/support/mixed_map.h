// A random map of every kind of terrain with units of several teams on it,
// for the path-map tests and benchmark.
#pragma once

#include <random>

#include "core/map.h"
#include "core/player.h"

namespace testsupport {

// Fills worldmap (w x h) from the seed and scatters `units` unit codes of the
// four players; players 0 and 2 share team 0, player 1 is team 1, player 3 team 2.
inline void make_mixed_map(unsigned seed, int w, int h, int units) {
  std::mt19937 gen(seed);
  worldmap.reset();
  worldmap.length = w;
  worldmap.height = h;
  struct kind {
    int weight, set, lo, hi;
  };
  static const kind kinds[] = {
      {30, SET_LAND, 3, 3},       {10, SET_LAND, 0, 1},        {15, SET_LAND, 2, 2},
      {8, SET_LAND, 4, 4},        {8, SET_RIVER, 0, 10},       {12, SET_SEA, 0, 1},
      {5, SET_SHOAL, 0, 24},      {2, SET_SHOAL, 25, 30},      {4, SET_BUILDINGS, 0, 18},
      {2, SET_BUILDINGS, 19, 23}, {1, SET_SPECIAL, 0, 0},      {2, SET_SPECIAL, 1, 1},
      {1, SET_SPECIAL, 2, 3},
  };
  int total = 0;
  for (const kind& k : kinds) total += k.weight;
  for (int x = 0; x < w; x++) {
    for (int y = 0; y < h; y++) {
      int r = (int)(gen() % total);
      for (const kind& k : kinds) {
        if (r < k.weight) {
          worldmap.tiles[x][y].change_type(k.set, k.lo + (int)(gen() % (k.hi - k.lo + 1)));
          break;
        }
        r -= k.weight;
      }
    }
  }
  player[0].team = 0;
  player[1].team = 1;
  player[2].team = 0;
  player[3].team = 2;
  for (int i = 0; i < units; i++) {
    const int x = (int)(gen() % w), y = (int)(gen() % h);
    worldmap.tiles[x][y].set_unit((int)(gen() % 4), i % 50);
  }
}

}  // namespace testsupport
