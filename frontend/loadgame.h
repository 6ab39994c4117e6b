// The load-game screen with its nine slots, and the save-game reader that
// puts a saved game back into the world map, the sides, the officers and
// the match settings.
#pragma once

#include <istream>
#include <string>
#include <vector>

// One unit as a save holds it.
struct _savedunit {
  int type = 0;
  int tilex = 0, tiley = 0;
  float health = 0;
  int ammo = 0, gas = 0, ready = 0, capturing = 0, submerged = 0;
  // Transport slots 0 and 1, in the file's order: loaded, type, health,
  // ammo, gas, subloaded, subtype, subhealth, subammo, subgas.
  int loaded[2] = {0, 0}, loadtype[2] = {-1, -1};
  float loadhealth[2] = {-1, -1};
  int loadammo[2] = {-1, -1}, loadgas[2] = {-1, -1};
  int subloaded[2] = {0, 0}, subtype[2] = {-1, -1};
  float subhealth[2] = {-1, -1};
  int subammo[2] = {-1, -1}, subgas[2] = {-1, -1};
};

// One side as a save holds it; the fields after everplaying only when it is 1.
struct _savedside {
  int playing = 0, everplaying = 0;
  int number = 0, cash = 0, power = 0, controller = 0, powered = 0, team = 0, tookturn = 0;
  std::vector<_savedunit> units;
};

// A whole save, read and checked before any of it reaches the game.
struct _savedgame {
  std::string caption;
  int width = 0, height = 0;
  std::vector<int> tiles;  // row by row, width x height codes
  _savedside sides[4];
  int pturn = 0;
  int funds = 0;
  int showdamage = 0;
  int timelimit = 0;
  int timeleft = 0;
  std::string mapname;
};

// Reads a save from `in` into `g`.  False, with `fault` telling what and
// where, for a short file, a value that is no number, or one that would put
// a tile, a unit, a type or a side outside the game's fixed tables.
bool read_savegame(std::istream& in, _savedgame& g, std::string& fault);
// Puts a checked save into the world map, the sides, the match settings and
// `loaded_time`, reads the save's officers from the side file beside `path`
// and rebuilds what is derived from the map.  Play then resumes it as a
// loaded game once the caller has loaded the computer-opponent profile.
void apply_savegame(const _savedgame& g, const std::string& path);
// Reads, checks and applies the save at `path`, with the profile of the map
// it names.  A file that cannot be opened or is damaged changes nothing and
// gives false with a log line naming the file and the fault.
// `why`, when given, receives the reason of a refusal for the screen.
bool load_savegame(const std::string& path, std::string* why = nullptr);

// One tick of the load-game screen: MENU_LOADGAME to stay, MENU_MAIN after
// "Back", LOOP_PLAY once a save was loaded.
int do_gameload();
