// Units: the eighteen unit types with what is fixed per type, and the unit
// slot `_unit` with creation, movement, drawing, supply, destruction and
// transport.
#pragma once

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/map.h"

// Movement types: the column of the movement-cost table.
enum { MT_FOOT = 0, MT_TIRES = 1, MT_TREADS = 2, MT_AIR = 3, MT_BOOTS = 4, MT_SEA = 5, MT_LANDER = 6 };
// Attack kinds.
enum { ATTACK_NONE = -1, ATTACK_RANGED = 0, ATTACK_DIRECT = 1 };
// Unit domains.
enum { DOMAIN_LAND = 0, DOMAIN_AIR = 1, DOMAIN_SEA = 2 };
// Directions of a step; DIR_NONE only in the computer opponent's paths.
enum { DIR_NONE = -1, DIR_RIGHT = 1, DIR_DOWN = 2, DIR_UP = 3, DIR_LEFT = 4 };

struct _unitproperties {
  short move;
  short movetype;
  short gas;
  short ammo;
  short attackkind;
  short domain;
  int price;
};

// Prices of the eighteen types in type order, then six unused zeros.
extern int unit_price[24];

// "-" for anything that is not a unit type.
std::string unit_name(int type);
// Exact match of a type's name, -1 for any other text.
int unit_type(const std::string& name);
// The packed colour of a player, black for anything else.
int player_color(int p);

// One transport slot: what is needed to put a carried unit back into play,
// with one level of nesting (a Lander carrying an APC carrying a soldier).
struct _loadslot {
  short loaded;
  short type;
  short gas;
  short ammo;
  float health;
  short subloaded;
  short subtype;
  short subgas;
  short subammo;
  float subhealth;
};

struct _unit {
  float frame;
  short pixelx, pixely;
  std::vector<int> moves;  // queued directions, front first
  short moving;
  short destx, desty;
  short capacity;
  short glow;
  short glowstep;
  short under;  // code of the unit being passed over, -1 none
  short type;
  short color;
  short number;
  short ready;
  int price;
  float health;
  short exists;
  short domain;
  short tilex, tiley;
  short direction;
  int angle;
  short move;
  short movetype;
  short gas;
  short ammo;
  short submerged;
  short attackkind;
  short capturing;
  short critical;
  _loadslot load[2];

  _unit();
  void create(int type, int x, int y, int owner, int index);
  _unitproperties get_properties(int type) const;
  void supply();
  void set_moves(const std::vector<int>& path) { moves = path; }
  bool is_moving() const { return moving != 0; }
  void do_movement();
  void do_move();
  void draw(bool advance);
  void draw() { draw(true); }
  bool can_load_unit(const _unit* u) const;
  int load_unit(const _unit* u);
  bool can_unload_unit(int slot) const;
  void kill();
  void set_tiles(int x, int y);
  void reposition(int dx, int dy);
  // owner * 100 + slot
  int code() const { return color * 100 + number; }
};

// The angle of a direction in 256ths of a turn (0 right, 64 down, 128 left, 192 up).
int angle(int direction);
// The direction nearest to an angle.
int angle_direction(int a);

std::vector<_loc> find_unload_locations(const _unit* transport, int type);
void show_unload_locations(const std::vector<_loc>& locs);
// Whether a transport standing on (x, y) may set cargo down: anywhere on the
// map but the open sea (a Lander from a beach or a port).
bool may_unload_from(int x, int y);
// Whether cargo of that type may be set down on (tx, ty) by its set and
// number alone, whoever carries it: land (mountains for soldiers only),
// rivers for soldiers, beaches and buildings; never the sea nor a special tile.
bool tile_open_to_cargo(int tx, int ty, int type);
bool unit_unloadable_here(int x, int y, int tx, int ty, int type);

// Health as shown and as used for capture: 0-10.
int rounded_health(float h);
// Manhattan distance between two tiles.
int tile_distance(int x1, int y1, int x2, int y2);
