#include "frontend/loadgame.h"

#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/beaches.h"
#include "core/globals.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "core/savegame.h"
#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "opponent/ai_types.h"
#include "presentation/button.h"
#include "presentation/commit.h"
#include "presentation/confirm.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/ownfiles.h"
#include "presentation/particle.h"
#include "presentation/settings.h"

namespace {

const char* const DEBUG_SAVE = "saves/gamedebug.sav";

// Values the unit slots hold in shorts: anything wider can only be damage.
constexpr int SHORT_MIN = -32768;
constexpr int SHORT_MAX = 32767;

// Reads the whitespace-separated words of a save one at a time, each value
// checked as it comes, and remembers the first fault.
struct save_words {
  std::istream& in;
  std::string fault;

  bool word(std::string& w, const std::string& what) {
    if (in >> w) return true;
    fault = "the file ends before " + what;
    return false;
  }
  // A label is read and not compared: only the order of the values counts.
  bool label(const std::string& what) {
    std::string w;
    return word(w, "the label of " + what);
  }
  bool number(int& v, const std::string& what, long lo = INT_MIN, long hi = INT_MAX) {
    std::string w;
    if (!word(w, what)) return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (errno != 0 || end == w.c_str() || *end != '\0') {
      fault = what + " reads \"" + w + "\", which is no whole number";
      return false;
    }
    if (n < lo || n > hi) {
      fault = what + " is " + w + ", outside " + std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    }
    v = (int)n;
    return true;
  }
  bool real(float& v, const std::string& what, float lo, float hi) {
    std::string w;
    if (!word(w, what)) return false;
    char* end = nullptr;
    const float f = std::strtof(w.c_str(), &end);
    if (end == w.c_str() || *end != '\0' || !std::isfinite(f)) {
      fault = what + " reads \"" + w + "\", which is no number";
      return false;
    }
    if (f < lo || f > hi) {
      fault = what + " is " + w + ", outside " + std::to_string((int)lo) + " to " + std::to_string((int)hi);
      return false;
    }
    v = f;
    return true;
  }
  bool labelled(int& v, const std::string& what, long lo = INT_MIN, long hi = INT_MAX) {
    return label(what) && number(v, what, lo, hi);
  }
  // A value the game never makes but that harms nothing when held to its
  // range: read, and held there with a line in the log.
  bool held(int& v, const std::string& what, long lo, long hi) {
    if (!number(v, what)) return false;
    v = held_to(v, lo, hi, "Save: " + what);
    return true;
  }
  bool labelled_held(int& v, const std::string& what, long lo, long hi) { return label(what) && held(v, what, lo, hi); }
  bool labelled_real(float& v, const std::string& what, float lo, float hi) {
    return label(what) && real(v, what, lo, hi);
  }
};

// A carried unit's type must name one of the eighteen whenever the slot is
// in use; an empty slot holds -1 there.
bool check_cargo(save_words& r, int loaded, int type, float health, const std::string& what) {
  if (loaded == 1 && type < 0) {
    r.fault = what + " is loaded but holds no unit type";
    return false;
  }
  if (loaded == 1 && (health < 0 || health > 10)) {
    r.fault = what + " holds a unit with health outside 0 to 10";
    return false;
  }
  return true;
}

bool read_unit(save_words& r, _savedunit& u, int width, int height, const std::string& who) {
  if (!r.labelled(u.type, who + " type", 0, 17)) return false;
  if (!r.labelled(u.tilex, who + " tile x", 0, width - 1)) return false;
  if (!r.labelled(u.tiley, who + " tile y", 0, height - 1)) return false;
  if (!r.labelled_real(u.health, who + " health", 0, 10)) return false;
  if (!r.labelled(u.ammo, who + " ammunition", SHORT_MIN, SHORT_MAX)) return false;
  if (!r.labelled(u.gas, who + " fuel", SHORT_MIN, SHORT_MAX)) return false;
  if (!r.labelled(u.ready, who + " ready flag", 0, 1)) return false;
  if (!r.labelled(u.capturing, who + " capture progress", SHORT_MIN, SHORT_MAX)) return false;
  if (!r.labelled(u.submerged, who + " submerged flag", 0, 1)) return false;
  for (int s = 0; s < 2; s++) {
    const std::string slot = who + " transport slot " + std::to_string(s);
    if (!r.labelled(u.loaded[s], slot + " loaded flag", 0, 1)) return false;
    if (!r.labelled(u.loadtype[s], slot + " type", -1, 17)) return false;
    if (!r.labelled_real(u.loadhealth[s], slot + " health", -1, 10)) return false;
    if (!r.labelled(u.loadammo[s], slot + " ammunition", SHORT_MIN, SHORT_MAX)) return false;
    if (!r.labelled(u.loadgas[s], slot + " fuel", SHORT_MIN, SHORT_MAX)) return false;
    if (!r.labelled(u.subloaded[s], slot + " inner loaded flag", 0, 1)) return false;
    if (!r.labelled(u.subtype[s], slot + " inner type", -1, 17)) return false;
    if (!r.labelled_real(u.subhealth[s], slot + " inner health", -1, 10)) return false;
    if (!r.labelled(u.subammo[s], slot + " inner ammunition", SHORT_MIN, SHORT_MAX)) return false;
    if (!r.labelled(u.subgas[s], slot + " inner fuel", SHORT_MIN, SHORT_MAX)) return false;
    if (!check_cargo(r, u.loaded[s], u.loadtype[s], u.loadhealth[s], slot)) return false;
    if (!check_cargo(r, u.subloaded[s], u.subtype[s], u.subhealth[s], slot + " inner slot")) return false;
  }
  return true;
}

bool read_side(save_words& r, _savedside& s, int p, int width, int height) {
  const std::string who = "side " + std::to_string(p);
  if (!r.labelled(s.playing, who + " playing flag", 0, 1)) return false;
  if (!r.labelled(s.everplaying, who + " took-part flag", 0, 1)) return false;
  if (s.playing == 1 && s.everplaying != 1) {
    r.fault = who + " plays without having taken part";
    return false;
  }
  if (s.everplaying != 1) return true;
  int n = 0;
  // The turn music is named after it, one above.
  if (!r.labelled_held(s.number, who + " officer", -1, OFFICER_INDEX_MAX)) return false;
  if (!r.labelled_held(s.cash, who + " cash", 0, CASH_MAX)) return false;
  if (!r.labelled_held(s.power, who + " power meter", 0, POWER_NEEDED_MAX)) return false;
  if (!r.labelled(s.controller, who + " controller", CTRL_HUMAN, CTRL_COMPUTER)) return false;
  if (!r.labelled(s.powered, who + " power flag", 0, 1)) return false;
  if (!r.labelled(n, who + " unit count", 0, 50)) return false;
  if (!r.labelled_held(s.team, who + " team", 0, TEAM_MAX)) return false;
  if (!r.labelled_held(s.tookturn, who + " turns taken", 0, TOOKTURN_MAX)) return false;
  s.units.resize(n);
  for (int i = 0; i < n; i++)
    if (!read_unit(r, s.units[i], width, height, who + " unit " + std::to_string(i))) return false;
  return true;
}

// A side that took part leads an officer; when the save's officer file did
// not give one, the side's roster officer stands in so play never meets a
// side without one.
void ensure_officers(const _savedgame& g) {
  for (int p = 0; p < 4; p++) {
    if (g.sides[p].everplaying != 1 || currentcharacter[p]) continue;
    const int ch = g.sides[p].number;
    const int officers = first_mission_character < (int)character.size() ? first_mission_character
                                                                          : (int)character.size();
    if (ch >= 0 && ch < officers && character[ch]) {
      currentcharacter[p] = character[ch];
      dordebug("Loaded game: side " + std::to_string(p) + " leads roster officer " + std::to_string(ch));
    } else if (!character.empty() && character[0]) {
      currentcharacter[p] = character[0];
      dordebug("Loaded game: side " + std::to_string(p) + " has no officer; it leads the roster's first");
    }
  }
}

// A side's meter never runs past its own officer's power cost (the battles
// cap it there, and the general menu offers the power only at that value).
// A save may hold any meter the widest officer allows, so once the officers
// are known a meter above its officer's cost is held to it.
void hold_meters_to_officers() {
  for (int p = 0; p < 4; p++) {
    const _character* c = currentcharacter[p];
    if (player[p].everplaying != 1 || !c || player[p].power <= c->powneeded) continue;
    dordebug("Loaded game: side " + std::to_string(p) + " power meter is " + std::to_string(player[p].power) +
             ", above its officer's cost of " + std::to_string(c->powneeded) + "; read as " +
             std::to_string(c->powneeded));
    player[p].power = c->powneeded;
  }
}

}  // namespace

bool read_savegame(std::istream& in, _savedgame& g, std::string& fault) {
  save_words r{in, ""};
  g = _savedgame();
  bool ok = r.word(g.caption, "the caption") && r.number(g.width, "the map width", 1, MAP_MAX_L) &&
            r.number(g.height, "the map height", 1, MAP_MAX_H);
  if (ok) {
    g.tiles.assign((size_t)g.width * g.height, 0);
    for (int y = 0; ok && y < g.height; y++)
      for (int x = 0; ok && x < g.width; x++) {
        const std::string where = "tile (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        int code = 0;
        ok = r.number(code, where, 0);
        if (ok && !tile_code_known(code)) {
          r.fault = where + " has code " + std::to_string(code) + ", which names no tile";
          ok = false;
        }
        if (ok) g.tiles[(size_t)y * g.width + x] = code;
      }
  }
  for (int p = 0; ok && p < 4; p++) ok = read_side(r, g.sides[p], p, g.width, g.height);
  if (ok) ok = r.labelled(g.pturn, "the side to move", 0, 3);
  if (ok && g.sides[g.pturn].playing != 1) {
    r.fault = "side " + std::to_string(g.pturn) + " is to move but no longer plays";
    ok = false;
  }
  ok = ok && r.held(g.funds, "the funds per building", 0, FUNDS_MAX) &&
       r.number(g.showdamage, "the show-damage flag", 0, 1) && r.number(g.timelimit, "the turn time limit") &&
       r.held(g.timeleft, "the time left", 0, TIMELIMIT_MAX);
  if (ok) g.timelimit = held_timelimit(g.timelimit, "Save: the turn time limit");
  if (ok) {
    // The writer ends the time left with a line feed and then the map name;
    // without it the file was cut short inside its last number.
    std::string rest;
    if (!std::getline(in, rest)) {
      r.fault = "the file ends before the map name";
      ok = false;
    } else if (!std::getline(in, g.mapname)) {
      g.mapname.clear();
    }
  }
  fault = r.fault;
  return ok;
}

void apply_savegame(const _savedgame& g, const std::string& path) {
  worldmap.reset();
  worldmap.length = g.width;
  worldmap.height = g.height;
  for (int y = 0; y < g.height; y++)
    for (int x = 0; x < g.width; x++) {
      const int code = g.tiles[(size_t)y * g.width + x];
      worldmap.tiles[x][y].change_type(code / 100, code % 100);
    }
  for (int p = 0; p < 4; p++) {
    const _savedside& s = g.sides[p];
    _player& pl = player[p];
    pl.clear_units();
    pl.playing = s.playing;
    pl.everplaying = s.everplaying;
    if (s.everplaying != 1) continue;
    pl.number = s.number;
    pl.cash = s.cash;
    pl.power = s.power;
    pl.controller = s.controller;
    pl.powered = s.powered;
    pl.team = s.team;
    pl.tookturn = s.tookturn;
    for (const _savedunit& su : s.units) {
      const int slot = pl.create_unit(su.type, su.tilex, su.tiley, p);
      if (slot < 0) continue;
      _unit& u = pl.units[slot];
      u.health = su.health;
      u.ammo = (short)su.ammo;
      u.gas = (short)su.gas;
      u.ready = (short)su.ready;
      u.capturing = (short)su.capturing;
      u.submerged = (short)su.submerged;
      for (int k = 0; k < 2; k++) {
        _loadslot& l = u.load[k];
        l.loaded = (short)su.loaded[k];
        l.type = (short)su.loadtype[k];
        l.health = su.loadhealth[k];
        l.ammo = (short)su.loadammo[k];
        l.gas = (short)su.loadgas[k];
        l.subloaded = (short)su.subloaded[k];
        l.subtype = (short)su.subtype[k];
        l.subhealth = su.subhealth[k];
        l.subammo = (short)su.subammo[k];
        l.subgas = (short)su.subgas[k];
      }
    }
  }
  load_saved_characters(path.c_str());
  ensure_officers(g);
  hold_meters_to_officers();
  pturn = g.pturn;
  gameoptions.funds = g.funds;
  gameoptions.showdamage = g.showdamage == 1;
  gameoptions.timelimit = g.timelimit;
  loaded_time = g.timeleft;
  worldmap.set_name(g.mapname);
  global.loadedgame = 1;
  get_connected_beaches();
  get_teleports();
  global.newgame = 1;
  minimap.create();
  clear_particles();
}

bool load_savegame(const std::string& path, std::string* why) {
  // A save the program was stopped in is settled before it is read; one
  // that cannot be settled is part old, part new and is not read.
  if (!recover_commit(path)) {
    dordebug("Unable to load " + path + ": an interrupted save of it could not be finished; nothing loaded");
    if (why) *why = "an interrupted save of it could not be finished";
    return false;
  }
  game_file in(path);
  if (!in.is_open()) {
    dordebug("Unable to load " + path + ": " + in.refusal());
    if (why) *why = in.refusal();
    return false;
  }
  _savedgame g;
  std::string fault;
  if (!read_savegame(in, g, fault)) {
    dordebug("Unable to load " + path + ": " + fault + "; nothing loaded");
    if (why) *why = fault;
    return false;
  }
  in.close();
  // An officer a side led in an earlier game is not this save's: without
  // the save's officers file each side leads the roster officer it names.
  for (_character*& c : currentcharacter) c = nullptr;
  apply_savegame(g, path);
  // The profile is the map's; a mission save picks its mission's instead.
  if (ai_name_is_safe(g.mapname)) {
    load_ai(g.mapname);
  } else {
    // The name only picks the profile beside the map; one that would reach
    // another folder gets the profile that buys nothing.
    dordebug("Loaded game " + path + ": map name " + g.mapname + " leaves the maps folder; default profile used");
    load_default_ai();
  }
  dordebug("Loaded game " + path);
  return true;
}

int do_gameload() {
  // Everything the screen keeps between openings, re-armed in one place.
  struct loadgame_state {
    int first = 1;
    _button choice[10];
    _button delsave[9];
    // What each slot holds, as its button was captioned.
    save_slot held[9];
    // A damaged debug save is tried once per press of Z, not on every tick
    // the key stays down.
    bool zrefused = false;
    // Why the last chosen save was refused; shown until another is tried.
    std::string refusal;
    // A slot's "Delete" asks first; the slot it asks about while it is open.
    _confirmbox asking;
    int asked_slot = 0;
  };
  static loadgame_state st;

  if (st.first == 1) {
    st = loadgame_state();
    for (int i = 0; i < 9; i++) {
      st.held[i] = read_save_slot(savegame_path(i));
      st.choice[i].init(210, 80 + 35 * i, 140, 20, st.held[i].caption(), 0);
      st.delsave[i].init(375, 82 + 35 * i, 80, 16, "Delete", 0);
    }
    st.choice[9].init(10, 455, 100, 20, "Back", 0);
    gameoptions.reset();
    st.first = 0;
  }

  for (int i : {8, 9})
    if (i < glb.count && i < (int)glb.bitmaps.size()) glb.draw(i, 0, 0, 1.0f);

  // While the question is up the slots are shown but take no click.
  if (st.asking.open) {
    for (_button& b : st.choice) b.draw();
    for (_button& b : st.delsave) b.draw();
    // The save goes with its officers and portraits, or stays whole and
    // keeps its name on the slot.
    const int j = st.asked_slot;
    if (st.asking.check() == CONFIRM_YES) {
      std::string fault;
      const commit_outcome gone = delete_savegame(savegame_path(j), &fault);
      if (gone != COMMIT_FAILED) {
        st.held[j] = save_slot();
        st.choice[j].init(210, 80 + 35 * j, 140, 20, st.held[j].caption(), 0);
      }
      // Said where a save that would not load is said.
      st.refusal = deletion_notice("The save in slot " + std::to_string(j + 1), gone, fault);
    }
    draw_mouse();
    return MENU_LOADGAME;
  }

  int chosen = -1;
  for (int j = 0; j < 10; j++) {
    st.choice[j].check();
    if (st.choice[j].clicked() && (j > 8 || st.held[j].kind != SLOT_EMPTY) && chosen == -1) chosen = j;
    if (j > 8) continue;
    st.delsave[j].check();
    if (!st.delsave[j].clicked() || st.asking.open) continue;
    // Nothing is deleted on one click: the box names the save and waits for
    // a deliberate answer.  A slot with no save file has nothing of the
    // player's to lose; what it clears at once is side files left behind.
    std::error_code ec;
    const save_slot& held = st.held[j];
    if (held.kind == SLOT_EMPTY && !std::filesystem::exists(savegame_path(j), ec)) {
      std::string fault;
      const commit_outcome gone = delete_savegame(savegame_path(j), &fault);
      st.refusal = deletion_notice("The save in slot " + std::to_string(j + 1), gone, fault);
      continue;
    }
    const std::string slot = "slot " + std::to_string(j + 1);
    st.asked_slot = j;
    // A slot that cannot be read is named for what it is, never as a save
    // of that name: the name is the player's.
    std::string question = "Delete the save in " + slot + "?";
    if (held.kind == SLOT_SAVED) question = "Delete the saved game \"" + held.name + "\" in " + slot + "?";
    if (held.kind == SLOT_UNREADABLE) question = "Delete the unreadable save in " + slot + "?";
    st.asking.ask({question, "It cannot be brought back."}, 320, 240);
    if (chosen == j) chosen = -1;
  }
  if (st.asking.open) {
    draw_mouse();
    return MENU_LOADGAME;
  }

  const bool zheld = key[KEY_Z] != 0;
  if (!zheld) st.zrefused = false;
  std::string path;
  if (chosen >= 0 && chosen <= 8)
    path = savegame_path(chosen);
  else if (zheld && !st.zrefused)
    path = DEBUG_SAVE;
  if (!path.empty()) {
    std::string why;
    if (load_savegame(path, &why)) {
      st.first = 1;
      st.refusal.clear();
      return LOOP_PLAY;
    }
    if (chosen < 0 || chosen > 8) st.zrefused = true;
    st.refusal = "This save cannot be loaded: " + why + ".";
  }
  if (!st.refusal.empty()) {
    buffer_rectfill(120, 402, 520, 448, makecol(0, 0, 0), 0.8f);
    multiline_textout_ex(normal, st.refusal, 130, 408, 380, makecol(255, 96, 96), 1.0f);
  }
  if (chosen == 9) {
    st.first = 1;
    return MENU_MAIN;
  }
  draw_mouse();
  return MENU_LOADGAME;
}
