// The animated sequences of the play mode: a destroyed unit's explosion, the
// defeat of a side, and the flash when an officer fires a power.
#pragma once

// One tick of the first queued explosion: 0 while playing, 1 when it ended.
int do_explodes();
// Empties the queue, the explosion under way included.
void clear_explosions();
// One tick of the defeat sequence of side var.defeated; sets the play state
// back to PS_NOTHING_HAPPENING when every slot has been seen.
void destroy_theplayers_units();
// One tick of side p's power animation: 1 while running, -1 when done.
int do_powerflash(int p);
