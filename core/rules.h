// The rules that act on units, buildings and sides outside the battle itself:
// capture, building transfer, merge, supply, income, turn-start repair and
// fuel burn, the officers' powers and the movement sound of a unit type.
// Human sides and the computer opponent both play by these functions.
#pragma once

#include "core/units.h"

// Points a building holds against capture.
constexpr int CAPTURE_POINTS = 20;
// Health restored per turn start on a matching own building.
constexpr float REPAIR_HEALTH = 2.0f;
// Fuel burnt per turn start by air and sea units, and by a dived Sub.
constexpr int GAS_BURN = 2;
constexpr int GAS_BURN_SUBMERGED = 4;
// Fuel and ammunition after a merge never exceed this, whatever the type's own maximum.
constexpr int MERGE_CAP = 99;
// The damage power leaves this much health so that it never destroys.
constexpr float POWER_DAMAGE_FLOOR = 0.01f;

// One capture step of u on its tile: the points still to take, or 0 when the
// building changed hands (a headquarters also defeats its owner).
int capture_building(_unit* u);
// Every building owned by `from` passes to `to` (-1 neutral); a headquarters
// becomes a city.
void transform_buildings(int from, int to);
// Whether u may merge with other; the caller checks that the types match.
bool can_merge(const _unit* u, const _unit* other);
// Merges the other unit of u's side on tile (x, y) into u.
void merge_units(_unit* u, int x, int y);
// Slot of side p's unit in play on (x, y) other than `exclude`; -1 none.
int unit_here_thorough(int p, int x, int y, int exclude);
// Refills fuel and ammunition of u's own side's units on the four neighbours.
void supply_units(_unit* u);
// Buildings owned by side p (-1 counts the neutral ones).
int buildings_owned(int p);
// Turn-start repair and resupply of side p on matching own buildings.
void repair_units(int p);
// Turn-start fuel burn of side p's air and sea units.
void decrease_gas(int p);
// Fires the power of the officer of side `pturn`.
void do_power();
// The sound a unit type makes when it starts to move.
void play_moving_sound(int type);
