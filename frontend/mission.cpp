/*
 * Reads, checks and applies mission data, and runs the mission mode. `read_missionfile` parses a
 * mission's .dat into a `_missionfile`, checked against a map's size, side count and officer
 * count, without touching the game; `apply_missionfile` then writes it into `gameoptions`, `mis`
 * and `player`. `start_mission` reads the map header and the .dat before it loads the map for play
 * and applies the data, so a refused mission leaves the game in memory as it was. `mission`
 * dispatches each tick to the sub-screen of the current state, and `select_mission` runs the list,
 * its text and map preview, starting a mission and continuing a save.
 */
#include "frontend/mission.h"

#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "core/beaches.h"
#include "core/dorvane.h"
#include "core/globals.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "frontend/mapfile.h"
#include "frontend/mapunit.h"
#include "opponent/ai_types.h"
#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/listbox.h"
#include "presentation/mouse.h"
#include "kit/plainfile.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

_missiondata mis = {0, MODE_STANDARD, -1, -1, -1, -1, -1, 0};

namespace {

// Reads the words of a data file one at a time, each value checked as it comes.
struct mission_words {
  std::istream& in;
  std::string fault;

  // A word counts only when strtol takes all of it and the value fits an int: "12" passes, while
  // "12x", "" or an out-of-range value fail with a fault that names `what`.
  bool number(int& v, const std::string& what) {
    std::string w;
    if (!(in >> w)) {
      fault = "the file ends before " + what;
      return false;
    }
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (errno != 0 || end == w.c_str() || *end != '\0' || n < INT_MIN || n > INT_MAX) {
      fault = what + " reads \"" + w + "\", which is no whole number";
      return false;
    }
    v = (int)n;
    return true;
  }
  // A list runs to its -1 or to the end of the file.
  bool list(std::vector<int>& out, const std::string& what) {
    out.clear();
    for (;;) {
      std::string w;
      // The end of the file closes the list without a fault, so a missing -1 is accepted; the -1
      // itself is not stored.
      if (!(in >> w)) return true;
      errno = 0;
      char* end = nullptr;
      const long n = std::strtol(w.c_str(), &end, 10);
      if (errno != 0 || end == w.c_str() || *end != '\0' || n < INT_MIN || n > INT_MAX) {
        fault = "the list of " + what + " holds \"" + w + "\", which is no whole number";
        return false;
      }
      if (n == -1) return true;
      out.push_back((int)n);
    }
  }
};

bool tile_on_map(int x, int y, const _missionmap& m) { return x >= 0 && x < m.width && y >= 0 && y < m.height; }

// x is read before y, and a tile off the map is refused with the map's size in the fault.
bool read_tile(mission_words& r, int& x, int& y, const std::string& what, const _missionmap& m) {
  if (!r.number(x, what + " x") || !r.number(y, what + " y")) return false;
  if (!tile_on_map(x, y, m)) {
    r.fault = what + " (" + std::to_string(x) + ", " + std::to_string(y) + ") lies off the " +
              std::to_string(m.width) + " x " + std::to_string(m.height) + " map";
    return false;
  }
  return true;
}

// A unit code is side * 100 + slot: 213 is side 2, slot 13, while 150 (slot 50) and 400 (side 4)
// are refused.
bool read_units(mission_words& r, std::vector<int>& critical, const std::string& keyword) {
  std::vector<int> codes;
  if (!r.list(codes, keyword + " units")) return false;
  for (int c : codes) {
    // A code beyond the four sides' 50 slots would mark memory no unit owns.
    if (c < 0 || c / 100 > 3 || c % 100 > 49) {
      r.fault = keyword + " names unit " + std::to_string(c) + ", which is no side's slot";
      return false;
    }
    critical.push_back(c);
  }
  return true;
}

}  // namespace

// For example, (3, ".dat") gives "missions/mission3.dat".
std::string mission_path(int n, const char* ext) { return "missions/mission" + std::to_string(n) + ext; }

// Officers counted from `first_mission_character` on; never negative.
int mission_officer_count() {
  const int n = (int)character.size() - first_mission_character;
  return n > 0 ? n : 0;
}

// The first line is skipped and the second is kept as the orders, with a trailing CR dropped; the
// rest is keyword-driven, and checks that need the whole file run after the loop.
bool read_missionfile(std::istream& in, const _missionmap& m, _missionfile& f, std::string& fault) {
  f = _missionfile();
  std::string line;
  if (!std::getline(in, line) || !std::getline(in, f.orders)) {
    fault = "the file ends before its situation and orders";
    return false;
  }
  if (!f.orders.empty() && f.orders.back() == '\r') f.orders.pop_back();
  mission_words r{in, ""};
  bool ok = true;
  bool defend = false, conquer = false;
  std::string w;
  // The first fault ends the loop, and `r.fault` keeps its reason.
  while (ok && in >> w) {
    if (w == "-MODE-") {
      ok = r.number(f.mode, "the mode");
      // The mode is a set of condition bits; the DEFEND and CONQUER bits are tested after the
      // loop.
      if (ok && (f.mode < 1 || f.mode > 0x7f)) {
        r.fault = "the mode " + std::to_string(f.mode) + " names no condition";
        ok = false;
      }
    } else if (w == "-DAYS-") {
      ok = r.number(f.days, "the days");
      if (ok) f.days = held_to(f.days, -1, DAYS_MAX, "Mission data: the days");
    } else if (w == "-DEFEND-") {
      ok = read_tile(r, f.defendx, f.defendy, "the defend tile", m);
      // Records that a tile was read; it is required only when the mode has the DEFEND bit.
      defend = ok;
    } else if (w == "-CONQUER-") {
      ok = read_tile(r, f.conquerx, f.conquery, "the conquer tile", m);
      conquer = ok;
    } else if (w == "-PROTECT-" || w == "-KILL-") {
      ok = read_units(r, f.critical, w);
    } else if (w == "-OPPONENTS-") {
      ok = r.list(f.opponents, "opponents");
      // Set even when the read fails, which matters only on the success path.
      f.has_opponents = true;
      // At least one side must stay the user's.
      if (ok && (f.opponents.empty() || (int)f.opponents.size() > m.players - 1)) {
        r.fault = "-OPPONENTS- names " + std::to_string(f.opponents.size()) + " officers for a map of " +
                  std::to_string(m.players) + " sides";
        ok = false;
      }
      for (size_t j = 0; ok && j < f.opponents.size(); j++)
        if (f.opponents[j] < 0 || f.opponents[j] >= m.officers) {
          r.fault = "-OPPONENTS- names mission officer " + std::to_string(f.opponents[j]) + " of " +
                    std::to_string(m.officers);
          ok = false;
        }
    } else if (w == "-FUNDS-") {
      ok = r.number(f.funds, "the funds");
      if (ok) f.funds = held_to(f.funds, 0, FUNDS_MAX, "Mission data: the funds");
    } else if (w == "-STARTINGCASH-") {
      // One number per side of the map, in side order, so the vector's size is the map's side
      // count.
      f.startingcash.assign(m.players, 0);
      for (int i = 0; ok && i < m.players; i++) {
        const std::string what = "the cash of side " + std::to_string(i);
        ok = r.number(f.startingcash[i], what);
        if (ok) f.startingcash[i] = held_to(f.startingcash[i], 0, CASH_MAX, "Mission data: " + what);
      }
    } else if (w == "-TIME-") {
      ok = r.number(f.timelimit, "the turn time");
      if (ok) f.timelimit = held_timelimit(f.timelimit, "Mission data: the turn time");
    }
    // Any other word is a comment.
  }
  if (ok && !f.has_opponents) {
    r.fault = "no -OPPONENTS- list names the computer's sides";
    ok = false;
  }
  if (ok && (f.mode & MODE_DEFEND) && !defend) {
    r.fault = "the mode defends a tile but no -DEFEND- tile is given";
    ok = false;
  }
  if (ok && (f.mode & MODE_CONQUER) && !conquer) {
    r.fault = "the mode conquers a tile but no -CONQUER- tile is given";
    ok = false;
  }
  // Every failure sets `r.fault`, so on success the caller's `fault` comes back empty.
  fault = r.fault;
  return ok;
}

// Writes checked data into the game; it runs after the map is loaded, since it marks units and
// sets sides by `numplayers`.
void apply_missionfile(const _missionfile& f) {
  gameoptions.showdamage = true;
  gameoptions.funds = f.funds;
  gameoptions.timelimit = f.timelimit;
  mis.days = f.days;
  mis.conquerx = f.conquerx;
  mis.conquery = f.conquery;
  mis.mode = f.mode;
  mis.defendx = f.defendx;
  mis.defendy = f.defendy;
  // The code was split and range-checked by `read_units`.
  for (int c : f.critical) player[c / 100].units[c % 100].critical = 1;
  if (f.has_opponents) {
    const int k = (int)f.opponents.size();
    // Opponents take the last k sides: with 4 sides and 2 opponents, sides 2 and 3 become computer
    // sides, using mission officers `opponents[0]` and `opponents[1]`.
    mis.firstopponent = numplayers - k;
    for (int j = 0; j < k; j++) {
      const int side = mis.firstopponent + j;
      if (side < 0 || side > 3) continue;
      player[side].number = first_mission_character + f.opponents[j];
      player[side].controller = CTRL_COMPUTER;
    }
  }
  // Only listed sides get cash, and at most sides 0-3.
  for (size_t i = 0; i < f.startingcash.size() && i < 4; i++) player[i].cash = f.startingcash[i];
}

// Checks the .dat against the world map and `numplayers` as they are now, so the mission's map
// must already be loaded.
bool load_missiondata() {
  const std::string path = mission_path(mis.number, ".dat");
  game_file in(path);
  if (!in.is_open()) {
    dordebug("Unable to load the mission " + path + ": " + in.refusal());
    return false;
  }
  const _missionmap m{worldmap.length, worldmap.height, numplayers, mission_officer_count()};
  _missionfile f;
  std::string fault;
  if (!read_missionfile(in, m, f, fault)) {
    dordebug("Unable to load the mission " + path + ": " + fault + "; nothing loaded");
    return false;
  }
  apply_missionfile(f);
  return true;
}

bool start_mission(int n, std::string* why) {
  const std::string mappath = mission_path(n, ".map"), datpath = mission_path(n, ".dat");
  std::string reason;
  // Callers may pass no `why`; a local string then takes the reasons.
  if (!why) why = &reason;
  // Both files are read and checked before the game in memory is touched.
  _mapheader h;
  {
    game_file map(mappath);
    if (!map.is_open()) {
      *why = mappath + (map.missing() ? " cannot be opened" : ": " + map.refusal());
      dordebug("Unable to start the mission: " + *why);
      return false;
    }
    // Only the header is needed here: it gives the size and side count the .dat is checked
    // against.
    if (!read_map_header(map, h, mappath, why)) {
      *why = mappath + ": " + *why;
      return false;
    }
  }
  game_file dat(datpath);
  if (!dat.is_open()) {
    *why = datpath + (dat.missing() ? " cannot be opened" : ": " + dat.refusal());
    dordebug("Unable to start the mission: " + *why);
    return false;
  }
  const _missionmap m{h.width, h.height, h.players, mission_officer_count()};
  _missionfile f;
  std::string fault;
  if (!read_missionfile(dat, m, f, fault)) {
    dordebug("Unable to load the mission " + datpath + ": " + fault + "; nothing loaded");
    *why = datpath + ": " + fault;
    return false;
  }
  // Reached only when both files passed their checks.
  if (!load_map_for_play(mappath, "mission" + std::to_string(n), why)) {
    *why = mappath + ": " + *why;
    return false;
  }

  // `apply_missionfile` sets `mis.firstopponent`, which the team split below reads;
  // `read_missionfile` refuses a file with no opponents list, so it is always set on this path.
  mis.number = n;
  apply_missionfile(f);
  // Sides before the first opponent form team 0 and the rest team 1: with 3 sides and 1 opponent,
  // sides 0 and 1 are team 0 and side 2 is team 1.
  for (int i = 0; i < numplayers && i < 4; i++) player[i].team = i < mis.firstopponent ? 0 : 1;
  load_ai_from_file(mission_path(n, ".ai"));
  // The last game may have ended during another side's turn (a mission lost
  // to a computer move, say): a new mission opens on the user's first side.
  pturn = 0;
  // Marks a fresh game rather than a restored one.
  global.loadedgame = 0;
  global.newgame = 1;
  dordebug("Started mission " + std::to_string(n));
  return true;
}

// ---------------------------------------------------------------- the mode

namespace {

// Everything the list keeps between ticks, re-armed in one place on entry.
struct select_state {
  bool first = true;
  // Whether missionlist.txt opened; when not, the list shows one error line and selection is
  // ignored.
  bool ok = true;
  // Whether missions/mission.sav stood at entry, which decides whether "Continue" exists.
  bool canload = false;
  // The panel shows the map preview instead of the orders text.
  bool showmap = false;
  // The selection whose orders were last read; a change reloads the panel.
  int oldsel = -1;
  std::string text;
  _button back, start, situation, preview, load;
  // A damaged debug save is tried once per press of Z.
  bool zrefused = false;
  // Why the last start or continue was refused; shown until the next try.
  std::string refusal;
  _listbox files;
};
select_state& select_statics() {
  static select_state s;
  return s;
}


struct mission_mode_state {
  bool first = true;
  int missionstate = MISSION_SELECT;
};
mission_mode_state& mode_statics() {
  static mission_mode_state s;
  return s;
}

}  // namespace

int mission_state() { return mode_statics().missionstate; }

// Resets the mode to the list and makes the list and the other mission screens rebuild on their
// next tick.
void mission_rearm() {
  mode_statics() = mission_mode_state();
  select_statics().first = true;
  mission_screens_rearm();
}

// Each sub-screen returns the next state; any state not handled here, the list's exit among them,
// re-arms the mode and returns to the menu.
int mission() {
  mission_mode_state& s = mode_statics();
  if (s.first) {
    s.missionstate = MISSION_SELECT;
    s.first = false;
  }
  switch (s.missionstate) {
    case MISSION_SELECT:
      s.missionstate = select_mission();
      break;
    case MISSION_SELECTPLAYER:
      s.missionstate = select_missionplayers();
      break;
    case MISSION_INPROGRESS:
      s.missionstate = do_mission();
      break;
    case MISSION_COMPLETED:
      s.missionstate = victory();
      break;
    case MISSION_FAILED:
      s.missionstate = defeat();
      break;
    default:
      s.first = true;
      return LOOP_MENU;
  }
  return LOOP_MISSION;
}

// ------------------------------------------------------- the mission list

std::vector<std::string> read_mission_titles(std::istream& in) {
  std::vector<std::string> titles;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) titles.push_back(line);
  }
  return titles;
}

int select_mission() {
  select_state& st = select_statics();
  _listbox& files = st.files;

  // Rebuilds everything on the first tick after entry, so nothing from the last visit stays.
  if (st.first) {
    st.back = _button();
    st.start = _button();
    st.situation = _button();
    st.preview = _button();
    st.load = _button();
    st.oldsel = -1;
    st.ok = true;
    st.showmap = false;
    st.text.clear();
    st.zrefused = false;
    st.refusal.clear();
    game_file list("missions/missionlist.txt");
    st.ok = list.is_open();
    if (!st.ok && !list.missing())
      dordebug("Unable to load missions/missionlist.txt: " + list.refusal());
    st.back.init(10, 455, 100, 20, "Back", 0);
    st.start.init(530, 455, 100, 20, "Start Mission", 0);
    st.situation.init(290, 55, 120, 20, "Situation & Orders", 0);
    st.preview.init(420, 55, 100, 20, "Map Screen", 0);
    files.clear();
    files.init(50, 55, 200, 350);
    if (st.ok) {
      for (const std::string& t : read_mission_titles(list)) files.additem(t.c_str());
    } else {
      files.additem("Unable to load 'missionlist.txt'");
    }
    st.canload = stands("missions/mission.sav");
    if (st.canload) st.load.init(235, 455, 170, 20, "Continue Previous Mission", 0);
    // The preview must read its map anew: play may have replaced the world map.
    forget_minimap_preview();
    st.first = false;
  }

  if (glb.count > 10 && (int)glb.bitmaps.size() > 10) glb.draw(10, 0, 0, 1.0f);
  buffer_textout_centre_ex(big, "SELECT THE MISSION", 320, 420, makecol(0, 0, 0), 1.0f);

  files.check();
  st.back.check();
  if (st.back.clicked()) {
    st.first = true;
    return MISSION_EXIT;
  }

  const int s = files.getsel();
  if (st.ok && s >= 0 && s < files.count) {
    // The .dat is read again only when the selection changes; its second line is the orders, as in
    // `read_missionfile`.
    if (s != st.oldsel) {
      st.showmap = false;
      st.oldsel = s;
      st.text.clear();
      st.refusal.clear();
      game_file dat(mission_path(s, ".dat"));
      std::string line;
      if (dat.is_open() && std::getline(dat, line)) std::getline(dat, st.text);
      if (!st.text.empty() && st.text.back() == '\r') st.text.pop_back();
    }
    buffer_rectfill(291, 81, 614, 359, makecol(0, 0, 0), 0.65f);
    buffer_rect(290, 80, 615, 360, makecol(32, 32, 32), 1.0f);
    const char* title = files.selected();
    buffer_textout_ex(big, title ? title : "", 300, 90, makecol(255, 255, 255), 1.0f);
    // The completed marker is one file per mission number.
    if (stands("missions/completed" + std::to_string(s)))
      buffer_textout_ex(normal, "Complete", 300, 130, makecol(0, 255, 0), 1.0f);
    if (st.showmap)
      draw_minimap(340, 150, mission_path(s, ".map"));
    else
      multiline_textout_ex(normal, st.text, 300, 150, 303, makecol(255, 255, 255), 1.0f);
    st.start.check();
    st.situation.check();
    st.preview.check();
    if (st.situation.clicked()) st.showmap = false;
    if (st.preview.clicked()) st.showmap = true;
    if (st.start.clicked()) {
      if (start_mission(s, &st.refusal)) {
        st.first = true;
        return MISSION_SELECTPLAYER;
      }
      // The reason stays on screen until the selection changes or another try succeeds.
      st.refusal = "This mission cannot start: " + st.refusal + ".";
    }
  }
  if (!st.refusal.empty()) {
    buffer_rectfill(291, 366, 614, 446, makecol(0, 0, 0), 0.8f);
    multiline_textout_ex(normal, st.refusal, 300, 372, 303, makecol(255, 96, 96), 1.0f);
  }

  std::string savepath;
  if (st.canload) {
    st.load.check();
    if (st.load.clicked()) savepath = "missions/mission.sav";
  }
  const bool zheld = key[KEY_Z] != 0;
  if (!zheld) st.zrefused = false;
  // A click on "Continue" wins over a held Z in the same tick.
  if (savepath.empty() && zheld && !st.zrefused && stands("missions/missiondebug.sav"))
    savepath = "missions/missiondebug.sav";
  if (!savepath.empty()) {
    // A save that vanished or is damaged since the list was built keeps the
    // user on the list; the log names the fault.
    std::string why;
    if (load_mission(savepath, &why)) {
      st.first = true;
      global.loadedgame = 1;
      global.newgame = 1;
      return MISSION_INPROGRESS;
    }
    st.refusal = "The saved mission cannot be loaded: " + why + ".";
    // While Z stays held the damaged debug save is not tried again.
    if (savepath == "missions/missiondebug.sav") st.zrefused = true;
  }

  draw_mouse();
  return MISSION_SELECT;
}
