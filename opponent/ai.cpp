#include "opponent/ai.h"

#include <allegro.h>

#include <string>

#include "core/battle.h"
#include "core/draw_stats.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "core/rules.h"
#include "core/scrolling.h"
#include "core/units.h"
#include "opponent/ai_action_attack.h"
#include "opponent/ai_action_other.h"
#include "opponent/ai_action_transport.h"
#include "opponent/ai_build_units.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

_action action[3];
std::vector<_unit*> lander;
std::vector<_unit*> need_transport;
std::vector<_loc> base;
_loc capital(0, 0);
std::vector<_aitarget> targets;
int in_battle = 0;
int atk = -1, def = -1;
_action ai_unit_animation;

namespace {

// Everything the driver keeps between ticks, in one place so that a turn
// start re-arms it with one look.
struct driver_state {
  bool first = true;
  int side = -1;  // whose turn the state below belongs to
  int i = 0;
  _action a[3];
  int draw_stats = 0;
  int initial_delay = 0;
  int delay = 0;
  int aistatus = 0;
  int anum = 0;
};
driver_state& driver() {
  static driver_state s;
  return s;
}

struct teleport_state {
  bool first = true;
  int time = 0;
};
teleport_state& teleporter() {
  static teleport_state s;
  return s;
}

int outline_colour(int owner) {
  switch (owner) {
    case 0: return makecol(255, 128, 0);
    case 1: return makecol(0, 0, 255);
    case 2: return makecol(0, 255, 0);
    case 3: return makecol(255, 255, 0);
    default: return makecol(0, 0, 0);
  }
}

// The pixel offsets of a gliding view are left out: the outline is only
// drawn once the view has arrived.
void queue_outline(const _unit& u) {
  const int sx = (u.tilex - worldmap.scrollx) * 32;
  const int sy = (u.tiley - worldmap.scrolly) * 32;
  buffer_rect(sx + 1, sy + 1, sx + 31, sy + 31, outline_colour(u.color), 1.0f);
}

void turn_start(int p, driver_state& s, bool& fired) {
  lander.clear();
  need_transport.clear();
  base.clear();
  _player& side = player[p];
  side.sort_units();
  for (_unit& u : side.units)
    if (u.exists == 1 && u.type == UNIT_LANDER) lander.push_back(&u);
  for (int y = 0; y < worldmap.height && y < MAP_MAX_H; y++)
    for (int x = 0; x < worldmap.length && x < MAP_MAX_L; x++) {
      const _tile& t = worldmap.tiles[x][y];
      if (!t.owned_by(p)) continue;
      if (t.is_unit_producing()) base.push_back(_loc(x, y));
      if (t.is_HQ()) capital = _loc(x, y);
    }
  s.i = 0;
  s.first = false;
  s.side = p;
  in_battle = 0;
  atk = def = -1;
  s.draw_stats = 0;
  s.initial_delay = 0;
  s.delay = 0;
  // Equal, not at least: a meter can only pass its cost through a save.
  const _character* officer = currentcharacter[p];
  if (officer && side.power == officer->powneeded) {
    side.powered = 1;
    side.power = 0;
    do_power();
    fired = true;
  }
  s.aistatus = 0;
  counter = 0;
}

void next_slot(driver_state& s) {
  s.i += 1;
  s.aistatus = 0;
  s.delay = 0;
}

void unit_done(_unit& u, driver_state& s) {
  u.ready = 0;
  s.aistatus = 0;
  s.delay = 0;
}

// One tick of the stages of the unit in slot s.i; true when the tick must
// return AIRET_BUSY at once.
bool unit_stage(int p, _unit& u, driver_state& s) {
  switch (s.aistatus) {
    case 0:
      if (s.delay <= 14)
        s.delay++;
      else
        s.aistatus = 1;
      return false;
    case 1:
      if (scroll_to_location(u.tilex, u.tiley) == 1) {
        s.aistatus = 2;
        return true;
      }
      return false;
    case 2:
      worldmap.create_pathmap(p, u.movetype, u.tilex, u.tiley);
      show_movable_tiles(&u);
      counter = 0;
      s.aistatus = 3;
      return false;
    case 3: {
      show_movable_tiles(&u);
      queue_outline(u);
      targets.clear();
      const std::vector<_action> plan = ponder_action(&u);
      for (int k = 0; k < 3; k++) s.a[k] = plan[k];
      s.delay = 0;
      s.aistatus = 4;
      counter = 0;
      return false;
    }
    case 4:
      if (s.delay <= 24) {
        show_movable_tiles(&u);
        u.draw(false);
        queue_outline(u);
        s.delay++;
      }
      if (s.delay >= 25) {
        s.aistatus = 5;
        s.anum = 0;
        // The panel goes to the side away from the unit.
        s.draw_stats = (u.tilex - worldmap.scrollx > 3) ? 1 : 2;
      }
      return false;
    case 5:
      if (u.is_moving() || ai_unit_animating) {
        if (ai_unit_animating) {
          if (ai_unit_animation.type == ACTION_TELEPORT)
            ai_teleport(&u, _loc(ai_unit_animation.x, ai_unit_animation.y));
        } else {
          u.do_movement();
          u.draw();
        }
        return false;
      }
      if (s.anum <= 2) {
        act(&u, s.a[s.anum]);
        s.anum += 1;
        // Boarded a transport: the rest of the plan belongs to a unit no longer in play.
        if (u.exists != 1) unit_done(u, s);
      } else {
        unit_done(u, s);
      }
      return false;
    default:
      // A stage no path leads to: start the unit again rather than stall the turn.
      s.aistatus = 0;
      s.delay = 0;
      return false;
  }
}

}  // namespace

int do_ai(int p) { return do_ai(p, false); }

void register_computer_turn() { set_computer_turn(static_cast<computer_turn_function>(do_ai)); }

int do_ai(int p, bool reset) {
  driver_state& s = driver();
  if (reset) {
    s.first = true;
    // The game is being left: a teleport under way would otherwise carry on
    // in the next game with a unit of this one.
    ai_unit_animating = false;
    teleporter() = teleport_state{};
    return AIRET_TURNOVER;
  }
  if (p < 0 || p > 3) {
    dordebug("do_ai: no side " + std::to_string(p) + " to play; its turn ends");
    s.first = true;
    return AIRET_TURNOVER;
  }
  // A side put out in the middle of its own turn (its last unit lost, or no
  // factory left) hands the turn on without ending it here: the next
  // computer side must start its own turn, not finish the other's.
  if (!s.first && s.side != p) s.first = true;
  bool fired = false;
  if (s.first) turn_start(p, s, fired);
  const int idle = fired ? AIRET_POWER : AIRET_CONTINUE;

  if (s.initial_delay <= 14) {
    s.initial_delay++;
    return idle;
  }

  if (in_battle) {
    _unit* a = unit_of_code(atk);
    _unit* d = unit_of_code(def);
    in_battle = (a && d) ? do_battle(a, d) : 0;
    return AIRET_BUSY;
  }

  if (check_explodes()) return AIRET_EXPLODE;

  draw_playerstats(p + s.draw_stats * 10);

  if (s.i <= 49) {
    _unit& u = player[p].units[s.i];
    if ((u.exists != 1 && !ai_unit_animating) || u.ready != 1) {
      next_slot(s);
    } else if (unit_stage(p, u, s)) {
      return AIRET_BUSY;
    }
  }

  if (s.i >= 50) {
    if (s.delay == 0) {
      make_new_units(p);
      counter = 0;
      s.delay = 1;
    } else if (s.delay <= 34) {
      s.delay++;
    } else {
      s.first = true;
      s.delay = 0;
      free_pointer();
      return AIRET_TURNOVER;
    }
  }
  return idle;
}

std::vector<_action> ponder_action(_unit* u) {
  for (_action& a : action) {
    a.type = ACTION_NONE;
    a.x = a.y = -1;
  }
  auto none = [] { return action[0].type == ACTION_NONE; };
  const bool foot = u->type == UNIT_INFANTRY || u->type == UNIT_MECH;
  const bool land = u->domain == DOMAIN_LAND;

  targets = list_targets(u);
  check_capturing(u);
  if (none() && u->attackkind != ATTACK_NONE) check_attackable_units(u);
  // Without fuel nothing far is worth planning: it could not get there.
  if (u->gas != 0) {
    if (none()) check_low_health(u);
    if (none()) {
      if (foot) check_closest_capturable(u);
      if (u->type == UNIT_APC)
        check_APC_options(u);
      else if (u->type == UNIT_T_COPTER)
        check_tcopter_options(u);
      else if (u->type == UNIT_LANDER)
        check_lander_options(u);
      else if (none())
        check_closest_attackable(u);
    }
    check_teleports(u);
    if (foot) {
      check_convenient_APC(u);
      if (none()) check_available_copter(u);
    }
    if (none()) check_enemy_bases(u);
    if (none() && land) check_available_lander(u);
    if (none()) check_blocking_base(u);
    if (none() && land && u->type != UNIT_APC) need_transport.push_back(u);
  }
  return std::vector<_action>(action, action + 3);
}

void set_best_path(_unit* u, int x, int y) {
  const std::vector<_aipath> path = best_aipath(u->color, u->movetype, u->tilex, u->tiley, x, y);
  std::vector<int> moves;
  moves.reserve(10);
  for (const _aipath& step : path) moves.push_back(step.direction);
  u->set_moves(moves);
}

namespace {

void unload(_unit* u, int k, int x, int y) {
  _loadslot& slot = u->load[k];
  if (!slot.loaded) return;
  const int owner = u->color;
  // The cargo comes down only beside its transport, on a free tile it can
  // stand on: anywhere else it would land on another unit, out of the
  // water's reach of a Lander, or where it could never move again.
  // Nor does it come down from a transport over the open sea, or onto a
  // tile a human's cargo is refused.
  const int movetype = u->get_properties(slot.type).movetype;
  if (!worldmap.in_bounds(x, y) || any_unit_here(x, y) != -1 || tile_distance(u->tilex, u->tiley, x, y) != 1 ||
      moves_needed(movetype, x, y) >= IMPASSABLE || !tile_open_to_cargo(x, y, slot.type) ||
      !may_unload_from(u->tilex, u->tiley)) {
    dordebug("Unload refused: the " + unit_name(slot.type) + " carried at (" + std::to_string(u->tilex) + ", " +
             std::to_string(u->tiley) + ") cannot come down on tile (" + std::to_string(x) + ", " +
             std::to_string(y) + ")");
    return;
  }
  const int n = player[owner].create_unit(slot.type, x, y, owner);
  if (n < 0) {
    // All fifty slots are in play: the cargo stays on board for a later turn.
    dordebug("Unload refused: player " + std::to_string(owner) + " has no free unit slot for the " +
             unit_name(slot.type) + " carried at (" + std::to_string(u->tilex) + ", " + std::to_string(u->tiley) +
             ")");
    return;
  }
  slot.loaded = 0;
  _unit& dropped = player[owner].units[n];
  dropped.gas = slot.gas;
  dropped.ammo = slot.ammo;
  dropped.health = slot.health;
  if (slot.subloaded == 1) {
    _loadslot& inner = dropped.load[0];
    inner.loaded = 1;
    inner.type = slot.subtype;
    inner.gas = slot.subgas;
    inner.ammo = slot.subammo;
    inner.health = slot.subhealth;
    inner.subloaded = 0;
    slot.subloaded = 0;
  }
}

}  // namespace

void act(_unit* u, _action a) {
  const int owner = u->color;
  switch (a.type) {
    case ACTION_MOVE:
      if (a.x == u->tilex && a.y == u->tiley) return;
      if (a.x == -1 || a.y == -1) {
        dordebug("Error: A " + unit_name(u->type) + " unit at (" + std::to_string(u->tilex) + ", " +
                 std::to_string(u->tiley) + ") tried to move to point (-1, -1)");
        return;
      }
      set_best_path(u, a.x, a.y);
      play_moving_sound(u->type);
      u->do_movement();
      return;
    case ACTION_ATTACK: {
      const int target = worldmap.in_bounds(a.x, a.y) ? any_unit_here(a.x, a.y) : -1;
      if (target == -1) return;
      in_battle = 1;
      def = target;
      atk = u->code();
      return;
    }
    case ACTION_CAPTURE:
      capture_building(u);
      return;
    case ACTION_LOAD: {
      const int slot = unit_here_thorough(owner, u->tilex, u->tiley, u->number);
      if (slot < 0 || slot > 49) return;
      _unit& t = player[owner].units[slot];
      // A full or unsuitable transport refuses: the unit stays in play rather
      // than vanish without being carried.
      if (t.load_unit(u) != 0) return;
      worldmap.tiles[u->tilex][u->tiley].set_unit(t.color, t.number);
      u->exists = 0;
      return;
    }
    case ACTION_UNLOAD1:
      unload(u, 0, a.x, a.y);
      return;
    case ACTION_UNLOAD2:
      unload(u, 1, a.x, a.y);
      return;
    case ACTION_SUPPLY:
      supply_units(u);
      return;
    case ACTION_MERGE:
      merge_units(u, u->tilex, u->tiley);
      return;
    case ACTION_TELEPORT:
      ai_unit_animating = true;
      ai_unit_animation = a;
      return;
    default:
      return;
  }
}

void ai_teleport(_unit* u, _loc dest) {
  teleport_state& s = teleporter();
  if (s.first) {
    s.time = 0;
    s.first = false;
  }
  auto flash = [](int x, int y) {
    create_particle(x * 32 + 16, y * 32 + 16, PART_RING);
    create_particle(x * 32, y * 32, PART_BEAM);
    play_sound(SFX_TELEPORT);
  };
  switch (s.time) {
    case 0:
      if (scroll_to_location(u->tilex, u->tiley) != 1) return;
      break;
    case 1:
      flash(u->tilex, u->tiley);
      break;
    case 9:
      u->exists = 0;
      break;
    case 25:
      if (scroll_to_location(dest.x, dest.y) != 1) return;
      break;
    case 26: {
      // A destination off the map or taken by another unit would lose the
      // unit or stack two on one tile: it comes back where it left instead.
      const int there = worldmap.in_bounds(dest.x, dest.y) ? any_unit_here(dest.x, dest.y) : -2;
      if (there == -1 || there == u->code())
        u->set_tiles(dest.x, dest.y);
      else
        dordebug("Teleport refused: tile (" + std::to_string(dest.x) + ", " + std::to_string(dest.y) +
                 ") is off the map or taken; the " + unit_name(u->type) + " stays at (" + std::to_string(u->tilex) +
                 ", " + std::to_string(u->tiley) + ")");
      flash(u->tilex, u->tiley);
      break;
    }
    case 34:
      u->exists = 1;
      break;
    case 51:
      s.first = true;
      ai_unit_animating = false;
      break;
    default:
      break;
  }
  s.time += 1;
}
