// Small questions the computer opponent's searches and transport plans ask
// about one unit or one tile: does a unit need supplies, and where could a
// transport standing on a tile put its cargo down.
#pragma once

#include "core/map.h"

// The unit with that unit code is short of fuel (below 25) or, if armed, of
// ammunition (3 or less).  False for a code that names no unit in play.
bool needy(int code);

// The first of (x-1, y), (x+1, y), (x, y-1), (x, y+1) that is on the map,
// holds no unit, is not `exclude` and can be entered by boots (foot 1) or
// treads (foot 0); (-1, -1) none.
_loc unloadable_point(int x, int y, int foot);
_loc unloadable_point(int x, int y, int foot, _loc exclude);
bool can_unload_from_here(int x, int y, int foot);
