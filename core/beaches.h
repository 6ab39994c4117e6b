// Landing tiles grouped by connection, and the teleporter tiles: derived from
// a freshly loaded map for the computer opponent's landing and teleport plans.
#pragma once

#include <vector>

#include "core/map.h"

struct _connectedlocs {
  std::vector<_loc> locs;  // in the order the fill found them
  _connectedlocs() { locs.reserve(10); }
};

extern std::vector<_connectedlocs> beaches;
extern std::vector<_loc> teleports;

void get_connected_beaches();
// Adds to group g every landing tile 4-connected to (x, y) that is in no group yet.
void add_surrounding_beaches(int g, int x, int y);
// A beach (shoal 0-24) or a port of any owner; false off the map.
bool is_beach(int x, int y);
bool beach_already_listed(int x, int y);
void get_teleports();
