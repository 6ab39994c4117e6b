// The world of a game: the tile grid held in `worldmap`, its tiles with their
// terrain, unit codes, path-map scratch values and animation state, and the
// building numbering that packs kind and owner into a tile number.
#pragma once

#include <string>
#include <vector>

#include "core/globals.h"

struct _unit;

// Building kinds, as `_tile::building_type` reports them.
enum { BLD_NONE = -1, BLD_CITY = 0, BLD_BASE = 1, BLD_AIRPORT = 2, BLD_PORT = 3, BLD_HQ = 9 };
// The owner of a building nobody holds.
constexpr int OWNER_NEUTRAL = -1;

// A tile position; (-1, -1) is "none" wherever a search returns one.
struct _loc {
  int x = -1;
  int y = -1;
  _loc() = default;
  _loc(int x_, int y_) : x(x_), y(y_) {}
  bool operator==(const _loc& o) const { return x == o.x && y == o.y; }
};

struct _tile {
  short unit;        // owner * 100 + slot of the unit on the tile, -1 none
  short set;         // tile set (SET_*)
  short number;      // number within the set; buildings pack kind and owner
  short step;        // path-map cost from the last path map's unit, 999 unreached
  short temp;        // saved step, and scratch of the computer opponent's searches
  short anim;        // index into animated_tiles, -1 not animated
  short animset;     // set and number `anim` was looked up for
  short animnumber;
  float animframe;

  void reset();
  void change_type(int set, int number);
  int get_set() const { return set; }
  int get_number() const { return number; }
  void set_unit(int p, int i);
  int unit_here() const { return unit; }
  int get_step() const { return step; }
  void set_step(short s) { step = s; }
  int get_temp() const { return temp; }
  void set_temp(short t) { temp = t; }

  bool is_building() const;
  bool is_building(int kind) const;
  int building_type() const;
  bool is_unit_producing() const;
  bool is_HQ() const;
  bool owned_by(int p) const;
  int owner() const;
  bool same_type(int set, int number) const;
  bool same_type(int code) const;
  void change_owner(int p);
  void change_to_city();

  void draw(int x, int y);
  void draw_unit(int x, int y, _unit* extra);
};

struct _map {
  std::string name;
  int pathlimit;
  _tile tiles[MAP_MAX_L][MAP_MAX_H];  // [x][y], always the full grid
  int length;                        // columns in use
  int height;                        // rows in use
  int scrollx, scrolly;              // top-left tile of the view
  int offsetx, offsety;              // pixel offset while the view glides

  void reset();
  // The map pixel at the screen's top-left corner.
  int view_left() const { return scrollx * MAP_TILE_SIZE - offsetx; }
  int view_top() const { return scrolly * MAP_TILE_SIZE - offsety; }
  std::string get_name() const { return name; }
  void set_name(const std::string& n) { name = n; }
  // Also held to the grid, so a size from a damaged file cannot lead a
  // caller outside the 50 x 50 tiles.
  bool in_bounds(int x, int y) const {
    return x >= 0 && x < length && x < MAP_MAX_L && y >= 0 && y < height && y < MAP_MAX_H;
  }

  void draw_tiles(bool units);
  void draw_tiles(int x, int y, int w, int h, bool units);
  void draw_tiles(int x, int y, int w, int h, _unit* extra, bool units);

  // The path map (built by the movement module).
  void create_pathmap(int p, int movetype, int x, int y);
  void create_limited_pathmap(int p, int movetype, int x, int y, int limit);
  void create_pathmap(int p, int movetype, int x, int y, bool limited);
  void backup_pathmap();
  void restore_pathmap();
};

extern _map worldmap;

// True for a position inside the fixed 50 x 50 grid, whatever the map's size:
// the test every lookup by a stored or passed position goes through first.
inline bool in_grid(int x, int y) { return x >= 0 && x < MAP_MAX_L && y >= 0 && y < MAP_MAX_H; }

// The unit code on tile (x, y) of worldmap, -1 for none or off the map.
int any_unit_here(int x, int y);
int intmin(int a, int b);

// Logs, once until the next map reset, that the map holds a value only a
// damaged file could give; callers that draw every tick use this so the log
// is not flooded.
void log_bad_map_value(const std::string& what);
