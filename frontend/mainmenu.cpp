#include "frontend/mainmenu.h"

#include <allegro.h>

#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/globals.h"
#include "frontend/loadgame.h"
#include "frontend/mapselect.h"
#include "frontend/matchsettings.h"
#include "frontend/playersetup.h"
#include "presentation/commit.h"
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
  // What recovery refused, dropped or could not finish in the saved files
  // (at start-up, or since), wrapped for the box that says so in place of
  // the links until "OK".
  std::vector<std::string> notice;
  _button notice_ok;
  // Quit asked while the map editor holds changes not saved.
  _confirmbox quitting;
};

constexpr int NOTICE_WIDTH = 440, NOTICE_LINES = 22;

// Words laid into lines no wider than the box.
void wrap_into(std::vector<std::string>& lines, const std::string& text) {
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && normal.Width(longer) > NOTICE_WIDTH) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
}

int notice_height(const first_state& s) { return 12 * (int)s.notice.size() + 62; }

void take_notices(first_state& s) {
  const std::vector<std::string> fresh = take_recovery_notices();
  if (fresh.empty()) return;
  for (const std::string& n : fresh) {
    if ((int)s.notice.size() >= NOTICE_LINES - 2) continue;
    if (!s.notice.empty()) s.notice.push_back("");
    wrap_into(s.notice, n);
  }
  if ((int)s.notice.size() > NOTICE_LINES) {
    s.notice.resize(NOTICE_LINES - 1);
    s.notice.push_back("(More in dordebug.txt.)");
  }
  s.notice_ok.init(270, 240 - notice_height(s) / 2 + notice_height(s) - 28, 100, 20, "OK", 0);
}

// The box over the menu; true once "OK" closed it.
bool show_notice(first_state& s) {
  const int h = notice_height(s), top = 240 - h / 2;
  buffer_menuback(320 - NOTICE_WIDTH / 2 - 15, top, 320 + NOTICE_WIDTH / 2 + 15, top + h, makecol(64, 64, 64),
                  makecol(128, 128, 128), makecol(192, 192, 192), 1.0f);
  buffer_textout_centre_ex(normal, "Your saved files", 320, top + 8, makecol(255, 255, 255), 1.0f);
  for (size_t k = 0; k < s.notice.size(); k++)
    buffer_textout_centre_ex(normal, s.notice[k], 320, top + 26 + 12 * (int)k, makecol(0, 0, 0), 1.0f);
  s.notice_ok.check();
  return s.notice_ok.clicked();
}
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
  take_notices(s);
  if (!s.notice.empty()) {
    if (show_notice(s)) s.notice.clear();
    // Esc held while the box closes must not quit as well.
    s.esc_from_before = key[KEY_ESC] != 0;
    if (!justinit) draw_mouse();
    return MENU_MAIN;
  }
  if (s.quitting.open) {
    // In place of the links, as the notice is: none of them peeks out
    // around the box.
    const int answer = s.quitting.check();
    // The Esc that answered, held on, must not ask again.
    s.esc_from_before = key[KEY_ESC] != 0;
    if (answer == CONFIRM_YES) {
      s.first = true;
      return LOOP_QUIT;
    }
    draw_mouse();
    return MENU_MAIN;
  }
  for (int i = 0; i < 7; i++)
    if (links[i].offered) start[i].check();
  // Index order is the order the clicks are looked for: the first hit decides.
  for (int i = 0; i < 7; i++) {
    if (!links[i].offered) continue;
    const bool hit = start[i].clicked() || (i == 2 && key[KEY_ESC] && !s.esc_from_before);
    if (hit && links[i].result == LOOP_QUIT && map_edits_unsaved()) {
      ask_to_discard_map(s.quitting, 320, 240);
      break;
    }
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

bool& map_edits_unsaved() {
  static bool unsaved = false;
  return unsaved;
}

void ask_to_discard_map(_confirmbox& box, int cx, int cy) {
  box.ask({"Discard the unsaved map?", "Changes since the last save are lost."}, cx, cy, "Discard", "Keep",
          CONFIRM_NO);
}
