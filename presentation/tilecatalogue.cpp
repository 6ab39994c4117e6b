/*
 * Parses the built-in catalogue text once, on first use, into a list kept for the program's life;
 * every count is a scan of that list.
 */
#include "presentation/tilecatalogue.h"

#include <sstream>

namespace {
#include "tile_catalogue_text.inc"

int position_of(const std::string& set) {
  static const char* const names[6] = {"land", "river", "sea", "shoal", "buildings", "special"};
  for (int i = 0; i < 6; i++)
    if (set == names[i]) return i;
  return -1;
}
}  // namespace

std::vector<tile_entry> parse_tile_catalogue(const std::string& text) {
  std::vector<tile_entry> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string set;
    tile_entry e;
    // Blank lines and lines whose first word begins with '#' are skipped.
    if (!(l >> set) || set[0] == '#') continue;
    e.position = position_of(set);
    // A line with an unknown set name or fewer than four fields after it is dropped; the
    // description is the rest of the line, without its leading blanks, and may be empty.
    if (e.position < 0 || !(l >> e.number >> e.frames >> e.kind >> e.shape)) continue;
    std::getline(l >> std::ws, e.description);
    out.push_back(e);
  }
  return out;
}

const std::vector<tile_entry>& tile_catalogue() {
  static const std::vector<tile_entry> entries = parse_tile_catalogue(tile_catalogue_text);
  return entries;
}

int tile_catalogue_count(int position) {
  int n = 0;
  for (const tile_entry& e : tile_catalogue())
    if (e.position == position) n++;
  return n;
}
