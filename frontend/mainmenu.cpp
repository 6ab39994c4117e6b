#include "frontend/mainmenu.h"

#include <allegro.h>

#include "core/dorvane.h"
#include "core/globals.h"
#include "frontend/loadgame.h"
#include "frontend/mapselect.h"
#include "frontend/matchsettings.h"
#include "frontend/playersetup.h"
#include "presentation/draw.h"
#include "presentation/gameoptions.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

_button start[7];
_button opt[8];

namespace {
struct menu_state_t {
  int menunum = MENU_MAIN;
  // The intro's last tick makes the first call, so the song starts on the
  // second tick the front end is really shown.
  int startsongin = 2;
};
menu_state_t& machine() {
  static menu_state_t s;
  return s;
}

struct link_place {
  const char* caption;
  int x, y;
  int result;
  bool offered;
};
// Index order of `start`; the result of each link when clicked.
const link_place links[7] = {
    {"Skirmish", 370, 125, MENU_MAPSELECT, true},
    {"Load Game", 357, 160, MENU_LOADGAME, true},
    {"Quit", 322, 265, LOOP_QUIT, true},
    {"Options", 305, 320, MENU_OPTIONS, true},
    {"Map Editor", 290, 370, LOOP_MAPEDIT, menu_offers_mapeditor},
    {"Player Editor", 280, 400, LOOP_PLAYEREDIT, menu_offers_playereditor},
    {"Missions", 340, 210, LOOP_MISSION, menu_offers_missions},
};

struct first_state {
  bool first = true;
  int x = 0;
  // Esc was already down when the menu opened: the press that left the map
  // editor with Esc must not quit the program too.
  bool esc_from_before = false;
};
first_state& mainscreen() {
  static first_state s;
  return s;
}

int run_state(int state) {
  switch (state) {
    case MENU_MAIN:
      return do_first();
    case MENU_MAPSELECT:
      return do_load();
    case MENU_PLAYERS:
      return do_options();
    case MENU_OPTIONS:
      return do_gameoptions(false);
    case MENU_LOADGAME:
      return do_gameload();
    case MENU_GAMESETTINGS:
      return ingame_options();
  }
  return MENU_MAIN;
}
}  // namespace

int menu_state() { return machine().menunum; }

int menu() {
  menu_state_t& s = machine();
  if (s.startsongin == 0) {
    play_song(title_music);
    s.startsongin = -1;
  } else if (s.startsongin > 0) {
    s.startsongin--;
  }
  if (s.menunum >= MENU_MAIN && s.menunum <= MENU_GAMESETTINGS) {
    s.menunum = run_state(s.menunum);
    return LOOP_MENU;
  }
  if (s.menunum == LOOP_QUIT) return LOOP_QUIT;
  // A screen chose a main-loop mode last tick: hand it over now, and come
  // back to the main menu whenever the front end is entered again.
  const int mode = s.menunum;
  s.menunum = MENU_MAIN;
  return mode;
}

int do_first() {
  first_state& s = mainscreen();
  bool justinit = false;
  if (s.first) {
    for (int i = 0; i < 7; i++) start[i].init(links[i].x, links[i].y, 100, 20, links[i].caption, 1);
    s.first = false;
    s.x = (640 - glb.bmp(0)->Width()) / 2;
    s.esc_from_before = key[KEY_ESC] != 0;
    justinit = true;
  }
  if (!key[KEY_ESC]) s.esc_from_before = false;
  glb.draw(0, s.x, 100, 1.0f);
  glb.draw(1, 58, 0, 1.0f);
  for (int i = 0; i < 7; i++)
    if (links[i].offered) start[i].check();
  // Index order is the order the clicks are looked for: the first hit decides.
  for (int i = 0; i < 7; i++) {
    if (!links[i].offered) continue;
    const bool hit = start[i].clicked() || (i == 2 && key[KEY_ESC] && !s.esc_from_before);
    if (hit) {
      s.first = true;
      return links[i].result;
    }
  }
  if (!justinit) draw_mouse();
  return MENU_MAIN;
}

void menu_rearm() {
  machine() = menu_state_t();
  mainscreen() = first_state();
}
