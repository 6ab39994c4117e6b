#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/savegame.h"
#include "frontend/loadgame.h"
#include "frontend/mapfile.h"
#include "frontend/mission.h"
#include "kit/plainfile.h"
#include "frontend/playersetup.h"
#include "opponent/ai_types.h"
#include "presentation/button.h"
#include "presentation/commit.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

const ol::Bitmap* portrait_of(int ch) {
  if (ch < 0 || ch >= (int)character.size() || !character[ch]) return nullptr;
  return character[ch]->avatar;
}

bool parse_int(const std::string& w, int& v) {
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(w.c_str(), &end, 10);
  if (errno != 0 || end == w.c_str() || *end != '\0' || n < INT_MIN || n > INT_MAX) return false;
  v = (int)n;
  return true;
}

// The values a mission save holds after the side to move, in file order.
struct mission_trailer {
  int number, funds, players, showdamage, timelimit, timeleft;
  int conquerx, conquery, days, defendx, defendy, firstopponent, mode;
};

bool tile_or_none(int x, int y, int w, int h) { return (x == -1 && y == -1) || (x >= 0 && x < w && y >= 0 && y < h); }

// Reads the whole save: the part it shares with a game save goes through the
// game's save reader, the mission trailer is checked here.
bool read_mission_save(std::istream& in, _savedgame& g, mission_trailer& m, std::string& fault) {
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  size_t p = 1;
  while (p < words.size() && words[p] != "pturn") p++;
  if (p + 1 >= words.size()) {
    fault = "the file ends before the side to move";
    return false;
  }
  const size_t first = p + 2;
  if (words.size() < first + 13) {
    fault = "the file ends before the mission's values";
    return false;
  }
  if (words.size() > first + 13) {
    fault = "the file goes on after the mission's condition bits";
    return false;
  }
  int v[13];
  static const char* const names[13] = {"the mission number", "the funds per building", "the player count",
                                        "the show-damage flag", "the turn time limit", "the time left",
                                        "the conquer tile x", "the conquer tile y", "the days left",
                                        "the defend tile x", "the defend tile y", "the first opponent",
                                        "the condition bits"};
  for (int i = 0; i < 13; i++)
    if (!parse_int(words[first + i], v[i])) {
      fault = std::string(names[i]) + " reads \"" + words[first + i] + "\", which is no whole number";
      return false;
    }
  m = mission_trailer{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};

  // The shared part, ended the way a game save ends so its reader takes it.
  std::ostringstream shared;
  for (size_t i = 0; i < first; i++) shared << words[i] << "\n";
  shared << m.funds << "\n" << m.showdamage << "\n" << m.timelimit << "\n" << m.timeleft << "\nmission\n";
  std::istringstream again(shared.str());
  if (!read_savegame(again, g, fault)) return false;
  // The shared reader held these to their ranges; the trailer keeps the same.
  m.funds = g.funds;
  m.timelimit = g.timelimit;
  m.timeleft = g.timeleft;
  m.days = held_to(m.days, -1, DAYS_MAX, "Mission save: the days left");

  if (m.number < 0) fault = "the mission number is " + std::to_string(m.number);
  else if (m.players < 2 || m.players > 4) fault = "the player count is " + std::to_string(m.players);
  else if (m.firstopponent < 1 || m.firstopponent >= m.players)
    fault = "the first opponent is side " + std::to_string(m.firstopponent) + " of " + std::to_string(m.players);
  else if (m.mode < 1 || m.mode > 0x7f) fault = "the condition bits " + std::to_string(m.mode) + " name no condition";
  else if (!tile_or_none(m.conquerx, m.conquery, g.width, g.height)) fault = "the conquer tile lies off the map";
  else if (!tile_or_none(m.defendx, m.defendy, g.width, g.height)) fault = "the defend tile lies off the map";
  else if (g.sides[g.pturn].playing != 1 || g.pturn >= m.players) fault = "the side to move does not play";
  return fault.empty();
}

// Each screen keeps its statics together so that it re-arms in one place.
struct save_state {
  bool first = true;
  _button ok, cancel;
  bool ask = false;
  bool saved = false;
  commit_outcome outcome = COMMIT_DONE;
};
save_state& save_statics() {
  static save_state s;
  return s;
}

struct briefing_state {
  bool first = true;
  int delay = 0;
  _button pbutton[4];
  _button back, ok;
};
briefing_state& briefing_statics() {
  static briefing_state s;
  return s;
}

// The tick counters of the two end screens, 0 between uses.
struct end_state {
  int victory = 0;
  int defeat = 0;
};
end_state& end_statics() {
  static end_state s;
  return s;
}


// The save lists each side's units in play in slot order and the reader
// gives them slots 0, 1, 2 ... in that order, so a side that lost units
// before saving gets them back in lower slots.  The marks of "-PROTECT-"
// and "-KILL-" therefore go into a side file of their own, by the unit's
// place in the save, and follow their units through a continue.
std::string marks_text() {
  std::ostringstream out;
  for (int p = 0; p < 4; p++) {
    if (player[p].everplaying != 1) continue;
    int place = 0;
    for (const _unit& u : player[p].units) {
      if (u.exists != 1) continue;
      if (u.critical == 1) out << p * 100 + place << "\n";
      place++;
    }
  }
  out << "-1\n";
  return out.str();
}

// The marks side file beside a save: false when it is missing or damaged,
// and then the data file's marks are used.
bool read_marks(const std::string& path, const _savedgame& g, std::vector<int>& codes, std::string& fault) {
  game_file in(path);
  if (!in.is_open()) {
    fault = in.missing() ? "it cannot be opened" : in.refusal();
    return false;
  }
  codes.clear();
  std::string w;
  while (in >> w) {
    int c = 0;
    if (!parse_int(w, c)) {
      fault = "it holds \"" + w + "\", which is no whole number";
      return false;
    }
    if (c == -1) return true;
    if (c < 0 || c / 100 > 3 || c % 100 >= (int)g.sides[c / 100].units.size()) {
      fault = "it names unit " + std::to_string(c) + ", which the save does not hold";
      return false;
    }
    codes.push_back(c);
  }
  fault = "it ends before its end marker";
  return false;
}

std::string mission_save_text(const std::string& caption) {
  std::ostringstream out;
  save_head(out, caption);
  out << mis.number << "\n";
  out << gameoptions.funds << "\n";
  out << numplayers << "\n";
  out << (gameoptions.showdamage ? 1 : 0) << "\n";
  out << gameoptions.timelimit << "\n";
  out << var.timeleft << "\n";
  out << mis.conquerx << "\n" << mis.conquery << "\n";
  out << mis.days << "\n";
  out << mis.defendx << "\n" << mis.defendy << "\n";
  out << mis.firstopponent << "\n";
  out << mis.mode << "\n";
  return out.str();
}

// One commit, as a game save: the mission save with its officers,
// portraits and unit marks, all new or all old.
commit_outcome commit_mission(const std::string& path, const std::string& caption, std::string& fault) {
  _commit c(path);
  put_currentcharacters(c, path);
  c.put(path + ".critical", marks_text());
  c.put(path, mission_save_text(caption));
  const commit_outcome saved = c.finish();
  fault = c.fault();
  return saved;
}

}  // namespace

commit_outcome save_mission_to_file(const std::string& path, const std::string& caption) {
  std::string fault;
  const commit_outcome saved = commit_mission(path, caption, fault);
  if (saved == COMMIT_FAILED) dordebug("Unable to save the mission " + path + ": " + fault);
  if (saved == COMMIT_PENDING) dordebug("Saved the mission " + path + " but for part of it: " + fault);
  return saved;
}

// The per-turn debug save says nothing when it cannot be written, as the
// game's own does.
void debug_mission() {
  std::string fault;
  commit_mission("missions/missiondebug.sav", "Debuggery", fault);
}

bool load_mission(const std::string& path, std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  // A save the program was stopped in is settled before it is read; one
  // that cannot be settled is part old, part new and is not read.
  if (!recover_commit(path)) {
    dordebug("Unable to load the mission save " + path + ": an interrupted save of it could not be finished; nothing loaded");
    *why = "an interrupted save of it could not be finished";
    return false;
  }
  game_file in(path);
  if (!in.is_open()) {
    dordebug("Unable to load the mission save " + path + ": " + in.refusal());
    *why = in.refusal();
    return false;
  }
  _savedgame g;
  mission_trailer m{};
  std::string fault;
  if (!read_mission_save(in, g, m, fault)) {
    dordebug("Unable to load the mission save " + path + ": " + fault + "; nothing loaded");
    *why = fault;
    return false;
  }
  in.close();
  // The mission's data file gives the marks and the opponents: it is checked
  // too before anything is replaced.
  const std::string datpath = mission_path(m.number, ".dat");
  game_file dat(datpath);
  if (!dat.is_open()) {
    const std::string fault = dat.missing() ? "cannot be opened" : dat.refusal();
    dordebug("Unable to load the mission save " + path + ": " + datpath + " " + fault + "; nothing loaded");
    *why = datpath + " " + fault;
    return false;
  }
  _missionfile f;
  if (!read_missionfile(dat, _missionmap{g.width, g.height, m.players, mission_officer_count()}, f, fault)) {
    dordebug("Unable to load the mission save " + path + ": " + datpath + ": " + fault + "; nothing loaded");
    *why = datpath + ": " + fault;
    return false;
  }

  std::vector<int> marks;
  if (read_marks(path + ".critical", g, marks, fault))
    f.critical = marks;
  else
    dordebug("Mission save " + path + ": the unit marks beside it are not used, as " + fault +
             "; the marks of " + datpath + " are");

  // The opponents lead the officers a new start of the mission gives them
  // until the save's officers file says otherwise: a file that is missing
  // or names fewer sides leaves them neither an earlier game's officers nor
  // the roster's first.
  const int k = (int)f.opponents.size();
  int mission_officer[4] = {-1, -1, -1, -1};
  for (_character*& c : currentcharacter) c = nullptr;
  for (int j = 0; j < k; j++) {
    const int side = m.players - k + j;
    if (side < 0 || side > 3) continue;
    mission_officer[side] = f.opponents[j];
    currentcharacter[side] = character[first_mission_character + f.opponents[j]];
  }
  apply_savegame(g, path);
  for (int side = 0; side < 4; side++)
    if (mission_officer[side] >= 0 && currentcharacter[side] == character[first_mission_character + mission_officer[side]])
      dordebug("Mission save " + path + ": no saved officer for side " + std::to_string(side) +
               "; it leads its mission officer " + std::to_string(mission_officer[side]));
  numplayers = m.players;
  mis.number = m.number;
  // What the save holds wins over the data file's own values; the file adds
  // the marks and the opponents.  Its starting cash is a new start's: the
  // sides keep the funds they had saved.
  f.startingcash.clear();
  f.funds = m.funds;
  f.timelimit = m.timelimit;
  f.days = m.days;
  f.conquerx = m.conquerx;
  f.conquery = m.conquery;
  f.defendx = m.defendx;
  f.defendy = m.defendy;
  f.mode = m.mode;
  apply_missionfile(f);
  gameoptions.showdamage = m.showdamage == 1;
  mis.firstopponent = m.firstopponent;
  worldmap.set_name("mission");
  load_ai_from_file(mission_path(m.number, ".ai"));
  dordebug("Loaded mission save " + path);
  return true;
}

// ------------------------------------------------------------ the save dialog

std::string mission_save_message(commit_outcome outcome) {
  if (outcome == COMMIT_FAILED) return "Unable to save the mission";
  if (outcome == COMMIT_PENDING) return "Saved; finished at the next start";
  return "Mission saved";
}

void save_mission() {
  save_state& st = save_statics();
  const int black = makecol(0, 0, 0);

  if (st.first) {
    st = save_state();
    st.ok.init(215, 215, 100, 20, "Save", 0);
    st.cancel.init(325, 215, 100, 20, "Cancel", 0);
    st.ask = stands("missions/mission.sav");
    st.first = false;
  }
  buffer_rect(200, 185, 440, 245, makecol(64, 64, 64), 1.0f);
  buffer_rect(199, 184, 441, 246, makecol(128, 128, 128), 1.0f);
  buffer_rect(198, 183, 442, 247, makecol(64, 64, 64), 1.0f);
  buffer_rectfill(201, 186, 439, 244, makecol(128, 128, 128), 1.0f);

  if (st.ask) {
    buffer_textout_centre_ex(normal, "Overwrite previous save?", 320, 195, black, 1.0f);
    st.ok.check();
    st.cancel.check();
    if (st.ok.clicked()) {
      st.ask = false;
    } else if (st.cancel.clicked()) {
      st.first = true;
      var.state = PS_NOTHING_HAPPENING;
    }
  } else if (st.saved) {
    // A save that could not be written says so: the old one is still in
    // place; one the system refused in part is finished at the next start.
    buffer_textout_centre_ex(normal, mission_save_message(st.outcome), 320, 195, black, 1.0f);
    st.ok.check();
    if (st.ok.clicked()) {
      st.first = true;
      var.state = PS_NOTHING_HAPPENING;
    }
  } else {
    st.outcome = save_mission_to_file("missions/mission.sav", "Mission");
    counter = 0;
    st.ok.init(215, 215, 210, 20, "OK", 0);
    st.saved = true;
  }
}

// ----------------------------------------------------------------- briefing

int select_missionplayers() {
  briefing_state& st = briefing_statics();
  const int n = numplayers < 0 ? 0 : numplayers > 4 ? 4 : numplayers;
  const int officers = player_officer_count();

  if (st.first) {
    st = briefing_state();
    st.delay = 30;
    for (int i = 0; i < n; i++) {
      if (i < mis.firstopponent) {
        // With no player officers in the roster the side has none, and
        // "Start" waits until it has.
        const int ch = officers > 0 ? i % officers : -1;
        player[i].number = ch;
        currentcharacter[i] = ch >= 0 ? character[ch] : nullptr;
        st.pbutton[i].init(i * 100 + 50, 55, 80, 80, "", portrait_of(ch), 0);
      } else {
        const int ch = player[i].number;
        currentcharacter[i] = ch >= 0 && ch < (int)character.size() ? character[ch] : nullptr;
        st.pbutton[i].init(480 - i * 100, 230, 80, 80, "", portrait_of(ch), 0);
        st.pbutton[i].active = false;
      }
    }
    st.back.init(10, 455, 100, 20, "Back", 0);
    st.ok.init(530, 455, 100, 20, "Start", 0);
    st.first = false;
  }

  if (glb.count > 20 && (int)glb.bitmaps.size() > 20) glb.draw(20, 0, 0, 1.0f);
  bool every_side_led = true;
  for (int i = 0; i < n; i++) {
    _button& b = st.pbutton[i];
    buffer_rect(b.x - 1, b.y - 1, b.x + 80, b.y + 80, makecol(64, 64, 64), 1.0f);
    b.check();
    if (b.mouseover()) description(player[i].number, 320, 380);
    if (i < mis.firstopponent && b.clicked() && st.delay == 0 && officers > 0) {
      int ch = player[i].number + 1;
      if (ch >= officers || ch < 0) ch = 0;
      player[i].number = ch;
      currentcharacter[i] = character[ch];
      b.init(b.x, b.y, 80, 80, "", portrait_of(ch), 0);
    }
    if (!currentcharacter[i]) every_side_led = false;
  }
  st.back.check();
  st.ok.check();
  draw_mouse();
  if (st.delay > 0) st.delay--;
  if (st.back.clicked()) {
    st.first = true;
    return MISSION_SELECT;
  }
  if (st.ok.clicked() && every_side_led) {
    st.first = true;
    return MISSION_INPROGRESS;
  }
  return MISSION_SELECTPLAYER;
}

// -------------------------------------------------------------- end screens

namespace {

int end_screen(int& time, bool won) {
  const int grey64 = makecol(64, 64, 64), grey128 = makecol(128, 128, 128), grey192 = makecol(192, 192, 192);
  // The first tick already draws the first step of the shutters.
  if (time == 0) time = 1;
  if (time < 60) {
    const int v = 60 - time;
    buffer_rectfill(0, 0, time * 319 / 60, 480, grey64, 1.0f);
    buffer_vline(time * 320 / 60, 0, 480, grey128, 1.0f);
    buffer_vline(time * 321 / 60, 0, 480, grey192, 1.0f);
    buffer_rectfill(320 + v * 321 / 60, 0, 640, 480, grey64, 1.0f);
    buffer_vline(320 + v * 320 / 60, 0, 480, grey128, 1.0f);
    buffer_vline(319 + v * 320 / 60, 0, 480, grey192, 1.0f);
    time++;
  } else if (time < 128) {
    buffer_clear_to_color(makecol(128 - time, 128 - time, 128 - time));
    time++;
  } else if (time < 168) {
    time++;
  } else {
    if (time == 168) play_sound(won ? SFX_WIN : SFX_DEFEAT);
    time = 169;
    if (won)
      buffer_textout_centre_ex(big, "Victory!", 320, 200, makecol(255, 255, 255), 1.0f);
    else
      buffer_textout_centre_ex(big, "Defeat", 320, 200, grey128, 1.0f);
    buffer_textout_centre_ex(normal, "Press Enter", 320, 400, makecol(255, 255, 255), 1.0f);
  }
  if (key[KEY_ENTER]) {
    place_pointer(320, 240);
    time = 0;
    for (_player& p : player) p.reset();
    if (won) {
      const std::string mark = "missions/completed" + std::to_string(mis.number);
      std::string why;
      std::FILE* f = open_plain_for_writing(mark, false, &why);
      if (f)
        std::fclose(f);
      else
        dordebug("Unable to mark the mission as completed: " + mark + " cannot be created: " + why);
    }
    return MISSION_EXIT;
  }
  return won ? MISSION_COMPLETED : MISSION_FAILED;
}

}  // namespace

int victory() { return end_screen(end_statics().victory, true); }

int defeat() { return end_screen(end_statics().defeat, false); }

void mission_screens_rearm() {
  save_statics() = save_state();
  briefing_statics() = briefing_state();
  end_statics() = end_state();
}
