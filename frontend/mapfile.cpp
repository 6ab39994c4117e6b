#include "frontend/mapfile.h"

#include <fstream>

#include "core/beaches.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "core/units.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"
#include "presentation/tilecatalogue.h"

int numplayers = 0;

bool tile_code_known(int code) {
  if (code < 0) return false;
  const int set = code / 100, number = code % 100;
  // The special set sits after the buildings in the art, one place lower than its number.
  int position;
  if (set >= SET_LAND && set <= SET_BUILDINGS)
    position = set;
  else if (set == SET_SPECIAL)
    position = 5;
  else
    return false;
  for (const tile_entry& e : tile_catalogue())
    if (e.position == position && e.number == number) return true;
  return false;
}

namespace {
// Logs a refusal of the map `what` and hands its reason to the screen.
bool refuse(const std::string& what, const std::string& reason, const std::string& tail, std::string* why) {
  dordebug(what + ": " + reason + tail);
  if (why) *why = reason;
  return false;
}
}  // namespace

bool read_map_header(std::istream& in, _mapheader& h, const std::string& what, std::string* why) {
  _mapheader r;
  if (!(in >> r.width >> r.height >> r.players))
    return refuse(what, "the map file ends before its size and player count", "", why);
  if (r.width < 1 || r.width > MAP_MAX_L || r.height < 1 || r.height > MAP_MAX_H)
    return refuse(what,
                  "a map of " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                      " tiles does not fit the 50 x 50 grid",
                  "; the map is refused", why);
  if (r.players < 2 || r.players > 4)
    return refuse(what, "a map for " + std::to_string(r.players) + " players; 2 to 4 can play",
                  ", the map is refused", why);
  h = r;
  return true;
}

bool read_map_tiles(std::istream& in, const _mapheader& h, std::vector<int>& codes, const std::string& what,
                    std::string* why) {
  std::vector<int> read((size_t)h.width * h.height);
  for (int y = 0; y < h.height; y++)
    for (int x = 0; x < h.width; x++) {
      int code;
      const std::string tile = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      if (!(in >> code)) return refuse(what, "the map file ends before tile " + tile, "; the map is refused", why);
      if (!tile_code_known(code))
        return refuse(what, "tile " + tile + " has code " + std::to_string(code) + ", which names no tile",
                      "; the map is refused", why);
      read[(size_t)y * h.width + x] = code;
    }
  codes.swap(read);
  return true;
}

std::vector<_maprecord> read_map_units(std::istream& in, const _mapheader& h, int limit, const std::string& what,
                                       std::vector<_maprecord>* doubled) {
  std::vector<_maprecord> out;
  // One flag a tile of the header's size: only records on the map reach it.
  std::vector<bool> taken((size_t)h.width * h.height, false);
  for (int n = 0; n < limit; n++) {
    _maprecord r;
    if (!(in >> r.x) || r.x == -1) break;
    if (!(in >> r.y >> r.type >> r.owner)) {
      dordebug(what + ": the last unit record is cut short; it is skipped");
      break;
    }
    const std::string rec = "unit record " + std::to_string(n) + " (" + std::to_string(r.x) + ", " +
                            std::to_string(r.y) + ", type " + std::to_string(r.type) + ", owner " +
                            std::to_string(r.owner) + ")";
    if (r.x < 0 || r.x >= h.width || r.y < 0 || r.y >= h.height) {
      dordebug(what + ": " + rec + " lies off the map; it is skipped");
      continue;
    }
    if (r.owner < 0 || r.owner > 3) {
      dordebug(what + ": " + rec + " names no player; it is skipped");
      continue;
    }
    if (r.type < 0 || r.type > 17) {
      dordebug(what + ": " + rec + " names no unit type; it is skipped");
      continue;
    }
    // Play, the previews and the editor would each make something else of a
    // second unit on a tile; all of them keep the first.
    const size_t tile = (size_t)r.y * h.width + r.x;
    if (taken[tile]) {
      dordebug(what + ": " + rec + ", " + unit_name(r.type) + " of player " + std::to_string(r.owner + 1) +
               ", stands on a tile an earlier record took; it is dropped");
      if (doubled) doubled->push_back(r);
      continue;
    }
    taken[tile] = true;
    out.push_back(r);
  }
  return out;
}

void place_map_tiles(const _mapheader& h, const std::vector<int>& codes) {
  worldmap.length = h.width;
  worldmap.height = h.height;
  for (int y = 0; y < h.height; y++)
    for (int x = 0; x < h.width; x++) {
      const int code = codes[(size_t)y * h.width + x];
      worldmap.tiles[x][y].change_type(code / 100, code % 100);
    }
}

int check_map_file(const std::string& path, _mapheader& h, std::string& why) {
  game_file in(path);
  if (!in.is_open()) {
    why = in.refusal();
    return MAP_UNOPENED;
  }
  std::vector<int> codes;
  if (!read_map_header(in, h, path, &why) || !read_map_tiles(in, h, codes, path, &why)) return MAP_REFUSED;
  why.clear();
  return MAP_USABLE;
}

bool load_map_for_play(const std::string& path, const std::string& name, std::string* why) {
  game_file in(path);
  if (!in.is_open()) {
    dordebug("Unable to open the map " + path + ": " + in.refusal());
    if (why) *why = in.refusal();
    return false;
  }
  // Everything is read and checked before the game in memory is touched, so
  // a damaged file leaves the previous map and sides as they were.
  _mapheader h;
  std::vector<int> codes;
  if (!read_map_header(in, h, path, why) || !read_map_tiles(in, h, codes, path, why)) return false;
  const std::vector<_maprecord> records = read_map_units(in, h, h.players * 50, path);

  worldmap.reset();
  for (_player& p : player) p.reset();
  worldmap.set_name(name);
  place_map_tiles(h, codes);
  numplayers = h.players;
  for (int i = 0; i < numplayers; i++) {
    player[i].playing = 1;
    player[i].everplaying = 1;
    player[i].cash = 0;
    player[i].power = 0;
  }
  // A side whose 50 slots are taken gets nothing from create_unit.  A side
  // the header does not count never plays, so its units would stand on the
  // board for the whole game, neither moving nor to be beaten.
  for (const _maprecord& r : records) {
    if (r.owner >= numplayers) {
      dordebug(path + ": the unit of player " + std::to_string(r.owner + 1) + " at (" + std::to_string(r.x) + ", " +
               std::to_string(r.y) + ") belongs to no side of this " + std::to_string(numplayers) +
               "-player map; it is skipped");
      continue;
    }
    player[r.owner].create_unit(r.type, r.x, r.y, r.owner);
  }

  get_connected_beaches();
  get_teleports();
  minimap.create();
  return true;
}
