// The translucent side and unit panels drawn over the map in play.
#pragma once

#include "core/units.h"

// Side panel of player code % 10; code / 10 == 1 puts a computer side's panel left.
void draw_playerstats(int code);
// Panel of the unit under the pointer.
void draw_unitstats(_unit* u);
