/*
 * Runs the in-game menus of play as panels called once per tick: the action menu after a move, a
 * building's build menu, the general menu, the unload choice and three continue-or-cancel panels.
 * Each menu keeps its state in one static struct. While the struct's first flag is set, the next
 * call lays out the buttons, moves the pointer onto them and confines it to the panel; later calls
 * only draw and check. A click sets first again, frees the pointer and returns the choice, while
 * "-", -1 or 0 mean the menu is still open. close_ingame_menus resets every flag at once when a
 * turn is cut short.
 */
#include "core/ingamemenu.h"

#include <allegro.h>

#include "core/attackables.h"
#include "core/draw_stats.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/rules.h"
#include "presentation/button.h"
#include "presentation/confirm.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

namespace {

int grey(int n) { return makecol(n, n, n); }

// Every in-game panel has the same look.
void menu_panel(int x1, int y1, int x2, int y2) { buffer_menuback(x1, y1, x2, y2, grey(64), grey(128), grey(192), 0.8f); }

// Each menu keeps its statics together, so that closing an abandoned menu is
// one assignment in one place.
struct actionmenu_state {
  // 1 means the next call builds the menu afresh; 0 means it is open.
  int first = 1;
  // Holds up to six entries, the last always Cancel; bnum of them are in use, laid out inside
  // x1..x2 and y1..y2.
  _button items[6];
  int bnum = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
actionmenu_state& actionmenu() {
  static actionmenu_state s;
  return s;
}

struct unitmenu_state {
  int first = 1;
  // ok[t] is 1 for each unit type the building may offer; items hold up to ten of those types plus
  // Cancel at index lastitem.
  int ok[18] = {};
  _button items[11];
  int lastitem = 0;
  int unittype = 0;  // outlives openings
  bool limit = false;
};
unitmenu_state& unitmenu() {
  static unitmenu_state s;
  return s;
}

struct generalmenu_state {
  int first = 1;
  _button items[6];
  // Set to 1 when Power is offered, which adds an entry and pushes the ones below it down 30
  // pixels.
  int i = 0;  // outlives openings
};
generalmenu_state& generalmenu() {
  static generalmenu_state s;
  return s;
}

struct unloadmenu_state {
  int first = 1;
  _button b[3];
  // The pointer's position when the menu opened, restored on a choice.
  int oldmx = 0, oldmy = 0;
};
unloadmenu_state& unloadmenu() {
  static unloadmenu_state s;
  return s;
}

struct cancelpanel_state {
  int first = 1;
  _button b[2];
};
cancelpanel_state& cancelpanel(int which) {
  // One panel per kind (0 attack, 1 unload, 2 teleport), so each keeps its own first flag.
  static cancelpanel_state s[3];
  return s[which];
}

// Returns 0 for go_on, 1 for stop and -1 while neither is clicked; until then the pointer is held
// inside the panel.
int cancel_panel(int which, const char* go_on, const char* stop) {
  cancelpanel_state& s = cancelpanel(which);
  if (s.first) {
    place_pointer(570, 15);
    limit_pointer(501, 1, 639, 59);
    s.b[0].init(502, 2, 135, 28, go_on, 0);
    s.b[1].init(502, 32, 135, 28, stop, 0);
    s.first = 0;
  }
  menu_panel(500, 0, 639, 62);
  for (int k = 0; k < 2; k++) {
    s.b[k].check();
    if (s.b[k].clicked()) {
      free_pointer();
      s.first = 1;
      return k;
    }
  }
  return -1;
}

_confirmbox& quit_box() {
  static _confirmbox box;
  return box;
}

// A teleporter is picture 0 of the special set.
bool is_teleporter(int x, int y) { return worldmap.in_bounds(x, y) && worldmap.tiles[x][y].same_type(SET_SPECIAL, 0); }

}  // namespace

std::string do_actionmenu(_unit* u) {
  actionmenu_state& s = actionmenu();
  if (s.first) {
    std::string entries[6] = {"-", "-", "-", "-", "-", "-"};
    const int col = u->tilex - worldmap.scrollx;
    // 40, not the tile size: the panel changes sides from view column 9 on.
    if (40 * col > 349) {
      s.x1 = 0;
      s.x2 = 140;
    } else {
      s.x1 = 499;
      s.x2 = 639;
    }
    s.y1 = 0;

    const int x = u->tilex, y = u->tiley;
    // The side's other unit on this tile, if there is one.
    const int other = unit_here_thorough(u->color, x, y, u->number);
    const _unit* o = (other >= 0 && other < 50 && u->color >= 0 && u->color < 4) ? &player[u->color].units[other] : nullptr;
    const bool load = o && o->can_load_unit(u);
    // Load comes first: a unit that could both board and merge is offered only Load.
    const bool merge = o && !load && o->type == u->type && can_merge(u, o);
    // Two units of the side on one tile: the moved one either boards, joins
    // or goes back.  Anything else would leave it standing on the other's
    // tile, and the other, its code covered, lost to the map.
    const bool shared = o != nullptr;

    const int nx[4] = {x + 1, x - 1, x, x};
    const int ny[4] = {y, y, y - 1, y + 1};
    int n = 0;
    auto add = [&](const char* e) {
      if (n < 6) entries[n++] = e;
    };
    if (load) add("Load");
    if (merge) add("Merge");
    if (!shared && u->ammo > 0) {
      bool target = false;
      // Direct fire needs a target on one of the four adjacent tiles; ranged fire needs one in
      // range and is offered only if the unit has not moved.
      if (u->attackkind == ATTACK_DIRECT) {
        for (int k = 0; k < 4 && !target; k++)
          if (in_grid(nx[k], ny[k]) && attackable_unit_here(u, nx[k], ny[k], true) != -1) target = true;
      } else {
        target = enemy_in_range(u) != -1 && var.moved == 0;
      }
      if (target) add("Attack");
    }
    if (!shared && u->type == UNIT_APC) {
      bool friendly = false;
      for (int k = 0; k < 4; k++) {
        // Supply is offered when any unit of the APC's own side, code / 100 being the side, stands
        // next to it.
        const int c = any_unit_here(nx[k], ny[k]);
        if (c != -1 && c / 100 == u->color) friendly = true;
      }
      if (friendly) add("Supply");
    }
    if (!shared && is_teleporter(x, y) && u->domain == DOMAIN_LAND) add("Teleport");
    if (!shared && (u->type == UNIT_INFANTRY || u->type == UNIT_MECH) && worldmap.in_bounds(x, y) &&
        worldmap.tiles[x][y].is_building() && !worldmap.tiles[x][y].owned_by(u->color))
      add("Capture");
    if (!shared && (u->can_unload_unit(0) || u->can_unload_unit(1))) add("Unload");
    if (!shared && u->type == UNIT_SUB) add(u->submerged ? "Surface" : "Dive");
    if (!shared) add("Standby");
    // Cancel is always there, so it takes the last place if the list is full.
    if (n == 6) n = 5;
    add("Cancel");

    s.bnum = 0;
    int by = 2;
    for (int k = 0; k < n; k++) {
      // Buttons are 29 pixels high on a 31-pixel pitch from y 2, so three entries make y2 = 95.
      s.items[k].init(s.x1 + 2, by, s.x2 - s.x1 - 4, 29, entries[k], 0);
      by += 31;
      s.bnum++;
    }
    s.y2 = 2 + 31 * s.bnum;
    // The pointer starts on the first button and cannot leave the panel until a choice is made.
    place_pointer(s.x1 + 70, s.y1 + 15);
    limit_pointer(s.x1, s.y1, s.x2, s.y2);
    s.first = 0;
  }
  menu_panel(s.x1, s.y1, s.x2, s.y2);
  for (int k = 0; k < s.bnum; k++) {
    s.items[k].check();
    if (s.items[k].clicked()) {
      s.first = 1;
      free_pointer();
      // Returns the entry's label, which action_menu matches as text.
      return s.items[k].get_text();
    }
  }
  return "-";
}

// Returns 0 while the menu is open and 1 once it has closed, whether by a purchase or by Cancel; a
// side outside 0..3 returns 1 at once.
int do_unitmenu(int kind, int x, int y, int p) {
  unitmenu_state& s = unitmenu();
  if (p < 0 || p > 3) return 1;
  _player& side = player[p];
  if (s.first) {
    s.limit = false;
    for (int& o : s.ok) o = 0;
    static const int base[] = {UNIT_ANTI_AIR, UNIT_APC,      UNIT_ARTILLERY, UNIT_INFANTRY, UNIT_MD_TANK,
                               UNIT_MECH,     UNIT_MISSILES, UNIT_RECON,     UNIT_ROCKETS,  UNIT_TANK};
    static const int airport[] = {UNIT_B_COPTER, UNIT_BOMBER, UNIT_FIGHTER, UNIT_T_COPTER};
    static const int port[] = {UNIT_B_SHIP, UNIT_CRUISER, UNIT_LANDER, UNIT_SUB};
    // Only BLD_BASE, BLD_AIRPORT and BLD_PORT offer units; any other kind leaves just Cancel.
    if (kind == BLD_BASE)
      for (int t : base) s.ok[t] = 1;
    if (kind == BLD_AIRPORT)
      for (int t : airport) s.ok[t] = 1;
    if (kind == BLD_PORT)
      for (int t : port) s.ok[t] = 1;
    // With 50 or more units in play nothing is offered, whatever the building.
    if (side.units_in_play() > 49) {
      for (int& o : s.ok) o = 0;
      s.limit = true;
      buffer_textout_ex(normal, "Unit Limit Reached", 50, 290, makecol(0, 0, 0), 1.0f);
    }
    int j = 0;
    for (int t = 0; t < 18; t++)
      if (s.ok[t] && j < 10) {
        s.items[j].init(50, 50 + 25 * j, 100, 20, unit_name(t), 0);
        j++;
      }
    // Cancel takes the index after the last unit, which is at most 10, so it always fits in items;
    // when the limit is reached it is items[0].
    s.items[j].init(50, 310, 100, 20, "Cancel", 0);
    s.lastitem = j;
    limit_pointer(40, 40, 400, 350);
    place_pointer(220, 195);
    s.first = 0;
  }

  auto close = [&]() {
    free_pointer();
    // Puts the pointer back where the build menu was opened from.
    place_pointer(var.mousex, var.mousey);
    s.first = 1;
    return 1;
  };

  draw_playerstats(p);
  menu_panel(40, 40, 400, 350);
  if (!s.limit)
    for (int j = 0; j < s.lastitem; j++) s.items[j].check();
  if (!s.limit)
    for (int j = 0; j < s.lastitem; j++) {
      // Asked of every item each tick, so a click whose pointer has already
      // moved off still buys what it was released on.
      const bool click = s.items[j].clicked();
      // Hovering over an item shows the unit's name, price and description; only a click with
      // enough cash buys the unit.
      if (!click && !s.items[j].mouseover()) continue;
      s.unittype = unit_type(s.items[j].get_text());
      if (s.unittype < 0 || s.unittype > 17) continue;
      const int price = unit_price[s.unittype];
      buffer_textout_ex(big, unit_name(s.unittype), 175, 50, makecol(0, 0, 0), 0.9f);
      // The price turns red when it exceeds the side's cash.
      buffer_textout_ex(normal, "Price: " + std::to_string(price), 175, 75,
                        price > side.cash ? makecol(255, 0, 0) : makecol(0, 0, 0), 1.0f);
      describe_unit(s.unittype);
      if (click && side.cash >= price) {
        // No free slot means no unit, and then no money changes hands either.
        if (side.create_unit(s.unittype, x, y, p) < 0) {
          dordebug("do_unitmenu: no free unit slot for player " + std::to_string(p));
          continue;
        }
        // Cash is taken only after a slot has been filled.
        side.cash -= price;
        return close();
      }
    }
  if (s.limit) buffer_textout_ex(normal, "Unit Limit Reached", 50, 290, makecol(0, 0, 0), 1.0f);
  s.items[s.lastitem].check();
  if (s.items[s.lastitem].clicked()) return close();
  return 0;
}

std::string do_generalmenu() {
  generalmenu_state& s = generalmenu();
  static int count = 0;
  if (s.first) {
    const _player& side = player[pturn >= 0 && pturn < 4 ? pturn : 0];
    const _character* ch = (pturn >= 0 && pturn < 4) ? currentcharacter[pturn] : nullptr;
    // Power is offered only when the side's power equals its officer's need exactly; with no
    // officer it is not offered.
    s.i = (ch && side.power == ch->powneeded) ? 1 : 0;
    count = 0;
    s.items[count++].init(502, 2, 135, 28, "End Turn", 0);
    s.items[count++].init(502, 32, 135, 28, "Quit to Menu", 0);
    if (s.i) s.items[count++].init(502, 62, 135, 28, "Power", 0);
    s.items[count++].init(502, 62 + 30 * s.i, 135, 28, "Save Game", 0);
    s.items[count++].init(502, 92 + 30 * s.i, 135, 28, "Options", 0);
    s.items[count++].init(502, 122 + 30 * s.i, 135, 28, "Cancel", 0);
    place_pointer(570, 15);
    // Five or six entries sit 30 pixels apart, so the panel ends at 152, or at 182 with Power.
    limit_pointer(500, 0, 639, 152 + 30 * s.i);
    s.first = 0;
  }
  menu_panel(500, 0, 639, 152 + 30 * s.i);
  const int entries = 5 + s.i;
  for (int k = 0; k < entries; k++) {
    s.items[k].check();
    if (s.items[k].clicked()) {
      s.first = 1;
      free_pointer();
      return s.items[k].get_text();
    }
  }
  static click_catcher cancel_click;
  // A click of button 1 anywhere closes the menu as Cancel.
  if (cancel_click.anywhere(1)) {
    s.first = 1;
    free_pointer();
    return "Cancel";
  }
  return "-";
}

// Returns the clicked slot (0 or 1), 2 for Cancel, or -1 while open; t must not be null.
int do_unloadmenu(_unit* t) {
  unloadmenu_state& s = unloadmenu();
  if (s.first) {
    s.oldmx = pointer_x();
    s.oldmy = pointer_y();
    for (int k = 0; k < 2; k++)
      s.b[k].init(502, 2 + 30 * k, 135, 28, t->load[k].loaded == 1 ? unit_name(t->load[k].type) : std::string("-"), 0);
    s.b[2].init(502, 62, 135, 28, "Cancel", 0);
    place_pointer(570, 15);
    // One pixel wider than the panel, as the panel always was.
    limit_pointer(500, 0, 640, 92);
    s.first = 0;
  }
  menu_panel(500, 0, 639, 92);
  for (int k = 0; k < 3; k++) {
    s.b[k].check();
    // Empty slots are labelled "-" and ignore clicks.
    if (s.b[k].clicked() && s.b[k].get_text() != "-") {
      free_pointer();
      place_pointer(s.oldmx, s.oldmy);
      s.first = 1;
      return k;
    }
  }
  return -1;
}

int do_cancelattack_menu() { return cancel_panel(0, "Continue Attack", "Cancel Attack"); }
int do_cancelunload_menu() { return cancel_panel(1, "Continue Unload", "Cancel Unload"); }
int do_cancelteleport_menu() { return cancel_panel(2, "Continue Teleport", "Cancel Teleport"); }

std::string unit_description(int type) {
  // Indexed by unit type, in the enum's alphabetical order; a type outside 0..17 gets an empty
  // string.
  static const char* const text[18] = {
      "Takes care of those pesky enemy air units, and works well against Infantry and Mech units too.",
      "Can't attack, but is very helpful due to its ability to resupply other units and transport an Infantry or "
      "Mech.",
      "A cheap, effective ranged attacker that is perfect for defending your buildings or giving your attacking "
      "units a little backup.",
      "Good for making life hard for enemy land and sea forces, but it will get torn to pieces by Cruisers, "
      "Anti-Air, and Fighters, so be careful.",
      "Keep it safe from Subs and Bombers and this unit will make your enemy's land forces learn to stay far, far "
      "away from the coastline.",
      "Expensive, but perfect for getting rid of tanks, infantry, artillery, and just about anything else that "
      "doesn't fly or hide underwater.",
      "This unit will swat down flying units and sink submarines with ease, but it is very lightly armored and "
      "therefore very bad at withstanding damage.",
      "It can't hit anything but other air units, but its range and power make it very helpful when faced with "
      "Bombers.",
      "This unit's low cost and ability to capture buildings make it very helpful despite its lack of firepower "
      "and overall weakness.",
      "A must for any sea-based attack on an enemy land, this unit can hold two land-based units and drop them "
      "off at the enemy's doorstep.",
      "This tank will create large, smoking, tank-cannon-sized holes in any enemy land unit unfortunate enough to "
      "be nearby.",
      "Basically an Infantry with a little less movement and a lot more firepower.",
      "Weak, with little movement, but able to remove any offending air units from your airspace very, very "
      "quickly.",
      "Weak but fast and relatively cheap, it's useful as a way to keep opponents from capturing buildings too "
      "easily.",
      "With an attack range only exceeded by the Battleship, this unit is perfect for blowing up powerful enemy "
      "units from a safe distance.",
      "Destroy enemy Landers and Battleships while safely underwater.  Just be sure there aren't any Cruisers "
      "nearby.",
      "Quick and easy transport for an Infantry or Mech unit, as long as there aren't any Anti-Air units nearby.",
      "An effective general-purpose land unit that can badly damage anything in its way, except bigger tanks.",
  };
  if (type < 0 || type > 17) return "";
  return text[type];
}

void describe_unit(int type) {
  multiline_textout_ex(normal, unit_description(type), 175, 270, 200, makecol(0, 0, 0), 1.0f);
}

// Opens the confirm box centred at 320, 240; general_menu reads the answer through quit_asked and
// check_quit.
void ask_to_quit() {
  quit_box().ask({"Quit this game and go back to the main menu?", "Play since the last save is lost."}, 320, 240,
                 "Quit", "Play On", CONFIRM_NO);
}

bool quit_asked() { return quit_box().open; }

int check_quit() { return quit_box().check(); }

void close_ingame_menus() {
  quit_box().close();
  // Records whether any menu or panel was open, so the pointer is freed only when one of them had
  // confined it.
  bool open = !actionmenu().first || !unitmenu().first || !generalmenu().first || !unloadmenu().first;
  for (int k = 0; k < 3; k++) open = open || !cancelpanel(k).first;
  actionmenu().first = 1;
  unitmenu().first = 1;
  generalmenu().first = 1;
  unloadmenu().first = 1;
  for (int k = 0; k < 3; k++) cancelpanel(k).first = 1;
  if (open) free_pointer();
}
