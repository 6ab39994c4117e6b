// Program-wide settings and cross-mode flags, the settings file and the debug log.
#pragma once

#include <string>

struct _globals {
  bool sound;
  int mode;
  int mousespeed;
  int sfxvolume;
  int musicvolume;
  int fullscreen;
  int particles;
  int maporder;
  int windowedres;
  int screenwidth;
  int screenheight;
  int loadedgame;
  int newgame;
  int scrolldivider;
  int aiscrolldivider;
  int battleanimation;
};

extern _globals global;

// Sets the defaults and reads "dorvane.ini" from the working folder.
void load_global_settings();
// Writes the ten settings of `global` to "dorvane.ini" as a commit; false
// (with a log line) when it could not be written, and the old file is then
// as it was.
bool save_global_settings();
// Appends one line to "dordebug.txt"; "-CLEAR-" empties the file instead.
void dordebug(const std::string& line);

// A number a reader took from a file, held to lo..hi: the game never makes
// a value outside, and its arithmetic is sound only within. A value outside
// is logged once, naming what it is.
int held_to(long long v, long long lo, long long hi, const std::string& what);
