#include "core/moveselect.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>

#include "core/map.h"
#include "core/player.h"
#include "presentation/draw.h"

// clang-format off
const int move_costs[10][7] = {
    // foot tires treads air boots sea lander
    {1,  1,  1,  1, 1,  99, 99},  // building
    {1,  2,  1,  1, 1,  99, 99},  // plain
    {1,  1,  1,  1, 1,  99, 1},   // beach
    {1,  3,  2,  1, 1,  99, 99},  // wood
    {2,  99, 99, 1, 1,  99, 99},  // mountain
    {2,  99, 99, 1, 1,  99, 99},  // river
    {1,  1,  1,  1, 1,  99, 99},  // road
    {99, 99, 99, 1, 99, 1,  1},   // sea
    {1,  1,  1,  1, 1,  99, 99},  // teleporter
    {99, 99, 99, 99, 99, 99, 99}, // blocked
};
// clang-format on

std::vector<int> movelist;

namespace {

// A path total of 999 or more is indistinguishable from "no path" in the
// tiles, so the search never stores one.
constexpr int UNREACHED = 999;

// The part of the grid in use, whatever a damaged map claims its size is.
int map_w() { return worldmap.length < 0 ? 0 : (worldmap.length > MAP_MAX_L ? MAP_MAX_L : worldmap.length); }
int map_h() { return worldmap.height < 0 ? 0 : (worldmap.height > MAP_MAX_H ? MAP_MAX_H : worldmap.height); }
bool in_map(int x, int y) { return x >= 0 && y >= 0 && x < map_w() && y < map_h(); }

int ltype_of(const _tile& t) {
  switch (t.set) {
    case SET_BUILDINGS:
      return LT_BUILDING;
    case SET_LAND:
      if (t.number == 3) return LT_PLAIN;
      if (t.number == 2) return LT_WOOD;
      if (t.number == 4) return LT_MOUNTAIN;
      return LT_ROAD;
    case SET_SHOAL:
      return (t.number >= 0 && t.number <= 24) ? LT_BEACH : LT_SEA;
    case SET_RIVER:
      return LT_RIVER;
    case SET_SPECIAL:
      if (t.number == 0) return LT_TELEPORTER;
      if (t.number == 1) return LT_BLOCKED;
      return LT_SEA;
    default:
      return LT_SEA;
  }
}

int cost_of(int movetype, const _tile& t) {
  if ((movetype == MT_SEA || movetype == MT_LANDER) && t.is_building(BLD_PORT)) return 1;
  return move_costs[ltype_of(t)][movetype];
}

// The search works on a copy of the map with a border of impassable tiles,
// so a neighbour never needs a bounds test.  Column-major like the tiles.
constexpr int PW = MAP_MAX_L + 2;
constexpr int PH = MAP_MAX_H + 2;
constexpr int PN = PW * PH;
inline int pidx(int x, int y) { return (x + 1) * PH + (y + 1); }

// Entry costs are 1 to 3, so totals waiting in the queue span at most four
// values: four buckets used round-robin hold every total still to settle.
// A tile is pushed at most once per neighbour that improves it.
constexpr int BUCKET_ROOM = 4 * MAP_MAX_L * MAP_MAX_H;

struct searchspace {
  uint8_t cost[PN];
  uint16_t dist[PN];
  uint16_t bucket[4][BUCKET_ROOM];
  int fill[4];
};
searchspace space;

}  // namespace

int get_ltype(int x, int y) {
  if (!in_grid(x, y)) return -1;
  return ltype_of(worldmap.tiles[x][y]);
}

int moves_needed(int movetype, int x, int y) {
  if (!in_grid(x, y) || movetype < 0 || movetype > MT_LANDER) return IMPASSABLE;
  return cost_of(movetype, worldmap.tiles[x][y]);
}

bool blocks_player(int p, int code) {
  if (code < 0) return false;
  const int owner = code / 100;
  if (owner < 0 || owner > 3) return false;
  // A player number that names no side has no allies.
  if (p < 0 || p > 3) return true;
  return player[owner].team != player[p].team;
}

void _map::create_pathmap(int p, int movetype, int x, int y) { create_pathmap(p, movetype, x, y, false); }

void _map::create_limited_pathmap(int p, int movetype, int x, int y, int limit) {
  pathlimit = limit;
  create_pathmap(p, movetype, x, y, true);
}

// Dijkstra's search over a bucket queue.  The least total of entry costs is
// unique whatever order tiles are settled in, so this gives exactly what a
// plain relaxation from the start gives, only without revisiting tiles.
void _map::create_pathmap(int p, int movetype, int x, int y, bool limited) {
  const int w = map_w(), h = map_h();
  for (int i = 0; i < w; i++)
    for (int j = 0; j < h; j++) tiles[i][j].step = UNREACHED;
  // A start outside the map has no tile to stand on and reaches nothing.
  if (!in_map(x, y)) return;

  searchspace& s = space;
  std::memset(s.cost, IMPASSABLE, sizeof s.cost);
  const bool valid_type = movetype >= 0 && movetype <= MT_LANDER;
  bool enemy[4];
  for (int o = 0; o < 4; o++) enemy[o] = blocks_player(p, o * 100);
  if (valid_type) {
    for (int i = 0; i < w; i++) {
      const _tile* col = tiles[i];
      uint8_t* c = &s.cost[pidx(i, 0)];
      for (int j = 0; j < h; j++) {
        const _tile& t = col[j];
        const int u = t.unit;
        if (u >= 0 && u < 400 && enemy[u / 100])
          c[j] = IMPASSABLE;
        else
          c[j] = (uint8_t)cost_of(movetype, t);
      }
    }
  }
  for (int i = 0; i < PN; i++) s.dist[i] = UNREACHED;

  int bound = UNREACHED - 1;
  if (limited && pathlimit < bound) bound = pathlimit;

  const int start = pidx(x, y);
  s.dist[start] = 0;
  s.fill[0] = 1;
  s.fill[1] = s.fill[2] = s.fill[3] = 0;
  s.bucket[0][0] = (uint16_t)start;
  int pending = 1;
  static const int offs[4] = {PH, -PH, -1, 1};
  for (int d = 0; pending > 0; d++) {
    const int b = d & 3;
    // Costs are at least 1, so nothing settled now lands in this bucket.
    const int n = s.fill[b];
    for (int k = 0; k < n; k++) {
      const int v = s.bucket[b][k];
      if (s.dist[v] != d) continue;  // superseded by a cheaper entry
      for (int o = 0; o < 4; o++) {
        const int nb = v + offs[o];
        const int c = s.cost[nb];
        if (c >= IMPASSABLE) continue;
        const int nd = d + c;
        if (nd > bound || nd >= s.dist[nb]) continue;
        s.dist[nb] = (uint16_t)nd;
        const int nbk = nd & 3;
        s.bucket[nbk][s.fill[nbk]++] = (uint16_t)nb;
        pending++;
      }
    }
    pending -= n;
    s.fill[b] = 0;
  }

  for (int i = 0; i < w; i++) {
    const uint16_t* dcol = &s.dist[pidx(i, 0)];
    _tile* col = tiles[i];
    for (int j = 0; j < h; j++) col[j].step = (short)dcol[j];
  }
}

void _map::backup_pathmap() {
  const int w = map_w(), h = map_h();
  for (int i = 0; i < w; i++)
    for (int j = 0; j < h; j++) tiles[i][j].temp = tiles[i][j].step;
}

void _map::restore_pathmap() {
  const int w = map_w(), h = map_h();
  for (int i = 0; i < w; i++)
    for (int j = 0; j < h; j++) tiles[i][j].step = tiles[i][j].temp;
}

namespace {

// One step of a walk; false for a value that is not a direction.
bool step_dir(int d, int& x, int& y) {
  switch (d) {
    case DIR_RIGHT: x++; return true;
    case DIR_DOWN: y++; return true;
    case DIR_UP: y--; return true;
    case DIR_LEFT: x--; return true;
    default: return false;
  }
}

int step_of(int x, int y) { return in_map(x, y) ? worldmap.tiles[x][y].step : UNREACHED; }

bool unit_valid(const _unit* u) { return u != nullptr; }

}  // namespace

int list_distance(const _unit* u) {
  if (!unit_valid(u)) return 0;
  int x = u->tilex, y = u->tiley, total = 0;
  for (int d : movelist) {
    if (!step_dir(d, x, y)) continue;
    total += moves_needed(u->movetype, x, y);
  }
  return total;
}

bool move_overlap(const _unit* u) {
  if (!unit_valid(u)) return false;
  std::vector<_loc> visited;
  int x = u->tilex, y = u->tiley;
  for (int d : movelist) {
    if (!step_dir(d, x, y)) continue;
    const _loc here(x, y);
    for (const _loc& v : visited)
      if (v == here) return true;
    visited.push_back(here);
  }
  return false;
}

void show_movable_tiles(const _unit* u) {
  if (!unit_valid(u)) return;
  const int r = u->move < u->gas ? u->move : u->gas;
  if (r < 0) return;
  int x0 = u->tilex - r, x1 = u->tilex + r, y0 = u->tiley - r, y1 = u->tiley + r;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > map_w() - 1) x1 = map_w() - 1;
  if (y1 > map_h() - 1) y1 = map_h() - 1;
  const int white = makecol(255, 255, 255);
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      if (worldmap.tiles[x][y].step > r) continue;
      const int px = (x - worldmap.scrollx) * MAP_TILE_SIZE + worldmap.offsetx;
      const int py = (y - worldmap.scrolly) * MAP_TILE_SIZE + worldmap.offsety;
      buffer_rectfill(px, py, px + MAP_TILE_SIZE, py + MAP_TILE_SIZE, white, 0.66f);
    }
  }
}

void draw_path(const _unit* u) {
  if (!unit_valid(u)) return;
  const int yellow = makecol(255, 255, 0);
  auto mark = [yellow](int x, int y, float alpha) {
    const int px = (x - worldmap.scrollx) * MAP_TILE_SIZE + worldmap.offsetx;
    const int py = (y - worldmap.scrolly) * MAP_TILE_SIZE + worldmap.offsety;
    buffer_rectfill(px, py, px + MAP_TILE_SIZE, py + MAP_TILE_SIZE, yellow, alpha);
  };
  int x = u->tilex, y = u->tiley;
  mark(x, y, 0.66f);
  for (int d : movelist)
    if (step_dir(d, x, y)) mark(x, y, 0.47f);
}

int do_moveselect(int p, int slot, int x, int y) {
  static bool first = true;
  static int lastx = -1, lasty = -1;
  if (p == -1 && slot == -1 && x == -1 && y == -1) {
    movelist.clear();
    first = true;
    return 0;
  }
  if (p < 0 || p > 3 || slot < 0 || slot >= 50) return slot;
  _unit* u = &player[p].units[slot];
  const int budget = u->move < u->gas ? u->move : u->gas;

  if (first) {
    first = false;
    lastx = u->tilex;
    lasty = u->tiley;
  } else if (x != lastx || y != lasty) {
    const int step = step_of(x, y);
    bool recompute = false;
    if (tile_distance(x, y, lastx, lasty) != 1 || list_distance(u) + moves_needed(u->movetype, x, y) > budget) {
      recompute = true;
    } else if (step <= budget) {
      int dir = DIR_NONE;
      if (x == lastx + 1) dir = DIR_RIGHT;
      else if (y == lasty + 1) dir = DIR_DOWN;
      else if (y == lasty - 1) dir = DIR_UP;
      else dir = DIR_LEFT;
      movelist.push_back(dir);
      if (move_overlap(u)) recompute = true;
    }
    if (x == u->tilex && y == u->tiley) {
      recompute = false;
      movelist.clear();
    }
    if (recompute && step <= budget) {
      movelist.clear();
      for (const _aipath& a : best_aipath(p, u->movetype, u->tilex, u->tiley, x, y))
        if (a.direction != DIR_NONE) movelist.push_back(a.direction);
    }
    if (step <= budget) {
      lastx = x;
      lasty = y;
    }
  }

  show_movable_tiles(u);
  draw_path(u);
  u->draw(false);
  return slot;
}
