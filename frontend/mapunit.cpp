#include "frontend/mapunit.h"

#include <fstream>
#include <vector>

#include "core/map.h"
#include "core/minimap.h"
#include "frontend/mapfile.h"
#include "presentation/draw.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

_mapunit mapunit[MAPUNIT_MAX];

void clear_all_units() {
  for (_mapunit& m : mapunit) m.exists = 0;
}

int find_free_unit() {
  for (int i = 0; i < MAPUNIT_MAX; i++)
    if (mapunit[i].exists != 1) return i;
  return -1;
}

int check_for_unit(int x, int y) {
  for (int i = 0; i < MAPUNIT_MAX; i++)
    if (mapunit[i].exists == 1 && mapunit[i].x == x && mapunit[i].y == y) return i;
  return -1;
}

int units_for_player(int p) {
  int n = 0;
  for (const _mapunit& m : mapunit)
    if (m.exists == 1 && m.player == p) n++;
  return n;
}

bool munit_exists(int p) { return units_for_player(p) > 0; }

void new_unit(int x, int y, int type, int player, int sound) {
  const int here = check_for_unit(x, y);
  if (here != -1) {
    _mapunit& m = mapunit[here];
    if (m.type != type || m.player != player) {
      if (sound == 1) play_sound(SFX_UNITDOWN);
      m.type = type;
      m.player = player;
    }
    return;
  }
  const int i = find_free_unit();
  if (i == -1 || units_for_player(player) > 49) return;
  if (sound == 1) play_sound(SFX_UNITDOWN);
  mapunit[i] = _mapunit{x, y, player, type, 1};
}

void new_unit(int x, int y, int type, int player) { new_unit(x, y, type, player, 1); }

void remove_unit(int i) {
  if (i < 0 || i >= MAPUNIT_MAX) return;
  for (int j = i; j < MAPUNIT_MAX - 1; j++) mapunit[j] = mapunit[j + 1];
  mapunit[MAPUNIT_MAX - 1].exists = 0;
}

void draw_unit(int i, int px, int py) {
  if (i < 0 || i >= MAPUNIT_MAX) return;
  const _mapunit& m = mapunit[i];
  // Records come from files and the editor: a type or owner outside the
  // sprite table draws nothing rather than a neighbour's memory.
  if (m.type < 0 || m.type > 17 || m.player < 0 || m.player > 3) return;
  buffer_draw_sprite(mapunits[m.type * 4 + m.player], px, py, 1.0f);
}

void draw_units(int sx, int sy) {
  for (int i = 0; i < MAPUNIT_MAX; i++) {
    const _mapunit& m = mapunit[i];
    if (m.exists != 1) continue;
    if (m.x >= sx && m.x < sx + 20 && m.y >= sy && m.y < sy + 12)
      draw_unit(i, (m.x - sx) * MAP_TILE_SIZE, (m.y - sy) * MAP_TILE_SIZE);
  }
}

namespace {
struct preview_state {
  std::string previous;
  // The file shown last was refused: nothing to draw until another is asked for.
  bool refused = false;
};
preview_state& preview() {
  static preview_state s;
  return s;
}
}  // namespace

void forget_minimap_preview() { preview() = preview_state(); }

void draw_minimap(int x, int y, std::string path) {
  preview_state& s = preview();
  if (path != s.previous) {
    dordebug("Recreating minimap...");
    dordebug("  Reading data from file...");
    worldmap.reset();
    game_file in(path);
    if (!in.is_open()) {
      // Said once, as a damaged map is, and not again every tick.
      if (!in.missing()) {
        dordebug("  " + path + " refused: " + in.refusal());
        s.previous = path;
        s.refused = true;
        clear_all_units();
      }
      return;
    }
    // A refused file is remembered like a read one, so a damaged map on the
    // list costs one log entry and not one a tick.
    s.previous = path;
    _mapheader h;
    std::vector<int> codes;
    if (!read_map_header(in, h, path) || !read_map_tiles(in, h, codes, path)) {
      s.refused = true;
      clear_all_units();
      return;
    }
    s.refused = false;
    place_map_tiles(h, codes);
    clear_all_units();
    for (const _maprecord& r : read_map_units(in, h, h.players * 50, path)) {
      new_unit(r.x, r.y, r.type, r.owner, 0);
      worldmap.tiles[r.x][r.y].set_unit(r.owner, r.type);
    }
    dordebug("  ...done.  Calling minimap.create()...");
    minimap.create();
    dordebug("  Done");
    minimap.alpha = 1.0f;
  }
  if (s.refused) return;
  minimap.draw(false, x, y, false);
}
