// Reader of content/tiles.txt, the one table of tile numbers.
#pragma once
#include <string>
#include <vector>

namespace art {

struct tile_entry {
    int set = 0;  // position in dorvane.dat's tile list: 0 land .. 5 special
    int number = 0;
    int frames = 1;
    std::string kind, shape, what;
    int line = 0;
};

extern const char* const tile_set_names[6];

// Reads and checks the catalogue; on a fault returns false with `error`
// naming the line.  Each set's numbers must run from 0 without gaps.
bool read_catalogue(const std::string& path, std::vector<tile_entry>& out, std::string& error);

// Join or land sides of a shape as a mask N=1 E=2 S=4 W=8 ('-' is 0).
int shape_mask(const std::string& shape);

}  // namespace art
