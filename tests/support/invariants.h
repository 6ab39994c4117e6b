// The rules of play that hold at the end of every tick, whoever plays:
// every unit in play stands on a tile that carries its code and no other
// unit stands there; a carried unit is out of play, on no tile, in one slot
// of one transport; fuel, ammunition and health stay in range; cargo comes
// down only beside its transport, never from the open sea, onto a tile open
// to it; a move taken back leaves its unit as it stood when it was chosen.
// The computer-versus-computer games and the randomised human turns run the
// same watch after every tick.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/rules.h"
#include "core/units.h"
#include "opponent/ai.h"
#include "presentation/particle.h"

namespace invariants {

// Fuel and ammunition never pass this, not even after a merge.
constexpr int MAX_STOCK = MERGE_CAP;

inline std::string describe(const _unit& u) {
  std::ostringstream s;
  s << "unit " << u.code() << " (" << unit_name(u.type) << " of player " << u.color << ") at (" << u.tilex << ", "
    << u.tiley << "), fuel " << u.gas << ", ammo " << u.ammo << ", health " << u.health << ", ready " << u.ready
    << (u.exists == 1 ? "" : ", out of play") << (u.is_moving() || !u.moves.empty() ? ", walking" : "");
  for (int k = 0; k < 2; k++)
    if (u.load[k].loaded)
      s << ", carrying " << unit_name(u.load[k].type) << " in slot " << k
        << (u.load[k].subloaded ? " with " + unit_name(u.load[k].subtype) : "");
  return s.str();
}

inline std::string describe_play() {
  std::ostringstream s;
  s << "play state " << var.state << ", player " << pturn << " to move, selected slot " << var.selected
    << (ai_unit_animating ? ", computer teleport running" : "");
  return s.str();
}

inline bool walking(const _unit& u) { return u.is_moving() || !u.moves.empty(); }

inline bool explosion_waits_at(int x, int y) {
  for (const _unitexplosion& e : boom)
    if (e.active && e.tilex == x && e.tiley == y) return true;
  return false;
}


// The one unit of the side to move that a teleport may hold out of play or
// off its tile: the human's selected unit while it teleports, or the first
// unit of that side met while the computer's teleport runs.
class teleport_exemption {
 public:
  bool applies(int code) {
    if (var.state == PS_UNIT_TELEPORTING) return code == pturn * 100 + var.selected;
    if (!ai_unit_animating || code / 100 != pturn) return false;
    if (held == -1) held = code;
    return held == code;
  }

 private:
  int held = -1;
};

// Whether the unit `mover`, standing on `other`'s tile, is there by right:
// it is the side to move's unit that has just arrived (the human's selected
// unit in the action menu, or a computer unit still acting), and the other
// unit is an own transport that can take it or an own unit of its type it
// can merge with.  Its code covers the tile until the boarding or merging.
inline bool may_share(const _unit& mover, const _unit& other) {
  if (mover.color != pturn || other.color != mover.color || mover.ready != 1) return false;
  const int code = worldmap.tiles[mover.tilex][mover.tiley].unit;
  if (code != mover.code()) return false;
  const bool acting = (var.state == PS_ACTION_MENU && mover.number == var.selected) ||
                      (var.state == PS_AI && player[pturn].controller == CTRL_COMPUTER);
  if (!acting) return false;
  return other.can_load_unit(&mover) || (other.type == mover.type && can_merge(&mover, &other));
}

inline int cargo_count(const _unit& u) { return (u.load[0].loaded == 1) + (u.load[1].loaded == 1); }

inline bool stock_in_range(int gas, int ammo, float health) {
  return gas >= 0 && gas <= MAX_STOCK && ammo >= 0 && ammo <= MAX_STOCK && health > 0.0f && health <= 10.0f;
}

// What the slot holds is what went aboard: same type, fuel, ammunition and
// health, and the unit's own cargo as the inner load.
inline bool slot_holds(const _loadslot& s, const _unit& u) {
  if (s.loaded != 1 || s.type != u.type || s.gas != u.gas || s.ammo != u.ammo || s.health != u.health) return false;
  if (u.load[0].loaded != 1) return s.subloaded != 1;
  return s.subloaded == 1 && s.subtype == u.load[0].type && s.subgas == u.load[0].gas &&
         s.subammo == u.load[0].ammo && s.subhealth == u.load[0].health;
}

// What came down is what the slot held.
inline bool unit_is_slot(const _unit& u, const _loadslot& s) {
  if (u.type != s.type || u.gas != s.gas || u.ammo != s.ammo || u.health != s.health) return false;
  if (s.subloaded != 1) return u.load[0].loaded != 1;
  return u.load[0].loaded == 1 && u.load[0].type == s.subtype && u.load[0].gas == s.subgas &&
         u.load[0].ammo == s.subammo && u.load[0].health == s.subhealth;
}

// Whether a unit of type `transport` (the unit u, or its cargo) may hold one of type `cargo`.
inline bool carries(const _unit& u, int transport, int cargo) {
  switch (transport) {
    case UNIT_APC:
    case UNIT_T_COPTER: return cargo == UNIT_INFANTRY || cargo == UNIT_MECH;
    case UNIT_LANDER: return cargo >= 0 && cargo <= 17 && u.get_properties(cargo).domain == DOMAIN_LAND;
    default: return false;
  }
}

// Checks the state after one tick against the rules and against the state
// after the tick before.  forget() before the first tick of each game.
class watch {
 public:
  void forget() {
    remembered = false;
    chosen_slot = -1;
  }

  // "" when every rule holds; otherwise the first broken one, with the state
  // of play and the units concerned.
  std::string check() {
    std::string e = check_tiles();
    if (e.empty()) e = check_units();
    if (e.empty() && remembered) {
      // A computer turn starts by sorting its side's slots into move order.
      if (state_before == PS_AI && side_before == pturn && pturn >= 0 && pturn <= 3) follow_renumbering(pturn);
      e = check_changes();
    }
    if (e.empty()) e = check_taken_back();
    // Copies, not fresh units: a fresh unit draws from the game's random
    // numbers, and the watch must not change the game it watches.
    before.clear();
    for (int p = 0; p < 4; p++) before.insert(before.end(), player[p].units, player[p].units + 50);
    state_before = var.state;
    side_before = pturn;
    remembered = true;
    return e.empty() ? e : e + " [" + describe_play() + "]";
  }

 private:
  bool remembered = false;
  int state_before = -1, side_before = -1;
  std::vector<_unit> before;  // player p's slot i at p * 50 + i
  // The human's unit as it stood when it was chosen, until its turn of
  // action ends; slot -1 when none is chosen.
  int chosen_side = -1, chosen_slot = -1;
  _unit chosen;

  const _unit& earlier(int p, int i) const { return before[p * 50 + i]; }

  // Re-files the remembered units of side p under the slots they hold now.
  // Nobody walks while the side is sorted, so a unit is found again by its
  // type and tile; a unit whose slot still holds its type keeps it.
  void follow_renumbering(int p) {
    const _unit* now = player[p].units;
    const std::vector<_unit> was(before.begin() + p * 50, before.begin() + p * 50 + 50);
    int from[50];
    bool used[50] = {};
    for (int j = 0; j < 50; j++) {
      from[j] = -1;
      if (now[j].exists == 1 && was[j].exists == 1 && was[j].type == now[j].type &&
          ((was[j].tilex == now[j].tilex && was[j].tiley == now[j].tiley) || walking(was[j]) || walking(now[j])))
        from[j] = j, used[j] = true;
    }
    for (int j = 0; j < 50; j++) {
      if (from[j] != -1 || now[j].exists != 1) continue;
      for (int i = 0; i < 50 && from[j] == -1; i++)
        if (!used[i] && was[i].exists == 1 && was[i].type == now[j].type && was[i].tilex == now[j].tilex &&
            was[i].tiley == now[j].tiley)
          from[j] = i, used[i] = true;
    }
    bool moved = false;
    for (int j = 0; j < 50; j++) moved |= from[j] != -1 && from[j] != j;
    if (!moved) return;
    std::vector<_unit> refiled(was);
    bool filled[50] = {};
    for (int j = 0; j < 50; j++)
      if (from[j] != -1) refiled[j] = was[from[j]], filled[j] = true;
    // Units not found again left play in this tick: each goes to a slot out
    // of play now, where the checks of leaving play look for it.
    for (int i = 0; i < 50; i++) {
      if (used[i] || was[i].exists != 1) continue;
      for (int j = 0; j < 50; j++)
        if (!filled[j] && now[j].exists != 1) {
          refiled[j] = was[i];
          filled[j] = true;
          break;
        }
    }
    for (int j = 0; j < 50; j++) {
      if (!filled[j]) refiled[j].exists = 0;
      refiled[j].number = (short)j;
      before[p * 50 + j] = refiled[j];
    }
  }

  // A unit back in the side's hands after its action is ready only when
  // its move was taken back; then it stands where it stood when chosen, with
  // the fuel and capture progress it had.
  std::string check_taken_back() {
    if (var.state == PS_UNIT_SELECTED) {
      if (state_before != PS_UNIT_SELECTED && pturn >= 0 && pturn <= 3 && var.selected >= 0 && var.selected < 50) {
        chosen_side = pturn;
        chosen_slot = var.selected;
        chosen = player[pturn].units[var.selected];
      }
      return "";
    }
    if (chosen_slot == -1) return "";
    if (pturn != chosen_side) {
      chosen_slot = -1;
      return "";
    }
    if (var.state != PS_NOTHING_HAPPENING) return "";
    const _unit& u = player[chosen_side].units[chosen_slot];
    chosen_slot = -1;
    if (u.exists != 1 || u.ready != 1) return "";
    if (u.tilex != chosen.tilex || u.tiley != chosen.tiley || u.gas != chosen.gas || u.capturing != chosen.capturing)
      return "a move taken back left " + describe(u) + ", capturing " + std::to_string(u.capturing) +
             "; when chosen it was " + describe(chosen) + ", capturing " + std::to_string(chosen.capturing);
    return "";
  }

  static std::string tile_text(int x, int y) {
    return "tile (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  }

  // Every code on a tile names a unit standing there, bar the explosion of
  // a unit just destroyed and a teleport under way.
  static std::string check_tiles() {
    teleport_exemption teleport;
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++) {
        const int c = worldmap.tiles[x][y].unit;
        if (c == -1) continue;
        const _unit* u = unit_of_code(c);
        if (!u) return tile_text(x, y) + " carries the code " + std::to_string(c) + " of no unit slot";
        if (!worldmap.in_bounds(x, y)) return tile_text(x, y) + " outside the map carries " + describe(*u);
        if (u->exists == 1) {
          if (u->tilex != x || u->tiley != y) return tile_text(x, y) + " carries " + describe(*u);
          continue;
        }
        if (explosion_waits_at(x, y) || teleport.applies(c)) continue;
        return tile_text(x, y) + " carries " + describe(*u);
      }
    return "";
  }

  static std::string check_units() {
    teleport_exemption teleport;
    static const _unit* standing[MAP_MAX_L][MAP_MAX_H];
    for (auto& column : standing)
      for (const _unit*& t : column) t = nullptr;
    for (int p = 0; p < 4; p++)
      for (int i = 0; i < 50; i++) {
        const _unit& u = player[p].units[i];
        if (u.exists != 1) continue;
        if (u.number != i || u.color != p)
          return "slot " + std::to_string(i) + " of player " + std::to_string(p) + " holds " + describe(u);
        if (!stock_in_range(u.gas, u.ammo, u.health)) return "out of range: " + describe(u);
        for (int k = 0; k < 2; k++) {
          const _loadslot& s = u.load[k];
          if (s.loaded == 0) continue;
          const bool fits = s.loaded == 1 && (k == 0 || u.type == UNIT_LANDER) && carries(u, u.type, s.type) &&
                            stock_in_range(s.gas, s.ammo, s.health) &&
                            (s.subloaded == 0 ||
                             (s.subloaded == 1 && carries(u, s.type, s.subtype) &&
                              stock_in_range(s.subgas, s.subammo, s.subhealth)));
          if (!fits) return "cargo slot " + std::to_string(k) + " does not fit: " + describe(u);
        }
        if (!worldmap.in_bounds(u.tilex, u.tiley)) return "off the map: " + describe(u);
        // A walking unit is checked where it arrives.
        if (walking(u)) continue;
        // The first unit met on each tile; a second one must be there by right.
        const _unit*& first = standing[u.tilex][u.tiley];
        if (!first) {
          first = &u;
        } else if (!may_share(*first, u) && !may_share(u, *first)) {
          return "two units on one tile: " + describe(*first) + "; " + describe(u);
        }
      }
    for (int p = 0; p < 4; p++)
      for (const _unit& u : player[p].units) {
        if (u.exists != 1 || walking(u)) continue;
        const int c = worldmap.tiles[u.tilex][u.tiley].unit;
        if (c == u.code() || teleport.applies(u.code())) continue;
        const _unit* over = unit_of_code(c);
        const bool passed_over = over && over->exists == 1 && walking(*over) && over->under == u.code();
        const bool covered =
            over && over->exists == 1 && over->tilex == u.tilex && over->tiley == u.tiley && may_share(*over, u);
        if (!passed_over && !covered)
          return "its tile carries " + std::to_string(c) + ", not its own code: " + describe(u);
      }
    return "";
  }

  // A unit leaves play destroyed, aboard a transport or merged into a unit
  // of its type; cargo comes down beside its transport as the unit it was;
  // nothing else enters play but a bought unit on its building.
  std::string check_changes() {
    bool explained_slot[4][50][2] = {};
    bool explained_unit[4][50] = {};
    teleport_exemption teleport;
    for (int p = 0; p < 4; p++)
      for (int i = 0; i < 50; i++) {
        const _unit& was = earlier(p, i);
        const _unit& now = player[p].units[i];
        if (was.exists != 1 || now.exists == 1) continue;
        if (now.health <= 0.0f || teleport.applies(now.code())) continue;
        bool gone = false;
        for (int j = 0; j < 50 && !gone; j++) {
          const _unit& t = player[p].units[j];
          const _unit& t_was = earlier(p, j);
          if (j == i || t.exists != 1 || t.tilex != was.tilex || t.tiley != was.tiley) continue;
          for (int k = 0; k < 2 && !gone; k++)
            if (!explained_slot[p][j][k] && (t_was.exists != 1 || t_was.load[k].loaded != 1) && slot_holds(t.load[k], was)) {
              if (!t_was.can_load_unit(&was)) return "a transport that could not take it took " + describe(was);
              explained_slot[p][j][k] = gone = true;
            }
          if (gone || t_was.exists != 1 || t_was.type != was.type) continue;
          if (!can_merge(&t_was, &was)) return "merged where no merge may be: " + describe(was) + " into " + describe(t);
          if (cargo_count(t) != cargo_count(t_was) + cargo_count(was))
            return "cargo lost in the merge of " + describe(was) + " into " + describe(t);
          for (int k = 0; k < 2; k++)
            if (t_was.load[k].loaded != 1 && t.load[k].loaded == 1) explained_slot[p][j][k] = true;
          gone = true;
        }
        if (!gone) return "left play neither destroyed, carried nor merged: " + describe(was);
      }
    for (int p = 0; p < 4; p++)
      for (int i = 0; i < 50; i++) {
        const _unit& was = earlier(p, i);
        const _unit& t = player[p].units[i];
        if (was.exists != 1 || t.exists != 1) continue;
        for (int k = 0; k < 2; k++) {
          const _loadslot& s = was.load[k];
          if (s.loaded == 1 && t.load[k].loaded != 1) {
            bool landed = false;
            for (int j = 0; j < 50 && !landed; j++) {
              const _unit& n = player[p].units[j];
              if (explained_unit[p][j] || earlier(p, j).exists == 1 || n.exists != 1 || !unit_is_slot(n, s)) continue;
              if (tile_distance(n.tilex, n.tiley, t.tilex, t.tiley) != 1)
                return "cargo set down " + std::to_string(tile_distance(n.tilex, n.tiley, t.tilex, t.tiley)) +
                       " tiles from its transport: " + describe(n) + " from " + describe(t);
              if (!may_unload_from(t.tilex, t.tiley))
                return "cargo set down from the open sea: " + describe(n) + " from " + describe(t);
              if (!tile_open_to_cargo(n.tilex, n.tiley, n.type))
                return "cargo set down on a tile closed to it: " + describe(n) + " from " + describe(t);
              explained_unit[p][j] = landed = true;
            }
            if (!landed) return "cargo in slot " + std::to_string(k) + " vanished from " + describe(t);
          } else if (s.loaded != 1 && t.load[k].loaded == 1 && !explained_slot[p][i][k]) {
            return "cargo in slot " + std::to_string(k) + " came from nowhere: " + describe(t);
          }
        }
      }
    for (int p = 0; p < 4; p++)
      for (int i = 0; i < 50; i++) {
        const _unit& n = player[p].units[i];
        if (earlier(p, i).exists == 1 || n.exists != 1 || explained_unit[p][i] || teleport.applies(n.code())) continue;
        const _tile& t = worldmap.tiles[n.tilex][n.tiley];
        if (!t.is_unit_producing() || !t.owned_by(p) || n.ready != 0)
          return "came into play off its side's production buildings: " + describe(n);
      }
    return "";
  }
};

}  // namespace invariants
