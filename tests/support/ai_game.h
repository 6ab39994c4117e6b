// A computer-versus-computer game played by the real play loop, tick by
// tick, without a window: blank pictures stand in for the art, every side is
// computer-controlled, and the rules of play (support/invariants.h) can be
// checked after every tick.  Shared by the game test, its sanitizer build
// and the planning benchmark.
#pragma once

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "frontend/mapfile.h"
#include "opponent/ai.h"
#include "opponent/ai_types.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"
#include "presentation/retired.h"
#include "presentation/settings.h"
#include "support/invariants.h"

namespace aigame {

inline void blank_set(bitmapdat& set, int n) {
  set.destroy();
  for (int i = 0; i < n; i++) set.bitmaps.push_back(new ol::Bitmap(32, 32));
  set.count = n;
}

// Allegro without a display, and blank pictures in every image set the map
// view and the units draw from.
inline void headless_world() {
  static bool done = false;
  if (!done) {
    done = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
  }
  for (bitmapdat* s : {&land, &river, &sea, &shoal, &buildings, &special}) blank_set(*s, 30);
  blank_set(glb, 27);
  blank_set(mouse, 5);
  blank_set(explode1, 20);
  for (int c = 0; c < 4; c++)
    for (int t = 0; t < 18; t++) blank_set(units[c][t], 12);
  animated_tiles.clear();
}

inline void release_world() {
  for (bitmapdat* s : {&land, &river, &sea, &shoal, &buildings, &special, &glb, &mouse, &explode1}) s->destroy();
  for (int c = 0; c < 4; c++)
    for (int t = 0; t < 18; t++) units[c][t].destroy();
  minimap.destroy();
}

// A profile that wants a bit of everything on land, at sea and in the air,
// so that production keeps both sides busy.
inline void busy_profile() {
  for (int t = 0; t < 18; t++) {
    theai.weight[t] = 1;
    theai.limit[t] = 6;
  }
  theai.weight[UNIT_INFANTRY] = 4;
  theai.weight[UNIT_TANK] = 3;
  theai.weight[UNIT_ARTILLERY] = 2;
}

struct officers {
  _character ch[4];
};

// The random sequence every game starts from, so that a failure can be
// played again alone whatever ran before it in the process.
constexpr unsigned GAME_SEED = 1;

// Loads map file `path` as a fresh game with every side computer-controlled
// and on a team of its own.  False when the map is refused.
// The map's own profile ("maps/" + name + ".ai") is loaded when `own_profile`
// is set; otherwise the busy one is used.
inline bool start_game(const std::string& path, const std::string& name, officers& o, bool own_profile = false) {
  global.sound = false;
  global.particles = 1;
  global.battleanimation = 0;
  global.aiscrolldivider = 1;
  global.scrolldivider = 1;
  global.loadedgame = 0;
  gameoptions.reset();
  feed_buttons(0);
  mouse_rclicked();
  mouse_clicked();
  std::srand(GAME_SEED);
  if (!load_map_for_play(path, name)) return false;
  // The map reader leaves the profile alone; the map selection loads it
  // after the map, and so does this.
  if (own_profile)
    load_ai(name);
  else
    busy_profile();
  for (int p = 0; p < 4; p++) {
    int powers[6] = {1, 1, 1, 1, 1, 1};
    o.ch[p].destroy();
    o.ch[p].create("Officer", "Computer", CAT_NONE, CAT_NONE, powers, "Power", nullptr);
    // A cheap power, so that some turns start with it.
    o.ch[p].powneeded = 10 + 5 * p;
    currentcharacter[p] = &o.ch[p];
    player[p].number = p;
    player[p].team = p;
    player[p].controller = CTRL_COMPUTER;
    player[p].cash = 3000;
  }
  pturn = 0;
  var = _playvars{};
  ai_unit_animating = false;
  boom.clear();
  clear_particles();
  turnstart_after_defeat = false;
  register_computer_turn();
  do_ai(0, true);
  global.newgame = 1;
  return true;
}

struct result {
  int turns = 0;         // turn starts seen
  long ticks = 0;
  int longest_turn = 0;  // ticks
  bool winner = false;   // the play loop handed over to the winner screen
  std::string error;     // the first broken rule, "" none
};

// Plays until a winner, `max_turns` turn starts, or a broken rule: a turn
// longer than `max_turn_ticks`, a rule of play broken at the end of a tick
// (when `check` is set), or the play loop leaving for anything but the
// winner screen.  `each` runs after every tick.
inline result play(int max_turns, int max_turn_ticks, bool check, const std::function<void()>& each = {}) {
  result r;
  int this_turn = 0;
  invariants::watch rules;
  while (true) {
    if (var.newturn || global.newgame) {
      if (r.turns == max_turns) break;
      r.turns++;
      this_turn = 0;
    }
    // As the main loop's tick: last tick's queue goes, and with it the
    // pictures it alone kept alive.
    drawqueue.clear();
    release_retired_bitmaps();
    const int mode = logic();
    r.ticks++;
    this_turn++;
    if (this_turn > r.longest_turn) r.longest_turn = this_turn;
    if (each) each();
    if (mode == LOOP_WINNER) {
      r.winner = true;
      break;
    }
    if (mode != LOOP_PLAY) {
      r.error = "the play loop left for mode " + std::to_string(mode);
      break;
    }
    if (this_turn > max_turn_ticks) {
      r.error = "turn " + std::to_string(r.turns) + " of player " + std::to_string(pturn) + " ran over " +
                std::to_string(max_turn_ticks) + " ticks in state " + std::to_string(var.state);
      break;
    }
    if (check) {
      const std::string e = rules.check();
      if (!e.empty()) {
        r.error = "seed " + std::to_string(GAME_SEED) + ", tick " + std::to_string(r.ticks) + " (turn " +
                  std::to_string(r.turns) + "): " + e;
        break;
      }
    }
  }
  return r;
}

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies map file `from` into "maps/" of the working folder, with the
// profile beside it when there is one.
inline bool install_map(const std::string& from, const std::string& name) {
  const std::string text = read_all(from);
  if (text.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories("maps", ec);
  std::filesystem::create_directories("saves", ec);
  std::ofstream out("maps/" + name + ".map", std::ios::binary);
  out << text;
  const std::string profile = from.substr(0, from.size() - 4) + ".ai";
  if (std::filesystem::exists(profile)) std::filesystem::copy_file(profile, "maps/" + name + ".ai", ec);
  return bool(out);
}

}  // namespace aigame
