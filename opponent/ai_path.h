// Where a computer unit ends its move this turn, the destination searches
// that feed it, and the terrain floods that ask whether a building of some
// kind can be reached at all.
#pragma once

#include "core/map.h"

// The unit (player p, slot) heading for (dx, dy) on the current path map:
// the tile its movement points and fuel carry it to, or the nearest free
// reachable tile when that one is taken.  occupant names a unit whose tile
// counts as free (a transport to board), -1 none.
_loc closest_move(int p, int slot, int movetype, int sx, int sy, int dx, int dy, int occupant);
_loc closest_move(int p, int slot, int movetype, int sx, int sy, int dx, int dy);
// The neighbour of (x, y) with the smallest step (left, right, up, down on
// ties); (-1, -1) when none is reached.
_loc best_pathmap_loc(int x, int y);

// Destination searches.  budget is not read: closest_move takes it from the
// unit.  goal receives the chosen destination and is untouched when none.
_loc closest_move_to_enemy_building(int p, int slot, int movetype, int budget, int sx, int sy, int capture, _loc* goal);
_loc closest_move_to_enemy_unit(int p, int slot, int movetype, int budget, int sx, int sy, _loc* goal);
_loc closest_move_to_needy_friendly(int p, int slot, int movetype, int budget, int sx, int sy, _loc* goal);
_loc closest_move_to_destination(int p, int slot, int movetype, int budget, int sx, int sy, _loc dest, int r);
// The same, heading only for tiles off the open sea when off_sea is set: a
// transport over the sea cannot set its cargo down.
_loc closest_move_to_destination(int p, int slot, int movetype, int budget, int sx, int sy, _loc dest, int r, bool off_sea);
_loc closest_move_to_empty_copter(int p, int slot, int movetype, int budget, int sx, int sy, _loc* goal);
_loc closest_move_to_available_lander(int p, int slot, int movetype, int budget, int sx, int sy, _loc* goal);

int intmax(int a, int b);

// Terrain floods: units never block them, and they answer the first
// building met depth-first (+x, -x, -y, +y), not the nearest.  They use the
// tiles' scratch value, so none may run while a path map is saved there.
bool enemy_building(int p, int x, int y, int neutral, int skipcities);
bool friendly_building(int p, int x, int y);
_loc reachable_enemy_building(int p, int movetype, int sx, int sy, int neutral, int skipcities);
_loc reachable_enemy_building(int p, int movetype, int sx, int sy, int neutral);
_loc reachable_friendly_building(int p, int movetype, int sx, int sy);
// The flood's step from (x, y) with the running cost of the tile before it.
_loc reachable_enemy_building_recursive(int p, int movetype, int x, int y, int neutral, int skipcities, int cost);
_loc reachable_friendly_building_recursive(int p, int movetype, int x, int y, int cost);

// Beach searches for the Lander plans, on the current (the Lander's) path
// map.  x and y are not read.
_loc closest_enemy_beach(int p, int x, int y, int foot);
_loc reachable_friendly_beach(int p, int slot, int x, int y, int move);
