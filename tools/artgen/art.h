// The picture painters of the art generator.
#pragma once
#include <functional>
#include <vector>

#include "catalogue.h"
#include "raster.h"

namespace art {

// Team colours of the four players, in player order red, blue, green, yellow.
extern const rgb team_colour[4];
extern const rgb neutral_colour;

// A tile picture: 32 high, 32 x frames wide.
image paint_tile(const tile_entry& e);

// The frames of unit type t (0-17) in player colour c (0-3).
std::vector<image> paint_unit(int type, int colour);
extern const char* const unit_type_names[18];

std::vector<image> paint_mouse();
// The first picture of tile set position `set` (0-5), number `number`.
using tile_lookup = std::function<const image&(int set, int number)>;
std::vector<image> paint_glb(const tile_lookup& tiles);
std::vector<image> paint_explosion();

// Portraits, 80 x 80: the eight player officers, then the four mission officers.
std::vector<image> paint_portraits();

// Shared textures, also used by the interface backgrounds.
rgb grass_at(int x, int y, int seed = 11);
rgb water_at(int x, int y, int frame, int frames);

}  // namespace art
