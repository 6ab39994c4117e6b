// Reading map files: the header, the tiles and the unit records, and loading
// a map into `worldmap` and the sides as a fresh game.
#pragma once

#include <istream>
#include <string>

// The player count of the map or mission in play.
extern int numplayers;

struct _mapheader {
  int width = 0;
  int height = 0;
  int players = 0;
};

// Reads and checks the three header numbers; false (with a log line naming
// `what`) for a short header, a width or height outside 1-50 or players
// outside 2-4.
bool read_map_header(std::istream& in, _mapheader& h, const std::string& what);
// Reads width x height tile codes into worldmap; false (with a log line) for
// a short file or a code naming no picture of its set.  Tiles outside the
// size keep what `_map::reset` gave them.
bool read_map_tiles(std::istream& in, int width, int height, const std::string& what);

// Loads map file `path` for play under the name `name`: resets the map and
// the sides, reads the header, makes the map's sides playing with no cash or
// power, reads the tiles and at most players x 50 unit records, then rebuilds
// the beach groups, the teleport list and the minimap.  A file that cannot be
// opened or is refused leaves everything as it was; false then.
bool load_map_for_play(const std::string& path, const std::string& name);
