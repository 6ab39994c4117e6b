#include "core/moveselect.h"

#include <allegro.h>

#include <algorithm>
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

// The search keeps one 64-bit mask per map column, bit y for row y, with an
// empty column on either side so that neighbours need no bounds tests.
constexpr int COLS = MAP_MAX_L + 2;
static_assert(MAP_MAX_H <= 63, "a column of the map must fit in one mask");

// Columns a[lo..hi] hold every set bit of a mask set; lo > hi when empty.
struct span {
  int lo, hi;
  bool empty() const { return lo > hi; }
};

struct wavefront {
  uint64_t enter[4][COLS];  // enter[c]: tiles whose entry cost is c (1-3)
  uint64_t settled[COLS];   // tiles whose least total is known
  uint64_t reach[4][COLS];  // reach[d & 3]: neighbours of the tiles settled at total d
  span reach_span[4];
};
wavefront wave;

// Entry cost as the search codes it: 1-3, or 0 for a tile that cannot be entered.
int entry_code(int movetype, const _tile& t) {
  const int e = cost_of(movetype, t);
  return e >= 1 && e <= 3 ? e : 0;
}

// The entry codes of every movement type for the set and number values the
// tile sets use, so that reading a map into masks is one lookup per tile.
constexpr int TABLE_SETS = 8;
constexpr int TABLE_NUMBERS = 64;

const uint8_t* entry_table(int movetype) {
  static uint8_t table[MT_LANDER + 1][TABLE_SETS * TABLE_NUMBERS];
  static bool first = true;
  if (first) {
    first = false;
    _tile t;
    t.reset();
    for (int mt = 0; mt <= MT_LANDER; mt++)
      for (int set = 0; set < TABLE_SETS; set++)
        for (int n = 0; n < TABLE_NUMBERS; n++) {
          t.change_type(set, n);
          table[mt][set * TABLE_NUMBERS + n] = (uint8_t)entry_code(mt, t);
        }
  }
  return table[movetype];
}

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

// A wavefront in totals.  Entry costs are 1 to 3, so the tiles whose least
// total is d are exactly the unsettled tiles of cost c next to a tile settled
// at d - c, for some c; with the map held as bit masks per column one total
// is settled for the whole map in a few word operations per column.  The
// least total is unique, so this gives what a plain relaxation from the
// start gives whatever order that relaxation takes, without revisiting tiles.
void _map::create_pathmap(int p, int movetype, int x, int y, bool limited) {
  const int w = map_w(), h = map_h();
  // A start outside the map has no tile to stand on and reaches nothing; a
  // movement type that does not exist enters nothing but its own tile.
  const bool searched = in_map(x, y) && movetype >= 0 && movetype <= MT_LANDER;
  if (!searched) {
    for (int i = 0; i < w; i++)
      for (int j = 0; j < h; j++) tiles[i][j].step = UNREACHED;
    if (in_map(x, y)) tiles[x][y].step = 0;
    return;
  }

  bool enemy[4];
  for (int o = 0; o < 4; o++) enemy[o] = blocks_player(p, o * 100);
  const uint8_t* table = entry_table(movetype);

  int bound = UNREACHED - 1;
  if (limited && pathlimit < bound) bound = pathlimit;
  if (bound < 0) bound = 0;
  // Every entry costs at least 1, so nothing beyond `bound` columns or rows
  // from the start can be reached: a limited search reads only that window.
  const int cx0 = std::max(0, x - bound), cx1 = std::min(w - 1, x + bound);
  const int cy0 = std::max(0, y - bound), cy1 = std::min(h - 1, y + bound);

  wavefront& f = wave;
  std::memset(&f, 0, sizeof f);
  for (int i = 0; i < w; i++) {
    _tile* col = tiles[i];
    if (i < cx0 || i > cx1) {
      for (int j = 0; j < h; j++) col[j].step = UNREACHED;
      continue;
    }
    // The two bits of each tile's entry code, as two masks.
    uint64_t lo = 0, hi = 0;
    for (int j = 0; j < h; j++) {
      _tile& t = col[j];
      t.step = UNREACHED;
      if (j < cy0 || j > cy1) continue;
      const unsigned set = (unsigned)t.set, number = (unsigned)t.number;
      int c = (set < TABLE_SETS && number < TABLE_NUMBERS) ? table[set * TABLE_NUMBERS + number] : entry_code(movetype, t);
      const int u = t.unit;
      if (u >= 0 && u < 400 && enemy[u / 100]) c = 0;
      lo |= (uint64_t)(c & 1) << j;
      hi |= (uint64_t)(c >> 1) << j;
    }
    f.enter[1][i + 1] = lo & ~hi;
    f.enter[2][i + 1] = hi & ~lo;
    f.enter[3][i + 1] = lo & hi;
  }
  tiles[x][y].step = 0;

  const uint64_t start = (uint64_t)1 << y;
  f.settled[x + 1] = start;
  f.reach[0][x] = start;
  f.reach[0][x + 2] = start;
  f.reach[0][x + 1] = (start << 1) | (start >> 1);
  f.reach_span[0] = {x, x + 2};
  for (int k = 1; k < 4; k++) f.reach_span[k] = {1, 0};

  // Settled at the current total, with two empty columns beyond each end of
  // the ones in use so that neighbours are read without tests.
  uint64_t now_cols[COLS + 4];
  uint64_t* const now = now_cols + 2;
  for (int d = 1; d <= bound; d++) {
    const span& s1 = f.reach_span[(d - 1) & 3];
    const span& s2 = f.reach_span[(d - 2) & 3];
    const span& s3 = f.reach_span[(d - 3) & 3];
    // Nothing settled at the last three totals: nothing further can be reached.
    if (s1.empty() && s2.empty() && s3.empty()) break;
    int lo = COLS, hi = -1;
    if (!s1.empty()) lo = std::min(lo, s1.lo), hi = std::max(hi, s1.hi);
    if (!s2.empty()) lo = std::min(lo, s2.lo), hi = std::max(hi, s2.hi);
    if (!s3.empty()) lo = std::min(lo, s3.lo), hi = std::max(hi, s3.hi);
    const uint64_t* r1 = f.reach[(d - 1) & 3];
    const uint64_t* r2 = f.reach[(d - 2) & 3];
    const uint64_t* r3 = f.reach[(d - 3) & 3];
    int nlo = COLS, nhi = -1;
    for (int i = lo; i <= hi; i++) {
      const uint64_t n = ((r1[i] & f.enter[1][i]) | (r2[i] & f.enter[2][i]) | (r3[i] & f.enter[3][i])) & ~f.settled[i];
      now[i] = n;
      f.settled[i] |= n;
      if (n) {
        nlo = std::min(nlo, i);
        nhi = i;
        const int tx = i - 1;
        for (uint64_t bits = n; bits; bits &= bits - 1) tiles[tx][__builtin_ctzll(bits)].step = (short)d;
      }
    }
    // The slot of total d - 4 becomes the neighbours of total d.
    uint64_t* out = f.reach[d & 3];
    span& os = f.reach_span[d & 3];
    for (int i = os.lo; i <= os.hi; i++) out[i] = 0;
    if (nlo > nhi) {
      os = {1, 0};
      continue;
    }
    now[nlo - 2] = now[nlo - 1] = 0;
    now[nhi + 1] = now[nhi + 2] = 0;
    for (int i = nlo - 1; i <= nhi + 1; i++) out[i] = now[i - 1] | now[i + 1] | (now[i] << 1) | (now[i] >> 1);
    os = {nlo - 1, nhi + 1};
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

_loc path_end(const _unit* u) {
  if (!unit_valid(u)) return _loc();
  int x = u->tilex, y = u->tiley;
  for (int d : movelist) step_dir(d, x, y);
  return _loc(x, y);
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
