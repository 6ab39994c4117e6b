// Targets: whether a tile holds a unit that a unit may attack from where it
// stands, every such target, the first one in a ranged unit's band, and the
// markers shown while a target is chosen.
#pragma once

#include <vector>

#include "core/map.h"
#include "core/units.h"

// The code of the unit on (x, y) when u may attack it from its own tile, -1
// otherwise (and for any tile outside the map). With allies, units of other
// sides of u's team count as targets.
int attackable_unit_here(const _unit* u, int x, int y, bool allies);
int attackable_unit_here(const _unit* u, int x, int y);
// Every tile holding a unit u may attack now, allies included.
std::vector<_loc> find_attackables(const _unit* u);
// Corner marks over allies, a turning sight over enemies.
void draw_attackables(const std::vector<_loc>& locs);
// The first unit in a ranged unit's band, rows first; -1 none.
int enemy_in_range(const _unit* u);
