// The second choice after the action menu: the target of an attack, the drop
// tile of a transport's cargo, the teleporter to jump to.  Each handler is
// called once a tick in its play state and ends back in PS_NOTHING_HAPPENING.
#pragma once

struct _unit;

void unit_attacking();
void unit_unloading();
void unit_teleporting();

// Takes back the move of the selected unit u: it stands on the tile its
// move began on, with the fuel and capture progress it had there, and is
// ready to be chosen again.  A move called off must cost the side nothing,
// or an aircraft moved and taken back a few times falls at the next turn.
void take_back_move(_unit* u);

// Forgets a choice that play left half-way (the turn ran out under it), so
// that the next attack, unload or teleport starts afresh.
void rearm_choices();

// Moves the pointer to the middle of tile (x, y) in view, pixel offsets left out.
void pointer_to_tile(int x, int y);
// The tile under the pointer, rounding toward minus infinity, so a pointer
// left of or above the map gives a tile outside it.
int pointer_tile_x();
int pointer_tile_y();
// The tile under a point of the screen.
int tile_x_at(int x);
int tile_y_at(int y);
