#include "opponent/ai_helpers.h"

#include "core/moveselect.h"
#include "core/player.h"
#include "core/units.h"

namespace {

// The unit in play named by a unit code, nullptr for anything else.
const _unit* unit_of(int code) {
  if (code < 0) return nullptr;
  const int p = code / 100;
  const int i = code % 100;
  if (p > 3 || i > 49) return nullptr;
  const _unit* u = &player[p].units[i];
  return u->exists == 1 ? u : nullptr;
}

}  // namespace

bool needy(int code) {
  const _unit* u = unit_of(code);
  if (!u) return false;
  return u->gas < 25 || (u->ammo <= 3 && u->attackkind != ATTACK_NONE);
}

_loc unloadable_point(int x, int y, int foot, _loc exclude) {
  const int mt = foot ? MT_BOOTS : MT_TREADS;
  const int nx[4] = {x - 1, x + 1, x, x};
  const int ny[4] = {y, y, y - 1, y + 1};
  for (int k = 0; k < 4; k++) {
    if (nx[k] == exclude.x && ny[k] == exclude.y) continue;
    if (!worldmap.in_bounds(nx[k], ny[k])) continue;
    if (any_unit_here(nx[k], ny[k]) != -1) continue;
    if (moves_needed(mt, nx[k], ny[k]) > 98) continue;
    // Cargo comes down only where a human's may: never on a teleporter.
    if (!tile_open_to_cargo(nx[k], ny[k], foot ? UNIT_INFANTRY : UNIT_TANK)) continue;
    return _loc(nx[k], ny[k]);
  }
  return _loc();
}

_loc unloadable_point(int x, int y, int foot) { return unloadable_point(x, y, foot, _loc()); }

bool can_unload_from_here(int x, int y, int foot) { return unloadable_point(x, y, foot).x != -1; }
