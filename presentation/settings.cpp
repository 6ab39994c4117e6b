#include "presentation/settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "kit/plainfile.h"
#include "presentation/commit.h"
#include "presentation/ownfiles.h"

_globals global;

namespace {
// The file's line order is the only thing that says which value is which:
// keys are written for people and skipped on reading.
struct setting_slot {
  const char* key;
  int _globals::*field;
  int fallback;
};
const setting_slot settings_file[10] = {
    {"MouseSpeed", &_globals::mousespeed, 2},
    {"SFXVolume", &_globals::sfxvolume, 75},
    {"MusicVolume", &_globals::musicvolume, 100},
    {"fullscreen", &_globals::fullscreen, 0},
    {"particles", &_globals::particles, 1},
    {"maporder", &_globals::maporder, 0},
    {"windowedres", &_globals::windowedres, 0},
    {"scrolldivider", &_globals::scrolldivider, 4},
    {"AIscrolldivider", &_globals::aiscrolldivider, 2},
    {"battleanimation", &_globals::battleanimation, 1},
};
}  // namespace

void load_global_settings() {
  global.sound = true;
  for (const auto& s : settings_file) global.*s.field = s.fallback;
  // Read before the screen opens, so there is nowhere but the log to say
  // that something other than a file stands under the name.
  std::istringstream in;
  std::string why;
  if (!read_game_file("dorvane.ini", in, &why)) {
    if (why != NO_SUCH_FILE) dordebug("Settings file dorvane.ini refused: " + why + "; the defaults are used");
    return;
  }

  for (const auto& s : settings_file) {
    std::string key;
    int value;
    if (!(in >> key >> value)) break;  // this setting and the rest keep their defaults
    global.*s.field = value;
    if (s.field == &_globals::scrolldivider && (value < 1 || value > 16)) global.scrolldivider = 4;
    if (s.field == &_globals::aiscrolldivider && (value < 1 || value > 16)) global.aiscrolldivider = 2;
  }
}

bool save_global_settings() {
  std::ostringstream out;
  for (const auto& s : settings_file) out << s.key << ' ' << global.*s.field << '\n';
  _commit c("dorvane.ini");
  c.put("dorvane.ini", out.str());
  if (c.finish()) return true;
  dordebug("Unable to save dorvane.ini: " + c.fault());
  return false;
}

void dordebug(const std::string& line) {
  // A pipe or a device left under the log's name takes nothing: the game
  // goes on without its log rather than wait for a reader.
  if (line == "-CLEAR-") {
    std::FILE* f = open_plain_for_writing("dordebug.txt", false);
    if (f) std::fclose(f);
    return;
  }
  std::FILE* f = open_plain_for_writing("dordebug.txt", true);
  if (!f) return;
  std::fputs(line.c_str(), f);
  std::fputc('\n', f);
  std::fclose(f);
}

int held_to(long long v, long long lo, long long hi, const std::string& what) {
  if (v >= lo && v <= hi) return (int)v;
  const long long to = v < lo ? lo : hi;
  dordebug(what + " is " + std::to_string(v) + ", outside " + std::to_string(lo) + " to " + std::to_string(hi) +
           "; read as " + std::to_string(to));
  return (int)to;
}
