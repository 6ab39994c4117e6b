/*
 * Runs, once a tick, the choice that follows the action menu: the target of an attack, the tile
 * where cargo is dropped, or the teleporter to jump to. Each handler keeps its progress in a
 * function-local static state whose `first` flag makes the next call set up afresh. Each handler
 * sets var.state back to PS_NOTHING_HAPPENING when it finishes or is called off. Calling off
 * before anything happened goes through take_back_move, which restores the origin tile, fuel and
 * capture progress kept in var. The screen-to-tile helpers turn pointer pixels into tiles using
 * the map's scroll and offset.
 */
#include "core/choices.h"

#include <allegro.h>

#include <vector>

#include "core/attackables.h"
#include "core/battle.h"
#include "core/ingamemenu.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/scrolling.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

// Rounds toward minus infinity for positive b, where plain division rounds toward zero. For
// example, floor_div(-1, 32) gives -((1 + 31) / 32) = -1, while -1 / 32 gives 0, so a pointer one
// pixel left of the map maps to tile scrollx - 1.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

_unit* selected_unit() {
  // The handlers check for null and give up, so an out-of-range turn or selection never indexes
  // past the 4 players or 50 units.
  if (pturn < 0 || pturn > 3 || var.selected < 0 || var.selected > 49) return nullptr;
  return &player[pturn].units[var.selected];
}

// The list is filled on the first tick of an attack and reused on later ticks, so it shows the
// board as it was when the attack began.
struct attacking_state {
  bool first = true;
  std::vector<_loc> attackables;
};
// Function-local static, so the state lasts across ticks until rearm_choices or a handler replaces
// or resets it.
attacking_state& attacking() {
  static attacking_state s;
  return s;
}

// choosing_unit picks between the cargo menu and tile picking. two_units records whether both
// slots were full at the start. number_unloaded counts drops in this action. unloadnum is the
// menu's answer.
struct unloading_state {
  bool first = true;
  bool choosing_unit = true;
  bool two_units = false;
  int number_unloaded = 0;
  int unloadee = -1;
  int unloadnum = 0;
  std::vector<_loc> locations;
};
unloading_state& unloading() {
  static unloading_state s;
  return s;
}

// While selecting is set, the free teleporters are highlighted and a click picks one. After that,
// time counts the ticks of the jump animation. a is the highlight's alpha, and inc is how much it
// changes each tick.
struct teleporting_state {
  bool first = true;
  bool selecting = true;
  int destx = -1, desty = -1;
  int time = 0;
  float a = 0.5f;
  float inc = 0.02f;
};
teleporting_state& teleporting() {
  static teleporting_state s;
  return s;
}

// A usable destination is on the map, is a special tile of kind 0, and has no unit on it.
bool free_teleporter(int x, int y) {
  return worldmap.in_bounds(x, y) && worldmap.tiles[x][y].same_type(SET_SPECIAL, 0) && any_unit_here(x, y) == -1;
}

}  // namespace

// For example, tile (5, 3) with scroll (2, 1) gives pixel (3 * 32 + 16, 2 * 32 + 16) = (112, 80).
void pointer_to_tile(int x, int y) {
  place_pointer((x - worldmap.scrollx) * 32 + 16, (y - worldmap.scrolly) * 32 + 16);
}

// For example, with scrollx 2, offsetx 0 and pixel x 70, this gives 2 + floor_div(70, 32) = 4.
int tile_x_at(int x) { return worldmap.scrollx + floor_div(x - worldmap.offsetx, 32); }
int tile_y_at(int y) { return worldmap.scrolly + floor_div(y - worldmap.offsety, 32); }
int pointer_tile_x() { return tile_x_at(pointer_x()); }
int pointer_tile_y() { return tile_y_at(pointer_y()); }

void take_back_move(_unit* u) {
  u->set_tiles(var.originx, var.originy);
  u->gas = (short)var.oldgas;
  u->capturing = (short)var.oldcapturing;
  u->ready = 1;
}

// Each fresh state has first set, so the next call of each handler starts its setup again.
void rearm_choices() {
  attacking() = attacking_state{};
  unloading() = unloading_state{};
  teleporting() = teleporting_state{};
}

void unit_attacking() {
  attacking_state& s = attacking();
  _unit* u = selected_unit();
  if (!u) {
    dordebug("unit_attacking: no unit selected");
    s.first = true;
    var.state = PS_NOTHING_HAPPENING;
    return;
  }
  // The search runs once per attack, not once per tick.
  if (s.first) {
    s.attackables = find_attackables(u);
    s.first = false;
  }
  draw_attackables(s.attackables);
  check_scrolling();

  if (!var.cancelattack) {
    const int tx = worldmap.scrollx + (pointer_x() - worldmap.offsetx + 7) / 32;
    const int ty = worldmap.scrolly + (pointer_y() - worldmap.offsety + 7) / 32;
    const int target = attackable_unit_here(u, tx, ty, true);
    if (gameoptions.showdamage && target != -1) {
      // The target is encoded as player * 100 + unit slot. For example, 203 means player 2, unit
      // 3.
      const _unit* d = &player[target / 100].units[target % 100];
      const std::string text = std::to_string((int)total_damage(u, d)) + "%";
      const int x = pointer_x() - worldmap.offsetx + 14;
      const int y = pointer_y() - worldmap.offsety + 14;
      buffer_textout_ex(normal, text, x, y, makecol(255, 255, 255), 1.0f);
      buffer_rect(x - 1, y, x + normal.Width(text), y + 10, makecol(64, 64, 64), 1.0f);
    }
    // Static, so a press caught on one tick and released on a later one still counts.
    static click_catcher cancel_click, target_click;
    if (cancel_click.anywhere(1)) var.cancelattack = true;
    // The target is the unit where the click was released, wherever the
    // pointer has gone since.
    pointer_click c;
    const int chosen = target_click.anywhere(0, &c) ? attackable_unit_here(u, worldmap.scrollx + (c.x - worldmap.offsetx + 7) / 32,
                                                                worldmap.scrolly + (c.y - worldmap.offsety + 7) / 32, true)
                                         : -1;
    // The attacker is encoded the same way as the defender. first is set again so the next attack
    // searches afresh.
    if (chosen != -1) {
      s.first = true;
      var.state = PS_BATTLE;
      var.attacker = pturn * 100 + var.selected;
      var.defender = chosen;
      var.selected = -1;
      mouse_type = 0;
    }
  }
  // A menu result of 0 goes back to choosing a target, and 1 takes the move back. Any other result
  // leaves the menu up for the next tick.
  if (var.cancelattack) {
    mouse_type = 0;
    const int r = do_cancelattack_menu();
    if (r == 0) {
      mouse_type = 1;
      pointer_to_tile(u->tilex, u->tiley);
      var.cancelattack = false;
    } else if (r == 1) {
      pointer_to_tile(u->tilex, u->tiley);
      take_back_move(u);
      var.cancelattack = false;
      s.first = true;
      var.state = PS_NOTHING_HAPPENING;
    }
  }
}

void unit_unloading() {
  unloading_state& s = unloading();
  _unit* u = selected_unit();
  if (!u) {
    dordebug("unit_unloading: no unit selected");
    rearm_choices();
    var.state = PS_NOTHING_HAPPENING;
    return;
  }
  // two_units is taken before any drop, so after the first drop the handler knows whether to offer
  // the menu again for the second.
  if (s.first) {
    s.choosing_unit = true;
    s.unloadee = -1;
    s.first = false;
    s.locations.clear();
    s.locations.reserve(2);
    s.two_units = u->load[0].loaded == 1 && u->load[1].loaded == 1;
  }

  // var.selected is left as it is here; only the menu's "done" answer clears it.
  auto finish = [&]() {
    s.first = true;
    s.number_unloaded = 0;
    var.state = PS_NOTHING_HAPPENING;
  };

  if (s.choosing_unit) {
    s.unloadnum = do_unloadmenu(u);
    // A negative answer keeps the menu up. 0 or 1 names a slot, and 2 ends the unload.
    if (s.unloadnum >= 0) {
      s.choosing_unit = false;
      if (s.unloadnum == 2) {
        // If something was already dropped, the transport keeps its move and is only finished.
        if (s.number_unloaded == 0) take_back_move(u);
        var.selected = -1;
        finish();
      } else {
        s.locations = find_unload_locations(u, u->load[s.unloadnum].type);
        place_pointer(var.mousex, var.mousey);
      }
    }
  } else if (!var.cancelunload) {
    show_unload_locations(s.locations);
    static click_catcher cancel_click, tile_click;
    if (cancel_click.anywhere(1)) var.cancelunload = true;
    pointer_click c;
    const bool click = tile_click.anywhere(0, &c);
    // The tile the click was released on, wherever the pointer has gone since.
    const int tx = click ? tile_x_at(c.x) : pointer_tile_x(), ty = click ? tile_y_at(c.y) : pointer_tile_y();
    _loadslot& slot = u->load[s.unloadnum];
    // A drop needs a released click, a slot that is still loaded, and a tile that
    // unit_unloadable_here allows next to the transport.
    if (click && slot.loaded == 1 && unit_unloadable_here(u->tilex, u->tiley, tx, ty, slot.type)) {
      // The dropped unit needs a slot of its own; with all 50 in play the
      // cargo stays aboard.
      const int made = player[pturn].create_unit(slot.type, tx, ty, pturn);
      if (made < 0) {
        dordebug("unit_unloading: no free unit slot for player " + std::to_string(pturn) + ", the unit stays aboard");
      } else {
        slot.loaded = 0;
        s.unloadee = made;
        _unit& d = player[pturn].units[made];
        d.gas = slot.gas;
        d.ammo = slot.ammo;
        d.health = slot.health;
        // Cargo carried inside the cargo moves to the new unit's first slot.
        if (slot.subloaded == 1) {
          d.load[0].loaded = 1;
          d.load[0].type = slot.subtype;
          d.load[0].gas = slot.subgas;
          d.load[0].ammo = slot.subammo;
          d.load[0].health = slot.subhealth;
          slot.subloaded = 0;
        }
        s.number_unloaded++;
        // Example: both slots are full and slot 0 is dropped, so number_unloaded is 1. first is
        // set again, and the next tick shows the menu for slot 1. If neither slot can unload, the
        // transport is spent now.
        if (s.number_unloaded == 1 && s.two_units) {
          s.first = true;
          if (!(u->can_unload_unit(0) || u->can_unload_unit(1))) {
            u->ready = 0;
            finish();
          }
        } else {
          u->ready = 0;
          finish();
        }
      }
    }
  } else {
    const int r = do_cancelunload_menu();
    if (r == 0) {
      pointer_to_tile(u->tilex, u->tiley);
      var.cancelunload = false;
    } else if (r == 1) {
      pointer_to_tile(u->tilex, u->tiley);
      // Once any unit is out, the move cannot be taken back, so the transport is only marked done.
      if (s.number_unloaded == 0) {
        take_back_move(u);
      } else {
        u->ready = 0;
      }
      var.cancelunload = false;
      finish();
    }
  }
  check_scrolling();
}

void unit_teleporting() {
  static click_catcher tile_click, cancel_click;
  teleporting_state& s = teleporting();
  _unit* u = selected_unit();
  if (!u) {
    dordebug("unit_teleporting: no unit selected");
    s = teleporting_state{};
    var.state = PS_NOTHING_HAPPENING;
    return;
  }
  if (s.first) {
    s.selecting = true;
    s.destx = s.desty = -1;
    s.a = 0.5f;
    s.inc = 0.02f;
    s.time = 0;
    s.first = false;
  }
  if (s.selecting) {
    // The scan starts one row and one column before the view and covers up to 16 rows and 21
    // columns, clipped to the map.
    const int y0 = worldmap.scrolly - 1 > 0 ? worldmap.scrolly - 1 : 0;
    const int x0 = worldmap.scrollx - 1 > 0 ? worldmap.scrollx - 1 : 0;
    for (int y = y0; y < worldmap.scrolly + 16 && y < worldmap.height; y++)
      for (int x = x0; x < worldmap.scrollx + 21 && x < worldmap.length; x++)
        if (free_teleporter(x, y)) {
          const int sx = worldmap.offsetx + (x - worldmap.scrollx) * 32;
          const int sy = worldmap.offsety + (y - worldmap.scrolly) * 32;
          buffer_rect(sx, sy, sx + 32, sy + 32, makecol(255, 255, 255), s.a);
        }
    // The alpha swings between 0.25 and 1.0 in steps of 0.02. Starting at 0.5, it reaches 1.0
    // after 25 ticks and then turns back.
    s.a += s.inc;
    if (s.a >= 1.0f) s.inc = -0.02f;
    if (s.a <= 0.25f) s.inc = 0.02f;

    // While the cancel menu is up, clicks on tiles are not read.
    if (var.cancelteleport) {
      const int r = do_cancelteleport_menu();
      if (r == 0) {
        pointer_to_tile(u->tilex, u->tiley);
        var.cancelteleport = false;
      } else if (r == 1) {
        pointer_to_tile(u->tilex, u->tiley);
        take_back_move(u);
        var.cancelteleport = false;
        s.first = true;
        var.state = PS_NOTHING_HAPPENING;
      }
    } else if (pointer_click c; tile_click.anywhere(0, &c)) {
      const int tx = worldmap.scrollx + (c.x - worldmap.offsetx) / 32;
      const int ty = worldmap.scrolly + (c.y - worldmap.offsety) / 32;
      // A click on the unit's own tile, or on an occupied tile or a tile that is not a teleporter,
      // is ignored, and selecting goes on.
      if (!(tx == u->tilex && ty == u->tiley) && free_teleporter(tx, ty)) {
        s.destx = tx;
        s.desty = ty;
        s.selecting = false;
      }
    } else if (cancel_click.anywhere(1)) {
      var.cancelteleport = true;
    }
    check_scrolling();
    return;
  }

  // Ticks 0 and 25 wait, without counting, until the view has scrolled to the source or the
  // destination. Tick 1 plays the leaving effects, tick 9 hides the unit, and tick 26 moves it and
  // plays the arrival effects. Tick 34 shows it again. The remaining ticks pass through default,
  // and the jump ends at tick 51.
  switch (s.time) {
    case 0:
      if (scroll_to_location(u->tilex, u->tiley)) s.time++;
      return;
    case 1:
      create_particle(u->tilex * 32 + 16, u->tiley * 32 + 16, PART_RING);
      create_particle(u->tilex * 32, u->tiley * 32, PART_BEAM);
      play_sound(SFX_TELEPORT);
      break;
    case 9:
      u->exists = 0;
      break;
    case 25:
      if (scroll_to_location(s.destx, s.desty)) s.time++;
      return;
    case 26:
      u->set_tiles(s.destx, s.desty);
      create_particle(s.destx * 32 + 16, s.desty * 32 + 16, PART_RING);
      create_particle(s.destx * 32, s.desty * 32, PART_BEAM);
      play_sound(SFX_TELEPORT);
      break;
    case 34:
      u->exists = 1;
      break;
    default:
      if (s.time > 50) {
        s.first = true;
        var.state = PS_NOTHING_HAPPENING;
        return;
      }
  }
  s.time++;
}
