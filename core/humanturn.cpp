#include "core/humanturn.h"

#include <allegro.h>

#include <string>

#include "core/attackables.h"
#include "core/choices.h"
#include "core/draw_stats.h"
#include "core/ingamemenu.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/moveselect.h"
#include "core/player.h"
#include "core/ranges.h"
#include "core/rules.h"
#include "core/scrolling.h"
#include "presentation/confirm.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

namespace {

_unit* selected_unit() {
  if (pturn < 0 || pturn > 3 || var.selected < 0 || var.selected > 49) return nullptr;
  return &player[pturn].units[var.selected];
}

// The play map takes clicks as one target whether a unit is chosen or not,
// so a unit clicked and then its own tile opens its menu.
click_catcher& map_clicks() {
  static click_catcher c;
  return c;
}

// The other unit of the side on the moved unit's tile: -2 not looked up yet.
int& action_menu_z() {
  static int z = -2;
  return z;
}

// A handler reached without a selection (a damaged save, a mission script)
// goes back to idling instead of reading a slot that is not there.
bool need_selection(_unit* u, const char* who) {
  if (u) return true;
  dordebug(std::string(who) + ": no unit selected");
  var.state = PS_NOTHING_HAPPENING;
  return false;
}

}  // namespace

void nothing_happening() {
  static click_catcher menu_click;
  draw_playerstats(pturn);
  check_scrolling();
  const int tx = pointer_tile_x(), ty = pointer_tile_y();
  const int hovered = any_unit_here(tx, ty);

  if (player[pturn].controller == CTRL_COMPUTER) {
    var.state = PS_AI;
    return;
  }
  _unit* hu = unit_of_code(hovered);
  if (hu) draw_unitstats(hu);

  if (key[KEY_SPACE]) {
    minimap.draw(false, 1, 1, true);
  } else if (key[KEY_LSHIFT] || key[KEY_RSHIFT]) {
    if (hu) draw_attackrange(hu);
  } else if (pointer_click c; map_clicks().anywhere(0, &c)) {
    // What was clicked is what lay under the release, wherever the pointer
    // has gone since.
    const int cx = tile_x_at(c.x), cy = tile_y_at(c.y);
    const int clicked = any_unit_here(cx, cy);
    _unit* cu = unit_of_code(clicked);
    if (cu && clicked / 100 == pturn) {
      if (cu->ready != 1) return;
      var.selected = cu->number;
      var.originx = cu->tilex;
      var.originy = cu->tiley;
      var.oldcapturing = cu->capturing;
      var.oldgas = cu->gas;
      var.moved = 0;
      worldmap.create_limited_pathmap(pturn, cu->movetype, cu->tilex, cu->tiley, cu->move + 1);
      var.state = PS_UNIT_SELECTED;
    } else if (clicked == -1 && worldmap.in_bounds(cx, cy)) {
      _tile& t = worldmap.tiles[cx][cy];
      if (t.is_unit_producing() && t.owned_by(pturn)) {
        var.buildingtype = t.building_type();
        var.buildingx = cx;
        var.buildingy = cy;
        var.mousex = c.x;
        var.mousey = c.y;
        var.state = PS_BUILD_MENU;
      }
    }
  } else if (menu_click.anywhere(1) || unspent_key(KEY_ESC)) {
    var.mousex = pointer_x();
    var.mousey = pointer_y();
    var.state = PS_GENERAL_MENU;
  }
}

void unit_selected() {
  _unit* u = selected_unit();
  if (!need_selection(u, "unit_selected")) return;
  // A click goes to the tile it was released on, wherever the pointer has
  // gone since: the path is drawn there for it.
  pointer_click c;
  const bool click = map_clicks().anywhere(0, &c);
  const int tx = click ? tile_x_at(c.x) : pointer_tile_x(), ty = click ? tile_y_at(c.y) : pointer_tile_y();
  do_moveselect(pturn, var.selected, tx, ty);
  check_scrolling();
  if (!click) return;
  if (!worldmap.in_bounds(tx, ty)) return;

  // The unit walks the path drawn last, which need not end where the click
  // is: the pointer may have left the reachable tiles since.  Only a path
  // that ends on the clicked tile, within both movement and fuel, is taken.
  if (!(path_end(u) == _loc(tx, ty)) || list_distance(u) > intmin(u->move, u->gas)) return;
  const int m = worldmap.tiles[tx][ty].unit_here();
  bool allowed = false;
  if (m == -1 || m == u->code()) {
    allowed = true;
  } else if (m / 100 == pturn && m % 100 < 50) {
    _unit* o = &player[pturn].units[m % 100];
    allowed = o->can_load_unit(u) || (o->type == u->type && can_merge(u, o));
  }
  if (!allowed) return;

  if (!movelist.empty()) {
    var.moved = 1;
    u->capturing = -1;
    play_moving_sound(u->type);
  } else {
    var.moved = 0;
  }
  u->set_moves(movelist);
  var.state = PS_UNIT_MOVING;
  do_moveselect(-1, -1, -1, -1);
}

void unit_moving() {
  _unit* u = selected_unit();
  if (!need_selection(u, "unit_moving")) return;
  u->do_movement();
  u->draw();
  if (!u->is_moving()) {
    var.mousex = pointer_x();
    var.mousey = pointer_y();
    var.state = PS_ACTION_MENU;
  }
}

void action_menu() {
  _unit* u = selected_unit();
  if (!need_selection(u, "action_menu")) return;
  int& z = action_menu_z();
  const std::string s = do_actionmenu(u);
  if (z == -2) z = unit_here_thorough(pturn, u->tilex, u->tiley, var.selected);
  if (z >= 0 && z < 50)
    worldmap.draw_tiles(u->tilex - worldmap.scrollx, u->tiley - worldmap.scrolly, 1, 1, &player[pturn].units[z], true);
  if (s == "-") return;

  u->ready = 0;
  if (s == "Attack") {
    u->ready = 1;
    var.state = PS_UNIT_ATTACKING;
    mouse_type = 1;
  } else if (s == "Supply") {
    supply_units(u);
  } else if (s == "Capture") {
    capture_building(u);
  } else if (s == "Load") {
    if (z >= 0 && z < 50 && player[pturn].units[z].load_unit(u) == 0) {
      worldmap.tiles[u->tilex][u->tiley].set_unit(pturn, z);
      u->exists = 0;
    } else {
      // The menu offered it, so a refusal here means the two disagree; the
      // unit stays in play rather than vanish.
      dordebug("action_menu: the transport refused the unit");
    }
  } else if (s == "Unload") {
    var.state = PS_UNIT_UNLOADING;
  } else if (s == "Merge") {
    merge_units(u, u->tilex, u->tiley);
  } else if (s == "Dive") {
    u->submerged = 1;
  } else if (s == "Surface") {
    u->submerged = 0;
  } else if (s == "Teleport") {
    var.state = PS_UNIT_TELEPORTING;
  } else if (s == "Cancel") {
    const int leftx = u->tilex, lefty = u->tiley;
    take_back_move(u);
    if (z >= 0 && z < 50 && worldmap.in_bounds(leftx, lefty)) worldmap.tiles[leftx][lefty].set_unit(pturn, z);
    var.moved = 0;
  }
  if (var.state == PS_ACTION_MENU) var.state = PS_NOTHING_HAPPENING;
  place_pointer(var.mousex, var.mousey);
  z = -2;
}

void build_menu() {
  if (do_unitmenu(var.buildingtype, var.buildingx, var.buildingy, pturn) == 1) var.state = PS_NOTHING_HAPPENING;
}

void general_menu() {
  // The menu has closed under the question; any answer but "Quit" goes back
  // to play as it was before the menu opened.
  if (quit_asked()) {
    const int answer = check_quit();
    if (answer == CONFIRM_YES) {
      pturn = 0;
      var.state = PS_QUIT;
    } else if (answer == CONFIRM_NO) {
      var.state = PS_NOTHING_HAPPENING;
      place_pointer(var.mousex, var.mousey);
    }
    return;
  }
  const std::string s = do_generalmenu();
  if (s == "-") return;
  if (s == "End Turn") {
    pass_turn();
    var.newturn = 1;
    var.state = PS_NOTHING_HAPPENING;
  } else if (s == "Power") {
    player[pturn].powered = 1;
    player[pturn].power = 0;
    do_power();
    var.state = PS_POWERFLASH;
  } else if (s == "Quit to Menu") {
    ask_to_quit();
    return;
  } else if (s == "Options") {
    var.state = PS_OPTIONS;
  } else if (s == "Save Game") {
    var.state = PS_SAVE_GAME;
  } else if (s == "Cancel") {
    var.state = PS_NOTHING_HAPPENING;
  }
  place_pointer(var.mousex, var.mousey);
}

void abandon_turn_actions() {
  close_ingame_menus();
  rearm_choices();
  action_menu_z() = -2;
  do_moveselect(-1, -1, -1, -1);
  if (_unit* u = selected_unit()) {
    // A walk that never started keeps no path for later.
    if (!u->is_moving()) u->moves.clear();
  }
  var.selected = -1;
  var.cancelattack = var.cancelunload = var.cancelteleport = false;
  mouse_type = 0;
}
