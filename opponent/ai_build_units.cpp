/*
 * Chooses and buys a computer side's new units. make_new_units counts p's units by type and ranks
 * the 18 types by get_ratio, using the profile's weights and limits. It then walks that ranking
 * and buys the first affordable type that has a free building, repeating while check_can_build
 * still finds a purchase. open_build_loc supplies the building for each purchase, with
 * building_produces deciding which kinds fit a type. enemy_threat decides whether the side may
 * hold its cash back for a dearer unit instead of buying something cheaper.
 */
#include "opponent/ai_build_units.h"

#include <cstdlib>
#include <vector>

#include "core/player.h"
#include "core/units.h"
#include "opponent/ai.h"
#include "opponent/ai_types.h"

struct _buildorder {
  int type;
  float ratio;
};

bool building_produces(int kind, int type) {
  switch (kind) {
    case BLD_BASE:
      return type == UNIT_ANTI_AIR || type == UNIT_APC || type == UNIT_ARTILLERY || type == UNIT_INFANTRY ||
             type == UNIT_MD_TANK || type == UNIT_MECH || type == UNIT_MISSILES || type == UNIT_RECON ||
             type == UNIT_ROCKETS || type == UNIT_TANK;
    case BLD_AIRPORT:
      return type == UNIT_B_COPTER || type == UNIT_BOMBER || type == UNIT_FIGHTER || type == UNIT_T_COPTER;
    case BLD_PORT:
      return type == UNIT_B_SHIP || type == UNIT_CRUISER || type == UNIT_LANDER || type == UNIT_SUB;
    default:
      return false;
  }
}

// Example: weight 4 with 1 unit owned gives 2 / 4 = 0.5, and with 3 owned gives 1.0, so each unit
// bought pushes its type down the ranking; a weight of 0 or a reached limit gives 100, ranked
// last.
float get_ratio(int type, int weight, int limit, int count) {
  (void)type;
  if (weight > 0 && count < limit) return (float)(count + 1) / (float)weight;
  return 100.0f;
}

_loc open_build_loc(int p, int type) {
  std::vector<_loc> free;
  for (int y = 0; y < worldmap.height && y < MAP_MAX_H; y++)
    for (int x = 0; x < worldmap.length && x < MAP_MAX_L; x++) {
      const _tile& t = worldmap.tiles[x][y];
      if (any_unit_here(x, y) != -1) continue;
      if (!t.is_unit_producing() || !t.owned_by(p)) continue;
      if (building_produces(t.building_type(), type)) free.push_back(_loc(x, y));
    }
  if (free.empty()) return _loc();
  return free[rand() % free.size()];
}

// Refuses p outside 0..3 and a side that already has 50 or more units in play.
bool check_can_build(int p, int* price, int* count) {
  if (p < 0 || p > 3) return false;
  if (player[p].units_in_play() >= 50) return false;
  for (int t = 0; t < 18; t++)
    if (count[t] < theai.limit[t] && price[t] <= player[p].cash && open_build_loc(p, t).x != -1) return true;
  return false;
}

// Looks at each on-map tile within tile_distance r of (x, y); a unit code holds its player as code
// / 100, so a code past player 3 is skipped.
bool enemy_within_radius(int p, int x, int y, int r) {
  for (int ty = y - r; ty <= y + r; ty++)
    for (int tx = x - r; tx <= x + r; tx++) {
      if (!worldmap.in_bounds(tx, ty) || tile_distance(x, y, tx, ty) > r) continue;
      const int code = any_unit_here(tx, ty);
      if (code < 0 || code / 100 > 3) continue;
      if (player[code / 100].team != player[p].team) return true;
    }
  return false;
}

// True when an enemy stands within 10 tiles of any tile in base or of capital.
bool enemy_threat(int p) {
  for (const _loc& b : base)
    if (enemy_within_radius(p, b.x, b.y, 10)) return true;
  return enemy_within_radius(p, capital.x, capital.y, 10);
}

// Cash is taken only when create_unit answers a non-negative result.
static bool buy(int p, int type, _loc at, int* price) {
  if (player[p].create_unit(type, at.x, at.y, p) < 0) return false;
  player[p].cash -= price[type];
  return true;
}

void make_new_units(int p) {
  // price is copied from unit_price on the first call only and kept across later calls.
  static bool first = true;
  static int price[18];
  if (p < 0 || p > 3) return;
  if (first) {
    for (int t = 0; t < 18; t++) price[t] = unit_price[t];
    first = false;
  }
  int count[18] = {0};
  for (const _unit& u : player[p].units)
    if (u.exists == 1 && u.type >= 0 && u.type < 18) count[u.type]++;

  while (check_can_build(p, price, count)) {
    _buildorder order[18];
    for (int t = 0; t < 18; t++) order[t] = {t, get_ratio(t, theai.weight[t], theai.limit[t], count[t])};
    // Selection sort by ascending ratio, so order[0] is the most wanted type this round.
    for (int i = 0; i < 17; i++) {
      int best = i;
      for (int j = i + 1; j < 18; j++)
        if (order[j].ratio < order[best].ratio) best = j;
      const _buildorder keep = order[i];
      order[i] = order[best];
      order[best] = keep;
    }

    // The walk ends when one unit is bought or saving starts; an unaffordable type stops it to
    // keep the cash only if that type is below its limit, has a free building and no enemy
    // threatens, otherwise the walk moves on to the next type.
    bool saving = false;
    int bought = -1;
    for (int i = 0; i < 18 && bought == -1 && !saving; i++) {
      const int t = order[i].type;
      const int cash = player[p].cash;
      if (price[t] > cash) {
        if (count[t] < theai.limit[t] && open_build_loc(p, t).x != -1 && !enemy_threat(p)) {
          saving = true;
          // Saving up never leaves the side without soldiers to capture with.
          if (count[UNIT_MECH] + count[UNIT_INFANTRY] <= 3) {
            const _loc f = open_build_loc(p, UNIT_INFANTRY);
            if (f.x != -1) {
              if (cash >= price[UNIT_MECH]) bought = UNIT_MECH;
              else if (cash >= price[UNIT_INFANTRY]) bought = UNIT_INFANTRY;
              if (bought != -1) {
                if (!buy(p, bought, f, price)) return;
                saving = false;
              }
            }
          }
        }
      } else if (count[t] < theai.limit[t]) {
        const _loc b = open_build_loc(p, t);
        if (b.x != -1) {
          // A unit that cannot be placed leaves its building free, and the
          // loop would offer the same purchase for ever.
          if (!buy(p, t, b, price)) return;
          bought = t;
        }
      }
    }
    // Saving or finding nothing ends this turn's buying; otherwise the new unit is counted so the
    // next round's ratios see it.
    if (saving || bought == -1) return;
    count[bought]++;
  }
}
