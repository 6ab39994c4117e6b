// Reading a path off the current path map, for the computer opponent and for
// the fallback of the human's hand-drawn path.
#pragma once

#include <vector>

struct _aipath {
  int direction;  // DIR_RIGHT, DIR_DOWN, DIR_UP, DIR_LEFT; DIR_NONE when there is no path
  int step;       // the path-map value met on the walk; nothing reads it
  _aipath() : direction(-1), step(0) {}
};

// The path from (sx, sy) to (dx, dy), first step first, on a path map built
// for a unit of player p standing on (sx, sy).  Ties between equally cheap
// neighbours are broken with rand().  An unreachable or off-map destination
// gives one element with DIR_NONE; the start itself gives an empty path.
// movetype is not read.
std::vector<_aipath> best_aipath(int p, int movetype, int sx, int sy, int dx, int dy);
