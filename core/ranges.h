// Who may attack whom and from how far: the distance bands of the ranged
// types, the type rules, and the red overlay of where a unit could strike.
#pragma once

#include "core/units.h"

// Distance band of a ranged type; 0 and 0 for every other type.
int get_rangemin(int type);
int get_rangemax(int type);
// The type rules: target domains, copters against jets, dived Subs, and no
// attack at all without ammunition.
bool type_can_attack(const _unit* attacker, const _unit* target);
// Queues the pulsing red overlay of every tile u could strike this turn.
void draw_attackrange(_unit* u);
