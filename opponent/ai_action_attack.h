// Whether the unit being planned fights or captures this turn, and where it
// heads when it can do neither.  Targets are valued in money: the target's
// price times the damage done, against the own price times the counter.
#pragma once

#include <vector>

#include "core/map.h"
#include "core/units.h"

// One attack candidate; type -1 is no target.  Costs are damage in percent
// times a price, only ever compared with each other.
struct _aitarget {
  int type = -1;
  float health = 0;
  int damagecost = 0;
  int returncost = 0;
  int x = -1;
  int y = -1;
};

std::vector<_aitarget> list_targets(_unit* u);
_aitarget aitarget_here(_unit* u, int x, int y);
int get_damage_cost(_unit* att, _unit* def);
int get_return_damage_cost(_unit* att, _unit* def);
// The pick from the global `targets` of the unit being planned.
_aitarget best_target();
bool can_get_to_aitarget(_unit* u, _aitarget t);
_loc loc_to_attack(_unit* u, _aitarget t);
_loc capturable_building(_unit* u);
_loc loc_for_ranged_attack(_unit* u, int x, int y, int rangemin, int rangemax);

// Planners of the chain: each writes into the global plan `action`.
void check_capturing(_unit* u);
void check_attackable_units(_unit* u);
void check_closest_capturable(_unit* u);
void check_closest_attackable(_unit* u);
void check_enemy_bases(_unit* u);
