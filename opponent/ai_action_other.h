// Keeping the army in shape: damaged or short units go back to a free own
// building or merge, and an idle unit steps off an own factory so that the
// side can build there.
#pragma once

#include "core/map.h"
#include "core/units.h"

void check_low_health(_unit* u);
void check_blocking_base(_unit* u);

// The move toward the free own building nearest by path that repairs units
// of that domain; move is not read.  (-1, -1) none.
_loc closest_free_building(int p, int slot, int movetype, int move, int domain, int x, int y);
// A damaged own unit of u's type within u's reach around (x, y).
_loc unhealthy_unit_nearby(_unit* u, int x, int y);
// (x, y) is a base, airport or port owned by p.
bool friendly_unit_maker_here(int x, int y, int p);
// A free tile u can reach near (x, y) that is no production building of its side.
_loc a_free_space(_unit* u, int x, int y);
