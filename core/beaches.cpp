#include "core/beaches.h"

std::vector<_connectedlocs> beaches;
std::vector<_loc> teleports;

namespace {
int map_w() { return worldmap.length < 0 ? 0 : (worldmap.length > MAP_MAX_L ? MAP_MAX_L : worldmap.length); }
int map_h() { return worldmap.height < 0 ? 0 : (worldmap.height > MAP_MAX_H ? MAP_MAX_H : worldmap.height); }
bool in_map(int x, int y) { return x >= 0 && y >= 0 && x < map_w() && y < map_h(); }
}  // namespace

bool is_beach(int x, int y) {
  if (!in_map(x, y)) return false;
  const _tile& t = worldmap.tiles[x][y];
  if (t.set == SET_SHOAL && t.number >= 0 && t.number <= 24) return true;
  return t.is_building(BLD_PORT);
}

bool beach_already_listed(int x, int y) {
  for (const _connectedlocs& g : beaches)
    for (const _loc& l : g.locs)
      if (l.x == x && l.y == y) return true;
  return false;
}

void add_surrounding_beaches(int g, int x, int y) {
  if (g < 0 || g >= (int)beaches.size()) return;
  // What the groups hold already, as a grid: the fill asks this for every
  // neighbour, and a linear search of all groups each time is quadratic.
  static bool listed[MAP_MAX_L][MAP_MAX_H];
  for (int i = 0; i < MAP_MAX_L; i++)
    for (int j = 0; j < MAP_MAX_H; j++) listed[i][j] = false;
  for (const _connectedlocs& c : beaches)
    for (const _loc& l : c.locs)
      if (in_grid(l.x, l.y)) listed[l.x][l.y] = true;

  // Depth first, in the order a recursive fill would meet the tiles, with an
  // explicit stack: a map-sized beach would otherwise recurse 2500 deep.
  struct frame {
    int x, y, next;
  };
  static const int ox[4] = {-1, 1, 0, 0};
  static const int oy[4] = {0, 0, -1, 1};
  std::vector<frame> stack;
  stack.push_back({x, y, 0});
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next == 4) {
      stack.pop_back();
      continue;
    }
    const int nx = f.x + ox[f.next], ny = f.y + oy[f.next];
    f.next++;
    if (!is_beach(nx, ny) || listed[nx][ny]) continue;
    listed[nx][ny] = true;
    beaches[g].locs.push_back(_loc(nx, ny));
    stack.push_back({nx, ny, 0});
  }
}

void get_connected_beaches() {
  beaches.clear();
  beaches.reserve(5);
  const int w = map_w(), h = map_h();
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (!is_beach(x, y) || beach_already_listed(x, y)) continue;
      beaches.emplace_back();
      beaches.back().locs.push_back(_loc(x, y));
      add_surrounding_beaches((int)beaches.size() - 1, x, y);
    }
  }
}

void get_teleports() {
  teleports.clear();
  const int w = map_w(), h = map_h();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (worldmap.tiles[x][y].same_type(SET_SPECIAL, 0)) teleports.push_back(_loc(x, y));
}
