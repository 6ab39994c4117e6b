// Transport and teleport planning: the APC, T-Copter and Lander planners,
// boarding a transport, and teleporter shortcuts. Each planner writes into
// the plan `action` only when it finds something.
#pragma once

#include "core/map.h"

struct _unit;

void check_APC_options(_unit* u);
void check_tcopter_options(_unit* u);
void check_lander_options(_unit* u);
// Foot soldiers board an APC or a T-Copter.
void check_convenient_APC(_unit* u);
void check_available_copter(_unit* u);
// Land units other than APCs board a Lander.
void check_available_lander(_unit* u);
void check_teleports(_unit* u);

bool next_to_needy_friendly(int p, int x, int y);
// Plans the unloads of u's cargo around (x, y) as the plan's later actions.
void check_unload(_unit* u, int x, int y);
_loc best_copter_adjacent_space(int x, int y);
_loc nearest_enemy_building(int p, int x, int y);
_loc closest_beach_for_lander(int p, int x, int y, _unit* w);
_loc empty_APC_nearby(_unit* u, int r);
bool reachable_within_one_tile(_loc g);
_loc closest_teleport(_unit* u);
_loc closest_teleport_to_destination(int p, int movetype, int gx, int gy, int limit);
