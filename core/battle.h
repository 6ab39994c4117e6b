// One attack from the first tick to the last: facing, the volley, damage,
// the counter-attack and the powered second volley; and the damage formula.
#pragma once

#include "core/units.h"

// 1 while the battle runs, 0 on the call that ends it. Call once a tick with
// the same pair until it gives 0.
int do_battle(_unit* attacker, _unit* defender);
// Forgets a battle left under way, with its shots: a new game starts clean.
void reset_battle();
// Turns the pair toward each other by step; true once both face.
bool rotate_units(_unit* attacker, _unit* defender, int step);
// Fires shooter's volley at target; true once every shot has ended.
bool battle_attack(_unit* shooter, _unit* target);

// The base damage table value; 0 for anything that is not a pair of types.
int basic_damage(int attacker, int defender);
// Defence stars of tile (x, y); 0 off the map.
int defbonus(int x, int y);
// Damage in percent of a full unit, before it is applied.
float total_damage(const _unit* attacker, const _unit* defender);
void apply_player_bonuses(float& value, const _unit* attacker, const _unit* defender);
// One attack's effects: ammunition, both power meters, the defender's health.
void do_damage(_unit* attacker, _unit* defender);
// The sound a shooter's shots start with.
int attack_sound(int shooter, int target);
// The shot kind a shooter fires at a target, -1 for the unarmed transports.
int shot_kind(int shooter, int target);
