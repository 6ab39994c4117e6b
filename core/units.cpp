/*
 * Per-type values live in three lists indexed by type 0-17: the names, `type_table` and
 * `unit_price`. `get_properties` joins them, and `create` and `supply` copy from it. Each `_unit`
 * is a slot whose tile on `worldmap` records it through `set_unit(color, number)`. `create`,
 * `set_tiles` and `do_movement` keep that mark in step as the unit moves. `do_movement` is called
 * once a tick to walk the path given by `set_moves`, four pixels at a time, and `draw` turns the
 * pixel position into screen space and picks the picture. The transport functions copy a passenger
 * into a `_loadslot` and test its neighbour tiles for setting it down.
 */
#include "core/units.h"

#include <allegro.h>

#include <cstdlib>

#include "core/logic.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "presentation/draw.h"
#include "presentation/particle.h"

int unit_price[24] = {8000,  5000,  6000, 9000,  28000, 22000, 18000, 20000, 1000, 12000, 16000, 3000,
                      12000, 4000, 15000, 20000, 5000,  7000,  0,     0,     0,    0,     0,     0};

namespace {
// A name's position is its type number. Row t of `type_table` and entry t of `unit_price` must
// describe the same type, so all three lists keep one order.
const char* const type_names[18] = {"Anti-Air", "APC",     "Artillery", "B-Copter", "B-Ship",  "Bomber",
                                    "Cruiser",  "Fighter", "Infantry",  "Lander",   "Md-Tank", "Mech",
                                    "Missiles", "Recon",   "Rockets",   "Sub",      "T-Copter", "Tank"};

// move, movetype, gas, ammo, attack kind, domain (price comes from unit_price)
const short type_table[18][6] = {
    {6, MT_TREADS, 60, 9, ATTACK_DIRECT, DOMAIN_LAND},   {6, MT_TREADS, 70, 0, ATTACK_NONE, DOMAIN_LAND},
    {5, MT_TREADS, 50, 9, ATTACK_RANGED, DOMAIN_LAND},   {6, MT_AIR, 99, 8, ATTACK_DIRECT, DOMAIN_AIR},
    {5, MT_SEA, 99, 9, ATTACK_RANGED, DOMAIN_SEA},       {7, MT_AIR, 99, 9, ATTACK_DIRECT, DOMAIN_AIR},
    {6, MT_SEA, 99, 9, ATTACK_DIRECT, DOMAIN_SEA},       {8, MT_AIR, 99, 9, ATTACK_DIRECT, DOMAIN_AIR},
    {3, MT_FOOT, 99, 99, ATTACK_DIRECT, DOMAIN_LAND},    {6, MT_LANDER, 99, 0, ATTACK_NONE, DOMAIN_SEA},
    {5, MT_TREADS, 50, 8, ATTACK_DIRECT, DOMAIN_LAND},   {2, MT_BOOTS, 70, 6, ATTACK_DIRECT, DOMAIN_LAND},
    {4, MT_TIRES, 50, 6, ATTACK_RANGED, DOMAIN_LAND},    {8, MT_TIRES, 80, 99, ATTACK_DIRECT, DOMAIN_LAND},
    {5, MT_TIRES, 50, 6, ATTACK_RANGED, DOMAIN_LAND},    {5, MT_SEA, 60, 6, ATTACK_DIRECT, DOMAIN_SEA},
    {6, MT_AIR, 99, 0, ATTACK_NONE, DOMAIN_AIR},         {6, MT_TREADS, 70, 9, ATTACK_DIRECT, DOMAIN_LAND},
};

// These are the only types an APC or T-Copter takes, the only ones set down on mountain or river
// tiles, and the only ones that never smoke when damaged.
bool is_foot(int type) { return type == UNIT_INFANTRY || type == UNIT_MECH; }

// The picture i of an image set, or null when the set does not hold it
// (art not loaded, or an index from a damaged file).
const ol::Bitmap* picture(const bitmapdat& set, int i) {
  if (i < 0 || i >= set.count || i >= (int)set.bitmaps.size()) return nullptr;
  return set.bitmaps[i];
}

// Null outside the grid, for example for a slot still at the constructor's tile (-1, -1). Callers
// then skip the tile update.
_tile* grid_tile(int x, int y) { return in_grid(x, y) ? &worldmap.tiles[x][y] : nullptr; }

// Any value that is not one of the four directions, DIR_NONE included, leaves (nx, ny) equal to
// (x, y).
void neighbour(int direction, int x, int y, int& nx, int& ny) {
  nx = x;
  ny = y;
  switch (direction) {
    case DIR_RIGHT: nx++; break;
    case DIR_DOWN: ny++; break;
    case DIR_UP: ny--; break;
    case DIR_LEFT: nx--; break;
  }
}
}  // namespace

// For example, 8 gives "Infantry"; 18 or -1 gives "-".
std::string unit_name(int type) {
  if (type < 0 || type > 17) return "-";
  return type_names[type];
}

// A linear, case-sensitive search: "Infantry" gives 8, "infantry" gives -1.
int unit_type(const std::string& name) {
  for (int t = 0; t < 18; t++)
    if (name == type_names[t]) return t;
  return -1;
}

int player_color(int p) {
  switch (p) {
    case PCOLOR_RED: return makecol(255, 0, 0);
    case PCOLOR_BLUE: return makecol(0, 0, 255);
    case PCOLOR_GREEN: return makecol(0, 255, 0);
    case PCOLOR_YELLOW: return makecol(255, 255, 0);
  }
  return makecol(0, 0, 0);
}

// Only the first decimal digit counts. For example, 7.5 gives 8, and 7.49 gives 7 because f is 4.
// Any health above 0 and below 1 shows as 1, so a unit still alive never shows 0.
int rounded_health(float h) {
  const int i = (int)h;
  const int f = (int)((h - i) * 10);
  if (i == 0 && h > 0) return 1;
  if (i == 10) return 10;
  return f > 4 ? i + 1 : i;
}

int tile_distance(int x1, int y1, int x2, int y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }

// Any other value, DIR_NONE included, gives 0, the angle of DIR_RIGHT.
int angle(int direction) {
  switch (direction) {
    case DIR_RIGHT: return 0;
    case DIR_DOWN: return 64;
    case DIR_UP: return 192;
    case DIR_LEFT: return 128;
  }
  return 0;
}

// Adding 32 gives each direction a band 64 wide around its angle. For example, a = 100 makes n
// 132, which falls in LEFT's band (128). A negative n falls in RIGHT's band, so `draw` brings the
// angle into 0-255 first.
int angle_direction(int a) {
  int n = a + 32;
  while (n > 256) n -= 256;
  if (n < 64) return DIR_RIGHT;
  if (n < 128) return DIR_DOWN;
  if (n >= 192) return DIR_UP;
  return DIR_LEFT;
}

// Every field starts at a "no unit" value: exists 0, type, colour and number -1, and tile (-1,
// -1).
_unit::_unit()
    : frame(0), pixelx(0), pixely(0), moving(0), destx(0), desty(0), capacity(0), under(-1), type(-1), color(-1),
      number(-1), ready(0), price(-1), health(-1.0f), exists(0), domain(-1), tilex(-1), tiley(-1),
      direction(DIR_RIGHT), angle(0), move(-1), movetype(-1), gas(-1), ammo(-1), submerged(0), attackkind(-1),
      capturing(-1), critical(0) {
  // The glow starts between 10 and 127, the range `draw` bounces it through.
  glow = (short)(std::rand() % 118 + 10);
  glowstep = 2;
  // Fixed empty values, so a save of a new unit is the same bytes on every run.
  for (_loadslot& s : load) s = _loadslot{0, -1, -1, -1, -1.0f, 0, -1, -1, -1, -1.0f};
}

_unitproperties _unit::get_properties(int t) const {
  if (t < 0 || t > 17) return _unitproperties{0, MT_FOOT, 0, 0, ATTACK_NONE, DOMAIN_LAND, 0};
  const short* r = type_table[t];
  return _unitproperties{r[0], r[1], r[2], r[3], r[4], r[5], unit_price[t]};
}

// This reuses the slot for a new unit of type t on tile (x, y) and marks that tile with owner and
// index, which `code()` turns into owner * 100 + index. An out-of-range t gets the zero properties
// from `get_properties`.
void _unit::create(int t, int x, int y, int owner, int index) {
  const _unitproperties pr = get_properties(t);
  move = pr.move;
  movetype = pr.movetype;
  gas = pr.gas;
  ammo = pr.ammo;
  price = pr.price;
  attackkind = pr.attackkind;
  domain = pr.domain;

  capturing = -1;
  health = 10.0f;
  pixelx = (short)(x * 32);
  pixely = (short)(y * 32);
  angle = 0;
  tilex = (short)x;
  tiley = (short)y;
  critical = 0;
  if (_tile* tl = grid_tile(x, y)) tl->set_unit(owner, index);

  type = (short)t;
  number = (short)index;
  exists = 1;
  color = (short)owner;
  direction = DIR_RIGHT;
  frame = 0;
  ready = 0;
  moving = 0;
  destx = desty = 0;
  submerged = 0;
  under = -1;

  // Only `subloaded` is cleared among the nested fields; the other nested fields are not read
  // while it is 0.
  for (_loadslot& s : load) {
    s.loaded = 0;
    s.type = -1;
    s.gas = -1;
    s.ammo = -1;
    s.health = -1.0f;
    s.subloaded = 0;
  }
  // The APC and T-Copter hold one passenger, the Lander two, and every other type none.
  capacity = (t == UNIT_APC || t == UNIT_T_COPTER) ? 1 : t == UNIT_LANDER ? 2 : 0;
  moves.clear();
}

// Gas and ammo go back to the type's full values; health is left as it is.
void _unit::supply() {
  const _unitproperties pr = get_properties(type);
  gas = pr.gas;
  ammo = pr.ammo;
}

// At 4 pixels a call, a 32-pixel tile takes 8 calls.
void _unit::do_move() {
  switch (direction) {
    case DIR_RIGHT: pixelx += 4; break;
    case DIR_DOWN: pixely += 4; break;
    case DIR_UP: pixely -= 4; break;
    case DIR_LEFT: pixelx -= 4; break;
  }
  // Rounded down, so moving left or up changes tile at the first step.
  tilex = (short)(pixelx >= 0 ? pixelx / 32 : (pixelx - 31) / 32);
  tiley = (short)(pixely >= 0 ? pixely / 32 : (pixely - 31) / 32);
}

// While moving, the tile being left is handed back first, either cleared or given back to the unit
// that was passed over. Then the unit steps, remembers in `under` whatever stands on its new tile,
// and marks that tile as its own.
void _unit::do_movement() {
  if (moving) {
    angle = ::angle(direction);
    if (_tile* here = grid_tile(tilex, tiley)) {
      if (under == -1) {
        here->set_unit(-1, -1);
      } else {
        here->unit = under;
        // The unit passed over must stay visible under the mover.
        worldmap.draw_tiles(tilex - worldmap.scrollx, tiley - worldmap.scrolly, 1, 1, true);
      }
    }
    do_move();
    _tile* now = grid_tile(tilex, tiley);
    under = now ? now->unit : -1;
    if (under != -1)
      if (_unit* other = unit_of_code(under)) other->draw(true);
    if (now) now->set_unit(color, number);
    // The arrival test is exact: starting from a tile edge, the 4-pixel steps land on dest * 32
    // after 8 calls.
    if (pixelx == destx * 32 && pixely == desty * 32) {
      if (!moves.empty()) moves.erase(moves.begin());
      moving = 0;
      if (!moves.empty()) direction = (short)moves.front();
    }
    frame += 0.08f;
  }
  // This also runs in the call that just finished a step, so the next queued step starts without
  // an idle tick.
  if (!moving && !moves.empty()) {
    const int d = moves.front();
    int nx, ny;
    neighbour(d, tilex, tiley, nx, ny);
    // The range test relies on DIR_RIGHT to DIR_LEFT being the consecutive values 1-4.
    if (d < DIR_RIGHT || d > DIR_LEFT || !in_grid(nx, ny)) {
      // A path that leaves the grid or holds no direction cannot be walked;
      // dropping it leaves the unit standing where it is.
      log_bad_map_value("A unit path holds a step to no tile (direction " + std::to_string(d) +
                        "); the path was dropped");
      moves.clear();
    } else {
      destx = (short)nx;
      desty = (short)ny;
      // Gas is charged for entering (nx, ny) by this unit's movement type, once as the step
      // begins.
      gas -= (short)moves_needed(movetype, nx, ny);
      direction = (short)d;
      moving = 1;
    }
  }
  if (!moving) {
    // An idle unit wobbles by -5 to +4 around its facing each call.
    angle = ::angle(direction) + std::rand() % 10 - 5;
    under = -1;
  }
}

void _unit::draw(bool advance) {
  // For example, pixelx 320 with scrollx 8 and offsetx 0 draws at sx 64.
  const int sx = pixelx + worldmap.offsetx - worldmap.scrollx * 32;
  const int sy = pixely + worldmap.offsety - worldmap.scrolly * 32;
  // Each direction owns two frames: right 0-1, down 2-3, up 4-5, left 6-7. Soldiers and copters
  // moving right or left use 8-9 and 10-11 instead.
  int base = direction * 2 - 2;

  if (moving) {
    if (domain == DOMAIN_LAND) create_particle(pixelx + 16, pixely + 27, PART_EXHAUST);
    if (type == UNIT_FIGHTER || type == UNIT_BOMBER)
      for (int k = 0; k < 2; k++) create_particle(pixelx + 16, pixely + 11, PART_CONTRAIL);
    if (domain == DOMAIN_SEA)
      for (int k = 0; k < 2; k++) {
        const int r1 = std::rand() % 10;
        const int r2 = std::rand() % 10;
        create_particle(pixelx + 15 + r1, pixely + 23 + r2, PART_WAKE);
      }
    if (is_foot(type) || type == UNIT_B_COPTER || type == UNIT_T_COPTER) {
      if (direction == DIR_RIGHT) base = 8;
      if (direction == DIR_LEFT) base = 10;
    }
  } else {
    // The battle turns units by adding to the angle; keep it in one turn.
    while (angle < 0) angle += 256;
    while (angle > 255) angle -= 256;
    direction = (short)angle_direction(angle);
  }

  if (advance) frame += 0.04f;
  if (frame >= 2) frame -= 2;
  // A NaN or negative frame fails both tests and is reset to 0.
  if (!(frame >= 0 && frame < 2)) frame = 0;

  // This test holds for about half of the frame values, so the smoke comes out in puffs; below
  // health 3 each puff is doubled.
  if (health < 5 && !is_foot(type) && ((int)(frame / 0.04)) % 2 == 0) {
    create_particle(pixelx + 18, pixely + 15, PART_SMOKE);
    if (health < 3) create_particle(pixelx + 18, pixely + 15, PART_SMOKE);
  }

  // This guards the `units[color][type]` and `player[color]` lookups against a slot that was never
  // created.
  const bool in_set = type >= 0 && type < 18 && color >= 0 && color < 4;
  const bool powered = in_set && player[color].powered == 1;
  // While moving, the angle equals the direction's angle, so there is no rotation. While idle, the
  // direction was just taken from the angle, so the rotation stays within that direction's band.
  const int rot = angle - ::angle(direction);
  const int index = ready ? (int)frame + base : base;
  const ol::Bitmap* bmp = in_set ? picture(units[color][type], index) : nullptr;
  if (!bmp && in_set && units[color][type].count > 0)
    log_bad_map_value("Unit type " + std::to_string(type) + " has no picture " + std::to_string(index));
  if (bmp) {
    const int x = sx + 16 - bmp->Width() / 2, y = sy + 16 - bmp->Height() / 2;
    if (ready && powered) {
      buffer_rotate_tinted_sprite(bmp, x, y, rot, ol::Rgba(255, 255, 255, (int)glow), 1.0f);
    } else if (ready) {
      buffer_rotate_sprite(bmp, x, y, rot, 1.0f);
    } else if (powered) {
      // This grey runs from about 71 at glow 10 to about 128 at glow 130.
      const int g = (glow + 64) * 255 / (glow + 255);
      buffer_rotate_tinted_sprite(bmp, x, y, rot, ol::Rgba(g, g, g, 128), 1.0f);
    } else {
      buffer_rotate_tinted_sprite(bmp, x, y, rot, ol::Rgba(64, 64, 64, 128), 1.0f);
    }
  }
  // The glow rises by 2 until it passes 128, then falls until it reaches 9 or less. Only units of
  // a powered side advance it.
  if (powered) {
    glow += glowstep;
    if (glow > 128) glowstep = -2;
    if (glow <= 9) glowstep = 2;
  }

  if (capturing != -1)
    buffer_textout_ex(normal, std::to_string(capturing), sx, sy + 22, makecol(192, 192, 192), 1.0f);
  if (submerged)
    if (const ol::Bitmap* b = picture(glb, 5)) buffer_draw_sprite(b, sx + 14, sy, 0.5f);
  // Transports are left out of the low-ammo mark.
  if (ammo <= 2 && type != UNIT_APC && type != UNIT_T_COPTER && type != UNIT_LANDER)
    if (const ol::Bitmap* b = picture(glb, 4)) buffer_draw_sprite(b, sx + 7, sy, 0.5f);
  if (gas <= 19)
    if (const ol::Bitmap* b = picture(glb, 3)) buffer_draw_sprite(b, sx, sy, 0.5f);
  const int shown = rounded_health(health);
  // Full health (10) shows no number.
  if (shown <= 9) buffer_textout_ex(normal, std::to_string(shown), sx + 25, sy + 22, makecol(0, 0, 0), 1.0f);
  if (capturing != -1)
    if (const ol::Bitmap* b = picture(glb, 11)) buffer_draw_sprite(b, sx + 24, sy, 0.6f);
}

// Only the first `capacity` slots count, and never more than two. A Lander takes any land unit,
// while the APC and T-Copter take only soldiers.
bool _unit::can_load_unit(const _unit* u) const {
  if (!u) return false;
  bool free_slot = false;
  for (int k = 0; k < capacity && k < 2; k++)
    if (!load[k].loaded) free_slot = true;
  if (!free_slot) return false;
  if (type == UNIT_APC || type == UNIT_T_COPTER) return is_foot(u->type);
  if (type == UNIT_LANDER) return u->domain == DOMAIN_LAND;
  return false;
}

int _unit::load_unit(const _unit* u) {
  if (!can_load_unit(u)) return -1;
  // The second slot is used only when the first is taken. `can_load_unit` has already made sure
  // the slot chosen is free.
  _loadslot& s = load[load[0].loaded ? 1 : 0];
  s.loaded = 1;
  s.type = u->type;
  s.gas = u->gas;
  s.ammo = u->ammo;
  s.health = u->health;
  // Only the passenger's first slot is copied; of the land types only the APC carries, and it has
  // one slot.
  if (u->load[0].loaded) {
    s.subloaded = 1;
    s.subtype = u->load[0].type;
    s.subgas = u->load[0].gas;
    s.subammo = u->load[0].ammo;
    s.subhealth = u->load[0].health;
  } else {
    // A slot used before must not hand back the cargo of an earlier passenger.
    s.subloaded = 0;
  }
  return 0;
}

// The transport must not stand on sea, and at least one of its four neighbours must take this
// slot's type.
bool _unit::can_unload_unit(int slot) const {
  if (slot < 0 || slot > 1 || !load[slot].loaded) return false;
  if (!may_unload_from(tilex, tiley)) return false;
  static const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  for (int k = 0; k < 4; k++) {
    const int nx = tilex + dx[k], ny = tiley + dy[k];
    if (worldmap.in_bounds(nx, ny) && unit_unloadable_here(tilex, tiley, nx, ny, load[slot].type)) return true;
  }
  return false;
}

// The explosion plays at the unit's current tile.
void _unit::kill() {
  health = 0;
  exists = 0;
  init_explode(tilex, tiley);
}

// This jumps the unit without moving through the tiles between: the old tile is cleared, the new
// one marked, and the pixels aligned to it.
void _unit::set_tiles(int x, int y) {
  if (!in_grid(x, y)) {
    log_bad_map_value("A unit was sent to tile (" + std::to_string(x) + ", " + std::to_string(y) +
                      "), outside the map; it stays where it is");
    return;
  }
  if (_tile* old = grid_tile(tilex, tiley)) old->set_unit(-1, -1);
  tilex = (short)x;
  tiley = (short)y;
  pixelx = (short)(x * 32);
  pixely = (short)(y * 32);
  worldmap.tiles[x][y].set_unit(color, number);
}

// Only the drawn position moves; the tile fields and the grid are not touched.
void _unit::reposition(int dx, int dy) {
  pixelx = (short)(pixelx + dx);
  pixely = (short)(pixely + dy);
}

bool may_unload_from(int x, int y) { return worldmap.in_bounds(x, y) && worldmap.tiles[x][y].set != SET_SEA; }

bool tile_open_to_cargo(int tx, int ty, int type) {
  if (!worldmap.in_bounds(tx, ty)) return false;
  const _tile& t = worldmap.tiles[tx][ty];
  switch (t.set) {
    case SET_LAND: return t.number != 4 || is_foot(type);
    case SET_RIVER: return is_foot(type);
    case SET_SHOAL:
    case SET_BUILDINGS: return true;
    default: return false;
  }
}

// The target must also be empty and exactly one tile away from (x, y).
bool unit_unloadable_here(int x, int y, int tx, int ty, int type) {
  return tile_open_to_cargo(tx, ty, type) && worldmap.tiles[tx][ty].unit == -1 && tile_distance(x, y, tx, ty) == 1;
}

// Neighbours are listed left, right, up, then down. Unlike `can_unload_unit`, this does not check
// the transport's own tile with `may_unload_from`.
std::vector<_loc> find_unload_locations(const _unit* transport, int type) {
  std::vector<_loc> out;
  if (!transport) return out;
  const int x = transport->tilex, y = transport->tiley;
  const _loc around[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
  for (const _loc& l : around)
    if (worldmap.in_bounds(l.x, l.y) && unit_unloadable_here(x, y, l.x, l.y, type)) out.push_back(l);
  return out;
}

void show_unload_locations(const std::vector<_loc>& locs) {
  for (const _loc& l : locs) {
    const int sx = (l.x - worldmap.scrollx) * 32 + worldmap.offsetx;
    const int sy = (l.y - worldmap.scrolly) * 32 + worldmap.offsety;
    buffer_rectfill(sx, sy, sx + 32, sy + 32, makecol(255, 255, 255), 0.66f);
  }
}
