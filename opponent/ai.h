// The computer opponent's turn: the driver called once a tick by the play
// loop, the chain of planners that makes one unit's plan, and the carrying
// out of each planned action with the game core's own operations.
#pragma once

#include <vector>

#include "core/logic.h"
#include "core/map.h"
#include "core/units.h"
#include "opponent/ai_action_attack.h"

// Kinds of a planned step.
enum {
  ACTION_MOVE = 0,
  ACTION_ATTACK = 1,
  ACTION_CAPTURE = 2,
  ACTION_LOAD = 3,
  ACTION_UNLOAD1 = 4,
  ACTION_UNLOAD2 = 5,
  ACTION_NONE = 6,
  ACTION_SUPPLY = 7,
  ACTION_MERGE = 8,
  ACTION_TELEPORT = 9,
};

struct _action {
  int type = ACTION_NONE;
  int x = -1, y = -1;          // the tile the step acts on; -1 none
  int goalx = -1, goaly = -1;  // where the plan heads beyond this turn
};

// The plan being built for the unit in hand; planners read and write it.
extern _action action[3];

// Per-turn lists of the side to move, refilled at each of its turn starts.
extern std::vector<_unit*> lander;
extern std::vector<_unit*> need_transport;
extern std::vector<_loc> base;
// The side's headquarters; keeps its last value when the side has none.
extern _loc capital;
// Attack candidates of the unit being planned; emptied before each plan.
extern std::vector<_aitarget> targets;

// A battle the computer started: nonzero while it runs, with its two unit codes.
extern int in_battle;
extern int atk, def;
// The teleport being animated while `ai_unit_animating` (core/logic.h) is set.
extern _action ai_unit_animation;

// One tick of player p's turn: an AIRET_* code.  With reset true only the
// turn start is re-armed, and AIRET_TURNOVER is returned.
int do_ai(int p, bool reset);
int do_ai(int p);
// Hands do_ai to the play loop, which calls it for the computer sides.
void register_computer_turn();

// The plan of u; needs u's path map current and `targets` empty.
std::vector<_action> ponder_action(_unit* u);
// Carries out one step of u's plan.
void act(_unit* u, _action a);
// Gives u the path to (x, y) on the current path map as its queued moves.
void set_best_path(_unit* u, int x, int y);
// One tick of u's teleport animation to dest.
void ai_teleport(_unit* u, _loc dest);
