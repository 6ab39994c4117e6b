// Production: what a computer side buys at the end of its turn, steered by
// the active profile `theai`.
#pragma once

#include "core/map.h"

// Buys for player p at its free production buildings and pays from p's cash.
void make_new_units(int p);
// Lower is more wanted; 100 for a type not wanted or at its limit.
float get_ratio(int type, int weight, int limit, int count);
// Some type below its limit, affordable and with a free building.
bool check_can_build(int p, int* price, int* count);
// A free building of p that produces the type, picked with rand(); (-1, -1) none.
_loc open_build_loc(int p, int type);
bool enemy_threat(int p);
bool enemy_within_radius(int p, int x, int y, int r);
// Whether a building kind (BLD_*) produces the unit type.
bool building_produces(int kind, int type);
