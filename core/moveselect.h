// Movement: terrain classes and the cost of entering a tile, the path map
// (built by the `_map` members declared in core/map.h), and the hand-drawn
// path of a human move with its overlays.
#pragma once

#include <vector>

#include "core/aipath.h"
#include "core/units.h"

// Terrain classes: the row of the movement-cost table.
enum {
  LT_BUILDING = 0,
  LT_PLAIN = 1,
  LT_BEACH = 2,
  LT_WOOD = 3,
  LT_MOUNTAIN = 4,
  LT_RIVER = 5,
  LT_ROAD = 6,
  LT_SEA = 7,
  LT_TELEPORTER = 8,
  LT_BLOCKED = 9,
};

// Entry cost by terrain class and movement type; IMPASSABLE cannot be entered.
constexpr int IMPASSABLE = 99;
extern const int move_costs[10][7];

// The terrain class of tile (x, y); -1 outside the 50 x 50 grid.
int get_ltype(int x, int y);
// What entering tile (x, y) costs a unit of that movement type; IMPASSABLE
// outside the grid or for a movement type that does not exist.
int moves_needed(int movetype, int x, int y);
// True when unit code `code` belongs to a side that is not on player p's team:
// such a unit blocks p's movement.  A code naming no side blocks nothing.
bool blocks_player(int p, int code);

// The directions of the human's path for the selected unit, first step first.
extern std::vector<int> movelist;

// One tick of the human path selection for unit `slot` of player p with the
// pointer on tile (x, y); returns slot.  (-1, -1, -1, -1) resets and returns 0.
int do_moveselect(int p, int slot, int x, int y);
// Total entry cost of the tiles movelist walks through from u's tile.
int list_distance(const _unit* u);
// The tile the walk of movelist from u's tile ends on; (-1, -1) without a unit.
_loc path_end(const _unit* u);
// True when the walk of movelist from u's tile visits some tile twice.
bool move_overlap(const _unit* u);
void show_movable_tiles(const _unit* u);
void draw_path(const _unit* u);
