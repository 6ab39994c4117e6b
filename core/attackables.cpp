/*
 * Finds the units a unit may attack and marks them. Every test goes through attackable_unit_here,
 * which turns a tile's unit code into a unit and then applies the side, team, type and distance
 * rules. find_attackables and enemy_in_range scan the tiles around the unit with it.
 * draw_attackables is called each frame with a list of tiles and turns one shared sight angle.
 */
#include "core/attackables.h"

#include <allegro.h>

#include "core/logic.h"
#include "core/player.h"
#include "core/ranges.h"
#include "presentation/draw.h"

namespace {

// The unit a code names, or null for -1 and for any code a damaged tile or
// file could hold that names no side or slot.
const _unit* coded_unit(int k) {
  if (k < 0) return nullptr;
  // Codes are side times 100 plus slot: 203 is slot 3 of side 2.
  const int p = k / 100, i = k % 100;
  if (p > 3 || i >= 50) return nullptr;
  return &player[p].units[i];
}

bool valid_side(int p) { return p >= 0 && p < 4; }

}  // namespace

int attackable_unit_here(const _unit* u, int x, int y, bool allies) {
  if (!u || !valid_side(u->color)) return -1;
  const int k = any_unit_here(x, y);
  const _unit* t = coded_unit(k);
  if (!t) return -1;
  // A destroyed unit stays on its tile until its explosion is played; it is
  // no longer something to shoot at.
  if (!t->exists) return -1;
  const int owner = k / 100;
  if (owner == u->color) return -1;
  if (!allies && player[owner].team == player[u->color].team) return -1;
  if (!type_can_attack(u, t)) return -1;
  const int d = tile_distance(u->tilex, u->tiley, x, y);
  // Direct attackers reach only the four touching tiles, and ranged ones their inclusive band; any
  // other attack kind has no target.
  if (u->attackkind == ATTACK_DIRECT) return d == 1 ? k : -1;
  if (u->attackkind == ATTACK_RANGED) return d >= get_rangemin(u->type) && d <= get_rangemax(u->type) ? k : -1;
  return -1;
}

int attackable_unit_here(const _unit* u, int x, int y) { return attackable_unit_here(u, x, y, false); }

std::vector<_loc> find_attackables(const _unit* u) {
  std::vector<_loc> out;
  if (!u) return out;
  const int x = u->tilex, y = u->tiley;
  if (u->attackkind == ATTACK_DIRECT) {
    const _loc around[4] = {{x + 1, y}, {x - 1, y}, {x, y - 1}, {x, y + 1}};
    for (const _loc& l : around)
      if (worldmap.in_bounds(l.x, l.y) && attackable_unit_here(u, l.x, l.y, true) != -1) out.push_back(l);
  } else if (u->attackkind == ATTACK_RANGED) {
    const int lo = get_rangemin(u->type), hi = get_rangemax(u->type);
    // The square is clipped at 0 here and at the far edges by in_bounds.
    for (int i = y - hi < 0 ? 0 : y - hi; i <= y + hi; i++)
      for (int j = x - hi < 0 ? 0 : x - hi; j <= x + hi; j++) {
        if (!worldmap.in_bounds(j, i)) continue;
        const int d = tile_distance(x, y, j, i);
        if (d >= lo && d <= hi && attackable_unit_here(u, j, i, true) != -1) out.push_back(_loc(j, i));
      }
  }
  return out;
}

void draw_attackables(const std::vector<_loc>& locs) {
  static int r = 0;
  // Three steps a frame, wrapping past 256: 255 becomes 258, then 2.
  r += 3;
  if (r > 256) r -= 256;
  const int green = makecol(0, 255, 0);
  for (const _loc& l : locs) {
    const _unit* t = coded_unit(any_unit_here(l.x, l.y));
    if (!t) continue;
    const int sx = (l.x - worldmap.scrollx) * MAP_TILE_SIZE + worldmap.offsetx;
    const int sy = (l.y - worldmap.scrolly) * MAP_TILE_SIZE + worldmap.offsety;
    // This is judged against the team of the side on turn, not the attacker's; with no valid side
    // on turn, every unit gets the sight.
    const bool friendly = valid_side(pturn) && player[t->color].team == player[pturn].team;
    if (friendly) {
      // Brackets two pixels thick and eleven long at each corner of a 32-pixel square.
      for (int row : {sy, sy + 1, sy + 30, sy + 31}) {
        buffer_hline(sx, row, sx + 10, green, 1.0f);
        buffer_hline(sx + 21, row, sx + 31, green, 1.0f);
      }
      for (int col : {sx, sx + 1, sx + 30, sx + 31}) {
        buffer_vline(col, sy, sy + 10, green, 1.0f);
        buffer_vline(col, sy + 21, sy + 31, green, 1.0f);
      }
    } else if (glb.count > 12 && (int)glb.bitmaps.size() > 12 && glb.bitmaps[12]) {
      const ol::Bitmap* b = glb.bitmaps[12];
      buffer_rotate_sprite(b, sx + 16 - b->Width() / 2, sy + 16 - b->Height() / 2, r, 1.0f);
    }
  }
}

int enemy_in_range(const _unit* u) {
  if (!u) return -1;
  const int x = u->tilex, y = u->tiley;
  const int lo = get_rangemin(u->type), hi = get_rangemax(u->type);
  // Bounded by both the map's size and the grid's limit; the first hit, top row first and left to
  // right, is returned.
  for (int i = y - hi < 0 ? 0 : y - hi; i <= y + hi && i < worldmap.height && i < MAP_MAX_H; i++)
    for (int j = x - hi < 0 ? 0 : x - hi; j <= x + hi && j < worldmap.length && j < MAP_MAX_L; j++) {
      if (tile_distance(x, y, j, i) < lo) continue;
      const int k = attackable_unit_here(u, j, i, true);
      if (k != -1) return k;
    }
  return -1;
}
