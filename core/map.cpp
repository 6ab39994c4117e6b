/*
 * Keeps the world map: each tile stores a tile set and a picture number, which in the buildings
 * set also encode a building kind and its owner, plus a unit code of side*100 plus slot. Drawing
 * runs from the map to its tiles: _map::draw_tiles walks the visible window at the scroll
 * position, drawing every tile picture first and then every tile's unit. Each tile caches its
 * animation lookup and advances the frame on each draw. A bad picture number or unit code is
 * logged once per kind of damage until the map is reset.
 */
#include "core/map.h"

#include "core/logic.h"
#include "core/player.h"
#include "core/units.h"
#include "presentation/draw.h"
#include "presentation/settings.h"

_map worldmap;

namespace {
// One log line per kind of damage until the next map reset: the tile
// drawing runs every tick, and a damaged map must not flood the log.
std::vector<std::string> logged_damage;
}  // namespace

// Linear search over the messages already logged: an identical message is dropped until
// _map::reset empties the list.
void log_bad_map_value(const std::string& what) {
  for (const std::string& s : logged_damage)
    if (s == what) return;
  logged_damage.push_back(what);
  dordebug(what);
}

void _tile::reset() {
  unit = -1;
  set = 0;
  number = 3;
  anim = -1;
  animset = -1;
  animnumber = -1;
  animframe = 0;
  step = 999;
  temp = 999;
}

void _tile::change_type(int s, int n) {
  set = (short)s;
  number = (short)n;
}

// Example: side 2, slot 7 gives 207; if either part is -1, the tile stores -1, no unit.
void _tile::set_unit(int p, int i) { unit = (p == -1 || i == -1) ? -1 : (short)(p * 100 + i); }

bool _tile::is_building() const { return set == SET_BUILDINGS; }

// Building numbers 0-3 are the headquarters of sides 0-3. From 4 on, each kind takes five numbers:
// neutral, then sides 0-3. Example: 12 gives kind (12-4)/5 = 1 and owner (12-4)%5-1 = 2.
bool _tile::is_building(int kind) const { return set == SET_BUILDINGS && number > 3 && (number - 4) / 5 == kind; }

int _tile::building_type() const {
  if (set != SET_BUILDINGS) return BLD_NONE;
  if (number >= 0 && number <= 3) return BLD_HQ;
  return (number - 4) / 5;
}

// Numbers 4-8, the kind change_to_city sets, never produce units.
bool _tile::is_unit_producing() const { return set == SET_BUILDINGS && number > 8; }

bool _tile::is_HQ() const { return set == SET_BUILDINGS && number >= 0 && number <= 3; }

bool _tile::owned_by(int p) const {
  if (set != SET_BUILDINGS) return false;
  if (number >= 0 && number <= 3) return number == p;
  return (number - 4) % 5 == p + 1;
}

int _tile::owner() const {
  if (set != SET_BUILDINGS) return -1;
  if (number >= 0 && number <= 3) return number;
  return (number - 4) % 5 - 1;
}

bool _tile::same_type(int s, int n) const { return set == s && number == n; }

bool _tile::same_type(int code) const { return set == code / 100 && number == code % 100; }

// Keeps the kind and replaces the owner slot, where p of -1 gives the neutral number. Example: 12
// given to side 0 becomes 4+5+1 = 10. Headquarters keep their owner.
void _tile::change_owner(int p) {
  if (set != SET_BUILDINGS || number <= 3) return;
  number = (short)(4 + ((number - 4) / 5) * 5 + (p + 1));
}

void _tile::change_to_city() {
  set = SET_BUILDINGS;
  number = 4;
}

void _tile::draw(int x, int y) {
  // The animation lookup runs only when the tile's type has changed since its last draw, and it
  // restarts the frame.
  if (set != animset || number != animnumber) {
    animframe = 0;
    animset = set;
    animnumber = number;
    anim = -1;
    for (size_t i = 0; i < animated_tiles.size(); i++)
      if (animated_tiles[i].set == set && animated_tiles[i].number == number) {
        anim = (short)i;
        break;
      }
  }
  // The image sets do not check their indexes; a number beyond the set's
  // pictures can only come from a damaged map or save.
  const bitmapdat& pics = set_datafile(set);
  if (number < 0 || number >= pics.count || number >= (int)pics.bitmaps.size()) {
    log_bad_map_value("Tile set " + std::to_string(set) + " has no picture " + std::to_string(number) +
                      "; such tiles are not drawn");
    return;
  }
  if (anim < 0 || anim >= (int)animated_tiles.size()) {
    buffer_draw_sprite(pics.bmp(number), x, y, 1.0f);
    return;
  }
  const animtiles& a = animated_tiles[anim];
  // The frame grows by a fractional speed each draw and wraps to 0 at the frame count; frame n is
  // the 32-pixel strip at x = n*32.
  animframe += a.speed;
  if ((int)animframe >= a.frames) animframe = 0;
  buffer_blit_clipped(pics.bmp(number), x, y, (int)animframe * 32, 0, 32, 32, 1.0f);
}

void _tile::draw_unit(int x, int y, _unit* extra) {
  if (extra) extra->draw();
  if (unit == -1) return;
  const int p = unit / 100, i = unit % 100;
  if (unit < 0 || p > 3 || i > 49) {
    log_bad_map_value("A tile holds the unit code " + std::to_string(unit) + ", which names no unit slot");
    return;
  }
  _unit& u = player[p].units[i];
  // Units with exists == 1 are drawn here unless moving; any other unit is drawn except during a
  // teleport or a computer unit's animation.
  if (u.exists == 1) {
    if (!u.is_moving()) u.draw();
  } else if (var.state != PS_UNIT_TELEPORTING && !ai_unit_animating) {
    u.draw();
  }
}

void _map::reset() {
  for (int x = 0; x < MAP_MAX_L; x++)
    for (int y = 0; y < MAP_MAX_H; y++) tiles[x][y].reset();
  name = "";
  pathlimit = 12;
  length = 20;
  height = 15;
  scrollx = scrolly = 0;
  offsetx = offsety = 0;
  // Emptying the list lets the next map's damage be logged again.
  logged_damage.clear();
}

// Starting at -1,-1 with 21 by 16 tiles covers the visible 20 by 15 plus one extra column and row
// for a nonzero offset.
void _map::draw_tiles(bool units) { draw_tiles(-1, -1, 21, 16, nullptr, units); }

void _map::draw_tiles(int x, int y, int w, int h, bool units) { draw_tiles(x, y, w, h, nullptr, units); }

void _map::draw_tiles(int x, int y, int w, int h, _unit* extra, bool units) {
  for (int r = y; r < y + h; r++)
    for (int k = x; k < x + w; k++)
      if (in_bounds(scrollx + k, scrolly + r))
        tiles[scrollx + k][scrolly + r].draw(k * 32 + offsetx, r * 32 + offsety);
  // Units come in a second pass, so no tile picture is drawn over a unit.
  if (!units) return;
  for (int r = y; r < y + h; r++)
    for (int k = x; k < x + w; k++)
      if (in_bounds(scrollx + k, scrolly + r))
        tiles[scrollx + k][scrolly + r].draw_unit(k * 32 + offsetx, r * 32 + offsety, extra);
}

int any_unit_here(int x, int y) {
  // Off the map answers -1, the same as an empty tile.
  if (!worldmap.in_bounds(x, y)) return -1;
  return worldmap.tiles[x][y].unit;
}

int intmin(int a, int b) { return a < b ? a : b; }
