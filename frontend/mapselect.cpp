#include "frontend/mapselect.h"

#include <allegro.h>

#include <string>

#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "frontend/maplist.h"
#include "frontend/mapunit.h"
#include "opponent/ai_types.h"
#include "presentation/draw.h"
#include "presentation/listbox.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

namespace {
struct mapselect_state {
  bool first = true;
  int lastsel = -1;
  int mapnum = 0;
  int players = 0;
  bool refused = false;  // the highlighted map was refused: its reason is shown instead
  std::string why;
  _listbox mapbox;
};
mapselect_state& selection_screen() {
  static mapselect_state s;
  return s;
}

// Reads the player count of a map's header and checks its tiles, so a map
// that "Next" would refuse says why as soon as it is highlighted.  A file
// that does not open leaves the count shown before.
void header_players(const std::string& path, mapselect_state& s) {
  _mapheader h;
  std::string why;
  const int found = check_map_file(path, h, why);
  if (found == MAP_UNOPENED) return;
  s.refused = found == MAP_REFUSED;
  s.why = why;
  if (!s.refused) s.players = h.players;
}
}  // namespace

int do_load() {
  mapselect_state& s = selection_screen();
  if (s.first) {
    opt[0].init(10, 455, 100, 20, "Back", 0);
    opt[1].init(530, 455, 100, 20, "Next", 0);
    dordebug("Loading the list of maps...");
    refresh_maplist();
    dordebug("  ...done");
    s.mapnum = (int)maplist.size();
    s.lastsel = -1;
    s.refused = false;
    s.why.clear();
    s.mapbox.init(195, 55, 175, 330);
    s.mapbox.clear();
    if (s.mapnum > 0)
      for (const std::string& n : maplist) s.mapbox.additem(n.c_str());
    else
      s.mapbox.additem("NO MAPS FOUND!");
    // A game or the editor may have replaced the world map since the last
    // visit, so the preview reads its file again.
    forget_minimap_preview();
    s.first = false;
  }

  glb.draw(10, 0, 0, 1.0f);
  buffer_textout_ex(big, "SELECT THE BATTLEGROUND", 180, 410, makecol(0, 0, 0), 1.0f);

  s.mapbox.check();
  opt[0].check();
  if (opt[0].clicked()) {
    s.first = true;
    return MENU_MAIN;
  }

  const int sel = s.mapbox.getsel();
  if (s.mapnum > 0 && sel >= 0 && s.mapbox.selected()) {
    const std::string name = s.mapbox.selected();
    const std::string path = "maps/" + name + ".map";
    if (sel != s.lastsel) {
      s.lastsel = sel;
      header_players(path, s);
    }
    opt[1].check();
    if (opt[1].clicked()) {
      if (load_map_for_play(path, name, &s.why)) {
        load_ai(name);
        s.first = true;
        return MENU_PLAYERS;
      }
      s.refused = true;
    }
    buffer_rectfill(391, 146, 609, 384, makecol(0, 0, 0), 1.0f);
    buffer_rect(390, 145, 610, 385, makecol(32, 32, 32), 1.0f);
    buffer_textout_ex(normal, name, 400, 150, makecol(255, 255, 255), 1.0f);
    if (!s.refused) {
      buffer_textout_ex(normal, std::to_string(s.players) + " Players", 400, 163, makecol(255, 255, 255), 1.0f);
      draw_minimap(400, 178, path);
    } else {
      multiline_textout_ex(normal, "This map cannot be played: " + s.why + ".", 400, 170, 200,
                           makecol(255, 96, 96), 1.0f);
    }
  }

  draw_mouse();
  return MENU_MAPSELECT;
}

void mapselect_rearm() {
  mapselect_state& s = selection_screen();
  s.first = true;
  s.lastsel = -1;
  s.mapnum = 0;
  s.players = 0;
  s.refused = false;
  s.why.clear();
  s.mapbox.clear();
}
