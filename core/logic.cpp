#include "core/logic.h"

_playvars var{};
int pturn = 0;
bool ai_unit_animating = false;
std::vector<_unitexplosion> boom;

void init_explode(int x, int y) { boom.push_back(_unitexplosion{x, y, 0.0f, 1}); }

bool check_explodes() {
  // No explosion starts in the middle of a battle or of another explosion.
  if (var.state == PS_BATTLE || var.state == PS_EXPLODES) return false;
  for (const _unitexplosion& e : boom)
    if (e.active) return true;
  boom.clear();
  return false;
}

#include <allegro.h>

#include <cstdio>
#include <string>

#include "core/battle.h"
#include "core/choices.h"
#include "core/dorvane.h"
#include "core/explosions.h"
#include "core/humanturn.h"
#include "core/ingamemenu.h"
#include "core/ingameoptions.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "core/rules.h"
#include "core/savegame.h"
#include "core/scrolling.h"
#include "presentation/button.h"
#include "presentation/confirm.h"
#include "presentation/draw.h"
#include "presentation/gameoptions.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

bool turnstart_after_defeat = false;

namespace {
struct computer_turn_hook {
  computer_turn_function turn = nullptr;
  bool missing_logged = false;
};
computer_turn_hook& registered_computer_turn() {
  static computer_turn_hook hook;
  return hook;
}

struct time_up_state {
  bool first = true;
  int t = 0;
};
time_up_state& time_up_statics() {
  static time_up_state s;
  return s;
}

// The states in which a human side idles or chooses: only these count the
// turn time down.
bool timed_state(int s) {
  return s == PS_NOTHING_HAPPENING || s == PS_UNIT_SELECTED || s == PS_BUILD_MENU || s == PS_UNIT_ATTACKING ||
         s == PS_UNIT_UNLOADING;
}

// The right click of a computer turn.  It is asked for in every tick of the
// turn, whatever the computer is doing: a click is no one's once let go in a
// tick that asked for none, and a battle, a scroll, an explosion or a power
// flash fills many ticks in a row.  Taken while the turn cannot stop, it
// waits until it can.
struct computer_turn_menu {
  click_catcher click;
  bool wanted = false;
};
computer_turn_menu& computer_menu() {
  static computer_turn_menu m;
  return m;
}

// The states a computer side's turn passes through.
bool computer_turn_under_way() {
  if (pturn < 0 || pturn > 3 || player[pturn].controller != CTRL_COMPUTER) return false;
  return var.state == PS_AI || var.state == PS_AI_POWERFLASH || var.state == PS_EXPLODES ||
         var.state == PS_NOTHING_HAPPENING;
}

void time_banner() {
  char text[48];
  std::snprintf(text, sizeof text, "Time Left: %-1ds", var.timeleft / 50);
  const int w = text_length(font, text);
  // The banner keeps out of the pointer's half of the screen.
  const int y = pointer_y() > 239 ? 0 : 468;
  buffer_rectfill(318 - w / 2, y, 318 - w / 2 + w + 4, y + 12, makecol(64, 64, 64), 0.75f);
  buffer_textout_centre_ex(normal, text, 320, y, makecol(255, 255, 255), 1.0f);
}

}  // namespace

bool one_team_left() {
  int team = -1;
  for (const _player& p : player) {
    if (p.playing != 1) continue;
    if (team == -1) team = p.team;
    else if (p.team != team) return false;
  }
  return true;
}

void pass_turn() {
  if (pturn < 0 || pturn > 3) pturn = 0;
  // Four steps at most: with no side playing the turn comes back to where it
  // was instead of searching for ever.
  for (int k = 0; k < 4; k++) {
    pturn = (pturn + 1) % 4;
    if (player[pturn].playing == 1) return;
  }
}

void watch_computer_turn_menu() {
  if (computer_turn_under_way() && computer_menu().click.anywhere(1)) computer_menu().wanted = true;
}

void init_logic() {
  if (pturn < 0 || pturn > 3) pturn = 0;
  _player& side = player[pturn];
  abandon_turn_actions();
  play_song(officer_music(side.number));
  var.cancelattack = var.cancelunload = var.cancelteleport = false;
  var.moved = 0;
  if (side.controller != CTRL_COMPUTER || side.units_in_play() < 1) var.state = PS_SCROLL_TO_HQ;
  check_scrolling(worldmap.scrollx, worldmap.scrolly);
  var.newturn = 0;
  if (!global.loadedgame)
    for (_player& p : player)
      if (p.playing == 1) p.ready_units();
  if (gameoptions.timelimit != TIMELIMIT_NONE) var.timeleft = gameoptions.timelimit;
  // A click waiting for the last computer turn's menu is no human's.
  if (side.controller != CTRL_COMPUTER) computer_menu().wanted = false;
  clear_explosions();
  clear_particles();
  if (!global.loadedgame) {
    const long long cash = (long long)side.cash + (long long)buildings_owned(pturn) * gameoptions.funds;
    side.cash = cash > CASH_MAX ? CASH_MAX : (int)cash;
    side.powered = 0;
    repair_units(pturn);
    decrease_gas(pturn);
  }
  if (global.loadedgame == 1) {
    var.timeleft = loaded_time;
    global.loadedgame = 0;
  }
  place_pointer(320, 240);
}

void set_computer_turn(computer_turn_function turn) { registered_computer_turn() = computer_turn_hook{turn, false}; }

int computer_turn(int p, bool reset) {
  computer_turn_hook& hook = registered_computer_turn();
  if (hook.turn) return hook.turn(p, reset);
  if (!hook.missing_logged) {
    hook.missing_logged = true;
    dordebug("No computer opponent is registered: computer sides pass their turns.");
  }
  return AIRET_TURNOVER;
}

void ai() {
  const int r = computer_turn(pturn);
  switch (r / 10) {
    case 1:
      var.state = PS_AI_POWERFLASH;
      break;
    case 2:
      break;
    case 3:
      var.state = PS_EXPLODES;
      break;
    default:
      // The turn may stop here for its menu, unless it has just ended or a
      // capture of a headquarters in this very tick has set the defeat
      // state: the quit menu must not take its place, or the defeated side's
      // units would never be removed.
      if (computer_menu().wanted && var.state == PS_AI && r % 10 != 1) {
        computer_menu().wanted = false;
        var.state = PS_AI_MENU;
      }
      break;
  }
  if (r % 10 == 1) {
    var.state = PS_NOTHING_HAPPENING;
    pass_turn();
    var.newturn = 1;
  }
}

void ai_menu() {
  static bool first = true;
  static _button items[2];
  // The menu has closed under the question: "Quit" ends the game, any other
  // answer hands the turn back to the computer where it stopped.
  if (quit_asked()) {
    const int answer = check_quit();
    if (answer == CONFIRM_YES) {
      // The next computer turn, in this game or another, starts afresh.
      computer_turn(pturn, true);
      var.state = PS_QUIT;
    } else if (answer == CONFIRM_NO) {
      var.state = PS_AI;
    }
    return;
  }
  if (first) {
    items[0].init(502, 2, 135, 28, "Quit to Menu", 0);
    items[1].init(502, 32, 135, 28, "Cancel", 0);
    place_pointer(570, 45);
    limit_pointer(500, 0, 639, 61);
    first = false;
  }
  buffer_menuback(500, 0, 639, 63, makecol(128, 128, 128), makecol(128, 128, 128), makecol(192, 192, 192), 0.8f);
  for (_button& b : items) b.check();
  if (items[0].clicked()) {
    first = true;
    free_pointer();
    ask_to_quit();
  } else if (items[1].clicked()) {
    first = true;
    var.state = PS_AI;
    free_pointer();
  }
}

int battle() {
  _unit* a = unit_of_code(var.attacker);
  _unit* d = unit_of_code(var.defender);
  if (!a || !d) {
    dordebug("battle: no unit for attacker " + std::to_string(var.attacker) + " or defender " +
             std::to_string(var.defender));
    var.state = PS_NOTHING_HAPPENING;
    return 0;
  }
  const int r = do_battle(a, d);
  if (r == 0) var.state = PS_NOTHING_HAPPENING;
  return r;
}

void windelay() {
  if (var.wincount > 0)
    var.wincount--;
  else
    var.state = PS_WINNER;
}

int powerflash() {
  const int r = do_powerflash(pturn);
  if (r == -1) var.state = PS_NOTHING_HAPPENING;
  return r;
}

int ai_powerflash() {
  const int r = do_powerflash(pturn);
  if (r == -1) var.state = PS_AI;
  return r;
}

int save_game() {
  const int r = do_savemenu();
  if (r == 0) var.state = PS_NOTHING_HAPPENING;
  return r;
}

void time_up() {
  time_up_state& s = time_up_statics();
  if (s.first) {
    s.t = 50;
    s.first = false;
    play_sound(SFX_TANKFIRE);
  }
  buffer_textout_centre_ex(big, "TIME UP", 320, 200, makecol(0, 0, 0), 1.0f);
  s.t--;
  if (s.t < 0) {
    var.newturn = 1;
    var.state = PS_NOTHING_HAPPENING;
    s.first = true;
  }
}

void defeat_sequence() {
  destroy_theplayers_units();
  if (var.state != PS_DEFEATED && turnstart_after_defeat) {
    turnstart_after_defeat = false;
    var.newturn = 1;
  }
}

void begin_play() {
  var.state = PS_NOTHING_HAPPENING;
  var.newturn = 1;
  global.newgame = 0;
  turnstart_after_defeat = false;
  computer_menu().wanted = false;
  reset_battle();
  // A game won in the middle of a computer turn leaves that turn open.
  computer_turn(pturn, true);
}

void check_defeats() {
  if (var.state == PS_NOTHING_HAPPENING || (var.state == PS_AI && !ai_unit_animating)) {
    for (int p = 0; p < 4; p++) {
      if (player[p].playing != 1 || !player[p].defeated(p)) continue;
      player[p].playing = 0;
      transform_buildings(p, -1);
      if (p == pturn) {
        pass_turn();
        turnstart_after_defeat = true;
      }
      var.state = PS_DEFEATED;
      var.defeated = p;
    }
  }
}

void draw_map_and_turn_clock() {
  if (var.state != PS_OPTIONS) worldmap.draw_tiles(true);

  if (gameoptions.timelimit == TIMELIMIT_NONE) {
    var.timeleft = 0;
  } else if (var.state != PS_TIME_UP && var.state != PS_AI && var.state != PS_AI_POWERFLASH &&
             var.state != PS_OPTIONS) {
    time_banner();
    if (var.timeleft <= 0) {
      pass_turn();
      // Whatever the turn left open (a menu, a choice, the drawn path) is
      // closed, so that the next opening starts afresh with a free pointer.
      abandon_turn_actions();
      var.state = PS_TIME_UP;
    }
  }
}

void run_explosions_and_clock() {
  if (var.state == PS_NOTHING_HAPPENING && check_explodes()) var.state = PS_EXPLODES;
  if (var.state != PS_OPTIONS) do_particles(worldmap.view_left(), worldmap.view_top());

  if (timed_state(var.state) && gameoptions.timelimit != TIMELIMIT_NONE) var.timeleft--;
}

bool run_shared_play_state() {
  switch (var.state) {
    case PS_BATTLE:
      battle();
      return true;
    case PS_UNIT_SELECTED:
      unit_selected();
      draw_mouse();
      return true;
    case PS_UNIT_MOVING:
      unit_moving();
      draw_mouse();
      return true;
    case PS_GENERAL_MENU:
      general_menu();
      draw_mouse();
      return true;
    case PS_ACTION_MENU:
      action_menu();
      draw_mouse();
      return true;
    case PS_BUILD_MENU:
      build_menu();
      draw_mouse();
      return true;
    case PS_UNIT_ATTACKING:
      unit_attacking();
      draw_mouse();
      return true;
    case PS_UNIT_UNLOADING:
      unit_unloading();
      draw_mouse();
      return true;
    case PS_UNIT_TELEPORTING:
      unit_teleporting();
      draw_mouse();
      return true;
    case PS_POWERFLASH:
      powerflash();
      return true;
    case PS_AI_POWERFLASH:
      ai_powerflash();
      return true;
    case PS_SCROLL_TO_HQ:
      scroll_to_hq(pturn);
      return true;
    case PS_WINDELAY:
      // A second pass of the particles makes them run at double speed.
      do_particles(worldmap.view_left(), worldmap.view_top());
      windelay();
      stop_music();
      return true;
    case PS_TIME_UP:
      time_up();
      return true;
    case PS_EXPLODES:
      if (do_explodes() == 1) var.state = PS_NOTHING_HAPPENING;
      return true;
    case PS_DEFEATED:
      defeat_sequence();
      return true;
    case PS_OPTIONS:
      if (do_gameoptions(true) == 0) var.state = PS_GENERAL_MENU;
      return true;
    case PS_AI_MENU:
      ai_menu();
      draw_mouse();
      return true;
    default:
      return false;
  }
}

bool fade_to_menu(int& t) {
  if (t <= 23) {
    buffer_rectfill(0, 0, 640, 480, makecol(0, 0, 0), (10.0f * t) / 255.0f);
    t++;
    return false;
  }
  buffer_clear_to_color(makecol(0, 0, 0));
  for (_player& p : player) p.reset();
  var.newturn = 1;
  global.newgame = 1;
  play_song(title_music);
  return true;
}

int logic() {
  static int t = 0;  // the fade counter of quitting

  if (global.newgame == 1) begin_play();
  if (var.newturn) {
    init_logic();
    debug_savegame();
    var.newturn = 0;
  }

  check_defeats();

  if (var.state == PS_NOTHING_HAPPENING && one_team_left()) {
    var.state = PS_WINDELAY;
    var.wincount = 20;
  }

  draw_map_and_turn_clock();
  run_explosions_and_clock();
  watch_computer_turn_menu();

  switch (var.state) {
    case PS_NOTHING_HAPPENING:
      nothing_happening();
      minimap.check();
      draw_mouse();
      break;
    case PS_SAVE_GAME:
      save_game();
      draw_mouse();
      break;
    case PS_QUIT:
      t = 0;
      var.state = PS_FADEOUT;
      break;
    case PS_WINNER:
      var.newturn = 1;
      return LOOP_WINNER;
    case PS_FADEOUT:
      if (fade_to_menu(t)) return LOOP_MENU;
      break;
    case PS_AI:
      ai();
      break;
    default:
      run_shared_play_state();
      break;
  }
  return LOOP_PLAY;
}
