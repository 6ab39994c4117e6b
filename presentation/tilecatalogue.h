// The tile catalogue (content/tiles.txt, built into the program): which tile
// numbers each tile set has and what each shows.
#pragma once

#include <string>
#include <vector>

struct tile_entry {
  int position;  // tile set position in the datafile: 0 land .. 5 special
  int number;
  int frames;
  std::string kind, shape, description;
};

const std::vector<tile_entry>& tile_catalogue();
// Number of tiles the catalogue lists for a set position 0-5 (0 for any other).
int tile_catalogue_count(int position);
// Parses catalogue text; lines that do not parse are skipped.
std::vector<tile_entry> parse_tile_catalogue(const std::string& text);
