// Rosters made for tests: player officers P0.. and mission officers M0..,
// each with a portrait of its own solid colour, in memory and (for the
// player officers) in their portrait files.
#pragma once

#include <allegro.h>

#include <string>

#include "core/player.h"
#include "editors/playeredit.h"

namespace rostertest {

// A solid 80 x 80 portrait, owned by `avatars` like every portrait.
inline ol::Bitmap* solid_portrait(int r, int g, int b) {
  BITMAP* m = create_bitmap_ex(32, 80, 80);
  clear_to_color(m, makecol_depth(32, r, g, b));
  ol::Bitmap* pic = new ol::Bitmap();
  pic->Load(m, 0);
  destroy_bitmap(m);
  avatars.push_back(pic);
  return pic;
}

const int colour[5] = {0xc00000, 0x00c000, 0x0000c0, 0xc0c000, 0x00c0c0};

inline void make_roster(int players, int missions) {
  for (int k = 0; k < players + missions; k++) {
    const bool mission = k >= players;
    const std::string name = (mission ? "M" : "P") + std::to_string(mission ? k - players : k);
    const int c = colour[k % 5];
    ol::Bitmap* pic = solid_portrait(c >> 16, (c >> 8) & 255, c & 255);
    int levels[6] = {k, 0, 1, 0, 0, mission ? 2 : 0};
    _character* o = new _character();
    o->create(name.c_str(), ("About " + name).c_str(), CAT_LAND_UNITS, CAT_SEA_UNITS, levels,
              ("Power of " + name).c_str(), pic);
    character.push_back(o);
    if (!mission) pic->Save(portrait_file(k).c_str());
  }
  first_mission_character = players;
}

// The names of the roster in order, each followed by a blank.
inline std::string roster_names() {
  std::string s;
  for (const _character* c : character) s += std::string(c->name) + " ";
  return s;
}

}  // namespace rostertest
