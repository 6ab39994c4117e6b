// Computer-opponent profiles: which unit types a map calls for, as a weight
// and a limit per type, and the text files they live in.
#pragma once

#include <string>

#include "presentation/commit.h"

struct _ai_type {
  std::string name;  // profiles are named by their files; kept for copies only
  int weight[18];    // how much of the type the side wants; 0 or less: not wanted
  int limit[18];     // the most units of the type in play up to which the side buys

  _ai_type();
};

// The active profile, read by production and edited by the map editor.
extern _ai_type theai;
// All zero: with it a side buys nothing.
extern _ai_type defaultai;

// "maps/" + mapname + ".ai" into theai.
void load_ai(std::string mapname);
// The profile at path into theai (presets, mission profiles).
void load_ai_from_file(std::string path);
void load_default_ai();
// Writes theai as "ai/" + name + ".ai" and lists name in "ai/ai_types.txt"
// (once, however often it is saved), both in one commit.  COMMIT_FAILED
// (with a log line) when nothing was written, COMMIT_PENDING when part of
// it is put in place at the next start.
commit_outcome save_new_aiprofile(std::string name);

// True for a name that may be joined to a folder: no path
// separator, no "..". Names come from map files, saves and the keyboard.
bool ai_name_is_safe(const std::string& name);
// The 54-line text of a profile.
std::string ai_profile_text(const _ai_type& ai);
