/*
 * Writes three plain-text snapshots for debugging: every unit slot of the playing sides, the step
 * value of each map tile, and the unit code of each tile. Each snapshot is built whole in a string
 * stream and then handed to write_dump in one piece. The two map dumps cover at most MAP_MAX_L by
 * MAP_MAX_H tiles, with one text row per map row.
 */
#include "core/dumps.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "core/map.h"
#include "core/player.h"
#include "core/units.h"
#include "kit/plainfile.h"

namespace {
// Writes one transport slot; when the carried unit is an APC, that APC's own cargo fields follow
// it, indented one level deeper.
void write_slot(std::ostream& out, int k, const _loadslot& s) {
  out << "      UNIT LOAD " << k << "\n";
  out << "        loaded:  " << s.loaded << "\n";
  out << "        type:    " << unit_name(s.type) << "\n";
  out << "        gas:     " << s.gas << "\n";
  out << "        ammo:    " << s.ammo << "\n";
  out << "        health:  " << s.health << "\n";
  if (s.type == UNIT_APC) {
    out << "          UNIT LOAD " << k << " SUBLOAD\n";
    out << "            loaded:  " << s.subloaded << "\n";
    out << "            type:    " << unit_name(s.subtype) << "\n";
    out << "            gas:     " << s.subgas << "\n";
    out << "            ammo:    " << s.subammo << "\n";
    out << "            health:  " << s.subhealth << "\n";
  }
}

// A dump goes only where nothing or a plain file stands under its name: a
// pipe left there would hold the game up while D is held.
void write_dump(const char* path, const std::string& text) {
  std::FILE* f = open_plain_for_writing(path, false);
  // A refused or failed open drops this dump without a word, and the game goes on.
  if (!f) return;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// The map size is clamped to the fixed bounds, so a larger stated size never drives the loops past
// them.
int rows() { return worldmap.height < MAP_MAX_H ? worldmap.height : MAP_MAX_H; }
int columns() { return worldmap.length < MAP_MAX_L ? worldmap.length : MAP_MAX_L; }
}  // namespace

void save_debug_info() {
  std::ostringstream out;
  for (int p = 0; p < 4; p++) {
    if (player[p].playing != 1) continue;
    out << "PLAYER " << p << "\n";
    // All 50 slots are written, empty ones too, and exists shows which of them hold a unit.
    for (int j = 0; j < 50; j++) {
      const _unit& u = player[p].units[j];
      out << "  UNIT " << j << "\n";
      out << "    exists:         " << u.exists << "\n";
      out << "    type:           " << unit_name(u.type) << "\n";
      out << "    tilex:          " << u.tilex << "\n";
      out << "    tiley:          " << u.tiley << "\n";
      out << "    ready:          " << u.ready << "\n";
      out << "    color:          " << u.color << "\n";
      out << "    number:         " << u.number << "\n";
      out << "    gas:            " << u.gas << "\n";
      out << "    ammo:           " << u.ammo << "\n";
      out << "    health:         " << u.health << "\n";
      out << "    capturing:      " << u.capturing << "\n";
      out << "    submerged:      " << u.submerged << "\n";
      // Only these three types have their two load slots written.
      if (u.type == UNIT_T_COPTER || u.type == UNIT_LANDER || u.type == UNIT_APC)
        for (int k = 0; k < 2; k++) write_slot(out, k, u.load[k]);
      out << "\n";
    }
    out << "\n";
  }
  write_dump("dorvanedump.txt", out.str());
}

void save_pathmap_info() {
  std::ostringstream out;
  for (int y = 0; y < rows(); y++) {
    for (int x = 0; x < columns(); x++) {
      const int v = worldmap.tiles[x][y].step;
      // Pads each value to a column: 5 prints as " 5  ", 42 as "42  ", and 120 as "120 ".
      if (v <= 9) out << " ";
      out << v << " ";
      if (v <= 98) out << " ";
    }
    out << "\n";
  }
  write_dump("pathmap.txt", out.str());
}

void save_unitmap_info() {
  std::ostringstream out;
  for (int y = 0; y < rows(); y++) {
    for (int x = 0; x < columns(); x++) {
      const int c = worldmap.tiles[x][y].unit;
      // Codes are side * 100 + slot, with -1 for an empty tile, each padded to four characters: -1
      // gives " -1 ", 5 gives "  5 ", and 203 gives "203 ".
      if (c < 100 && c != -1) out << " ";
      if (c <= 9) out << " ";
      out << c << " ";
    }
    out << "\n";
  }
  write_dump("unitmap.txt", out.str());
}
