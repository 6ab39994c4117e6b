// Reading map files: the header, the tiles and the unit records, and loading
// a map into `worldmap` and the sides as a fresh game.
#pragma once

#include <istream>
#include <string>
#include <vector>

// The player count of the map or mission in play.
extern int numplayers;

struct _mapheader {
  int width = 0;
  int height = 0;
  int players = 0;
};

// One unit record of a map file.
struct _maprecord {
  int x, y, type, owner;
};

// Reads and checks the three header numbers; false (with a log line naming
// `what`) for a short header, a width or height outside 1-50 or players
// outside 2-4.
// `why`, when given, receives the reason of a refusal for the screen.
bool read_map_header(std::istream& in, _mapheader& h, const std::string& what, std::string* why = nullptr);
// Reads the header's width x height tile codes, row 0 first; false (with a
// log line) for a short file or a code naming no tile of its set.
bool read_map_tiles(std::istream& in, const _mapheader& h, std::vector<int>& codes, const std::string& what,
                    std::string* why = nullptr);
// Reads unit records up to the end marker, the end of the file or `limit`
// records; records off the map, with an owner outside 0-3 or a type outside
// 0-17 are skipped with a log line.  A tile holds one unit: a record on a
// tile an earlier one took is dropped with a log line naming the unit, and
// handed to `doubled` when given.
std::vector<_maprecord> read_map_units(std::istream& in, const _mapheader& h, int limit, const std::string& what,
                                       std::vector<_maprecord>* doubled = nullptr);
// Opens map file `path` and checks its header and tiles as the readers do,
// so a list can say why a map would be refused before it is chosen.  The
// header goes to `h`; a refusal's reason, or "the file cannot be opened", to
// `why`.
enum { MAP_USABLE, MAP_REFUSED, MAP_UNOPENED };
int check_map_file(const std::string& path, _mapheader& h, std::string& why);
// Gives the world map the header's size and the tiles read; the tiles
// outside that size keep what they held.
void place_map_tiles(const _mapheader& h, const std::vector<int>& codes);
// Whether a tile code names a tile its set has.
bool tile_code_known(int code);

// Loads map file `path` for play under the name `name`: resets the map and
// the sides, takes the size and player count, makes the map's sides playing
// with no cash or power, sets the tiles and creates the units of those sides
// among the first players x 50 unit records (others are skipped with a log
// line), then rebuilds the beach groups, the teleport list and the minimap.
// A file that cannot be opened or is refused leaves everything as it was and
// gives false.
bool load_map_for_play(const std::string& path, const std::string& name, std::string* why = nullptr);
