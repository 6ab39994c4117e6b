/*
 * Carries out the rules outside battle on the shared worldmap and player tables: capture and
 * building transfer, merging, resupply, building counts, turn-start repair and fuel burn, officer
 * powers and movement sounds. A tile names its unit by a code of side * 100 + slot, which
 * unit_of_code and the / 100 checks decode. capture_building and transform_buildings rebuild the
 * minimap after ownership changes, and a captured headquarters also sets var.state and
 * var.defeated. Grid loops are clipped to MAP_MAX_L by MAP_MAX_H, and side numbers outside 0-3 are
 * rejected.
 */
#include "core/rules.h"

#include <cstdlib>
#include <string>

#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

// Null for a unit off the grid, so callers must check before using the tile.
_tile* tile_under(const _unit* u) {
  if (!in_grid(u->tilex, u->tiley)) return nullptr;
  return &worldmap.tiles[u->tilex][u->tiley];
}

int map_columns() { return worldmap.length < MAP_MAX_L ? worldmap.length : MAP_MAX_L; }
int map_rows() { return worldmap.height < MAP_MAX_H ? worldmap.height : MAP_MAX_H; }

bool valid_side(int p) { return p >= 0 && p < 4; }

}  // namespace

// capturing is -1 between captures. Example: a unit of rounded health 4 sets 16 on the first step,
// then 12, 8, 4 and 0, five actions in all; at health 10 it takes two.
int capture_building(_unit* u) {
  if (!u) return -1;
  if (u->capturing == -1) {
    // The first step only starts the count, so a capture always spans two actions.
    u->capturing = (short)(CAPTURE_POINTS - rounded_health(u->health));
    return u->capturing;
  }
  u->capturing = (short)(u->capturing - rounded_health(u->health));
  if (u->capturing > 0) return u->capturing;

  // Reset before the tile check, so even a capture off the map leaves the unit ready to start a
  // new one.
  u->capturing = -1;
  _tile* t = tile_under(u);
  if (!t) {
    log_bad_map_value("A unit captured at (" + std::to_string(u->tilex) + ", " + std::to_string(u->tiley) +
                      "), outside the map");
    return 0;
  }
  // Taking a headquarters hands every building of its owner to the captor, including that
  // headquarters, which transform_buildings turns into a city; the loser's play flag is cleared
  // only for a real side.
  if (t->is_HQ()) {
    const int loser = t->owner();
    transform_buildings(loser, u->color);
    var.state = PS_DEFEATED;
    var.defeated = loser;
    if (valid_side(loser)) player[loser].playing = 0;
  } else {
    t->change_owner(u->color);
  }
  minimap.create();
  return 0;
}

// A to of -1 clears no capture count, since no unit code divides to -1.
void transform_buildings(int from, int to) {
  for (int x = 0; x < map_columns(); x++)
    for (int y = 0; y < map_rows(); y++) {
      _tile& t = worldmap.tiles[x][y];
      if (!t.is_building() || !t.owned_by(from)) continue;
      // A side that gains the building by other means no longer needs to take it.
      if (_unit* on = unit_of_code(t.unit_here()))
        if (to != -1 && t.unit_here() / 100 == to) on->capturing = -1;
      if (t.is_HQ()) t.change_to_city();
      t.change_owner(to);
    }
  minimap.create();
}

// Two full-health units never merge. loaded counts the cargo in both units' two slots: one
// passenger requires u to be an APC, Lander or T Copter, two require a Lander, and more always
// fail.
bool can_merge(const _unit* u, const _unit* other) {
  if (!u || !other) return false;
  if (u->health >= 10 && other->health >= 10) return false;
  int loaded = 0;
  for (int s = 0; s < 2; s++) loaded += (u->load[s].loaded == 1) + (other->load[s].loaded == 1);
  if (loaded == 0) return true;
  if (loaded == 1) return u->type == UNIT_APC || u->type == UNIT_LANDER || u->type == UNIT_T_COPTER;
  if (loaded == 2) return u->type == UNIT_LANDER;
  return false;
}

// Adds o's gas, ammo and health into u, capped at MERGE_CAP, MERGE_CAP and 10 (6 health plus 7
// gives 10). o's capture count replaces u's, o's cargo fills u's free slots in order, then the
// tile names u and o stops existing.
void merge_units(_unit* u, int x, int y) {
  if (!u || !valid_side(u->color)) return;
  const int slot = unit_here_thorough(u->color, x, y, u->number);
  if (slot == -1) {
    dordebug("merge_units: no second unit of player " + std::to_string(u->color) + " on (" + std::to_string(x) +
             ", " + std::to_string(y) + ")");
    return;
  }
  _unit& o = player[u->color].units[slot];
  // Only two units of one type join, and only when neither loses by it;
  // anything else would delete the other unit or its cargo.
  if (o.type != u->type || !can_merge(u, &o)) {
    dordebug("merge_units: the " + unit_name(u->type) + " of player " + std::to_string(u->color) + " on (" +
             std::to_string(x) + ", " + std::to_string(y) + ") cannot merge with the " + unit_name(o.type) +
             " there");
    return;
  }
  u->gas = (short)(u->gas + o.gas > MERGE_CAP ? MERGE_CAP : u->gas + o.gas);
  u->ammo = (short)(u->ammo + o.ammo > MERGE_CAP ? MERGE_CAP : u->ammo + o.ammo);
  u->health = u->health + o.health > 10 ? 10.0f : u->health + o.health;
  u->capturing = o.capturing;
  for (int s = 0; s < 2; s++) {
    if (o.load[s].loaded != 1) continue;
    if (u->load[0].loaded != 1) {
      u->load[0] = o.load[s];
    } else if (u->load[1].loaded != 1) {
      u->load[1] = o.load[s];
    }
  }
  if (in_grid(x, y)) worldmap.tiles[x][y].set_unit(u->color, u->number);
  o.exists = 0;
}

// Returns the first matching slot in order 0-49; an exclude of -1 skips no slot.
int unit_here_thorough(int p, int x, int y, int exclude) {
  if (!valid_side(p)) return -1;
  for (int i = 0; i < 50; i++) {
    if (i == exclude) continue;
    const _unit& v = player[p].units[i];
    if (v.exists == 1 && v.tilex == x && v.tiley == y) return i;
  }
  return -1;
}

// Negative codes mean no unit; code / 100 is the side, so code 203 is side 2, slot 3, and only
// units of u's side are supplied.
void supply_units(_unit* u) {
  if (!u) return;
  const int dx[4] = {-1, 1, 0, 0};
  const int dy[4] = {0, 0, -1, 1};
  for (int k = 0; k < 4; k++) {
    const int x = u->tilex + dx[k], y = u->tiley + dy[k];
    if (!worldmap.in_bounds(x, y)) continue;
    const int code = worldmap.tiles[x][y].unit_here();
    if (code < 0 || code / 100 != u->color) continue;
    if (_unit* v = unit_of_code(code)) v->supply();
  }
}

int buildings_owned(int p) {
  int n = 0;
  for (int y = 0; y < map_rows(); y++)
    for (int x = 0; x < map_columns(); x++)
      if (worldmap.tiles[x][y].owned_by(p)) n++;
  return n;
}

// Serves a unit only on its own side's building that matches its domain: land on city, base or
// headquarters, air on airport, sea on port. Cost is the health gained over 20 times the price: a
// unit priced 1000 at health 7 gains 2 and pays 100.
void repair_units(int p) {
  if (!valid_side(p)) return;
  _player& side = player[p];
  for (_unit& u : side.units) {
    if (u.exists != 1) continue;
    const _tile* t = tile_under(&u);
    if (!t || !t->is_building() || !t->owned_by(p)) continue;
    const int kind = t->building_type();
    bool served = false;
    if (u.domain == DOMAIN_LAND) served = kind == BLD_CITY || kind == BLD_BASE || kind == BLD_HQ;
    if (u.domain == DOMAIN_AIR) served = kind == BLD_AIRPORT;
    if (u.domain == DOMAIN_SEA) served = kind == BLD_PORT;
    if (!served) continue;
    u.supply();
    if (u.health < 10) {
      const float old = u.health;
      u.health = u.health + REPAIR_HEALTH > 10 ? 10.0f : u.health + REPAIR_HEALTH;
      const int cost = (int)((u.health - old) / 20 * u.price);
      // The repair is done even when the side cannot pay all of it.
      side.cash -= cost;
      if (side.cash < 0) side.cash = 0;
    }
  }
}

// Only air and sea units burn fuel, and a dived one burns GAS_BURN_SUBMERGED. A unit left with
// less than 1 is destroyed: with 2 gas it is lost, with 3 it keeps 1.
void decrease_gas(int p) {
  if (!valid_side(p)) return;
  for (_unit& u : player[p].units) {
    if (u.exists != 1 || (u.domain != DOMAIN_AIR && u.domain != DOMAIN_SEA)) continue;
    const int left = u.gas - (u.submerged ? GAS_BURN_SUBMERGED : GAS_BURN);
    if (left < 1) {
      u.gas = 0;
      u.kill();
    } else {
      u.gas = (short)left;
    }
  }
}

// Heal adds powers[POWER_HEAL] to each own unit up to 10; damage lowers every enemy unit, leaving
// POWER_DAMAGE_FLOOR where health would reach 0 or less; destroy kills each enemy unit with a
// destroy * 10 percent chance, so level 3 kills when rand() % 100 is below 30.
void do_power() {
  if (!valid_side(pturn)) return;
  const _character* o = currentcharacter[pturn];
  if (!o) {
    dordebug("do_power: player " + std::to_string(pturn) + " has no officer");
    return;
  }
  const int heal = o->powers[POWER_HEAL];
  const int damage = o->powers[POWER_DAMAGE];
  const int destroy = o->powers[POWER_DESTROY];
  if (heal > 0)
    for (_unit& u : player[pturn].units)
      if (u.exists == 1) u.health = u.health + heal > 10 ? 10.0f : u.health + heal;
  // An enemy must still be playing and on a team other than pturn's, so sides on the same team are
  // spared.
  const auto enemy = [](int q) {
    return q != pturn && player[q].playing && player[q].team != player[pturn].team;
  };
  if (damage >= 1)
    for (int q = 0; q < 4; q++) {
      if (!enemy(q)) continue;
      for (_unit& u : player[q].units) {
        if (u.exists != 1) continue;
        u.health -= damage;
        if (u.health <= 0) u.health = POWER_DAMAGE_FLOOR;
      }
    }
  if (destroy >= 1)
    for (int q = 0; q < 4; q++) {
      if (!enemy(q)) continue;
      for (_unit& u : player[q].units)
        if (u.exists == 1 && std::rand() % 100 < destroy * 10) u.kill();
    }
}

// Types missing from the switch play no sound.
void play_moving_sound(int type) {
  switch (type) {
    case UNIT_ANTI_AIR:
    case UNIT_ARTILLERY:
    case UNIT_MD_TANK:
    case UNIT_ROCKETS:
    case UNIT_TANK: play_sound(SFX_TANK); break;
    case UNIT_APC:
    case UNIT_MISSILES:
    case UNIT_RECON: play_sound(SFX_ENGINE); break;
    case UNIT_B_COPTER:
    case UNIT_T_COPTER: play_sound(SFX_CHOPPER); break;
    case UNIT_B_SHIP:
    case UNIT_CRUISER:
    case UNIT_LANDER:
    case UNIT_SUB: play_sound(SFX_SEABOAT); break;
    case UNIT_BOMBER:
    case UNIT_FIGHTER: play_sound(SFX_JET); break;
    case UNIT_INFANTRY:
    case UNIT_MECH: play_sound(SFX_MARCH); break;
  }
}
