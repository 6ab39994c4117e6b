#include "opponent/ai_types.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/units.h"
#include "kit/plainfile.h"
#include "presentation/commit.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

_ai_type::_ai_type() : name("") {
  for (int t = 0; t < 18; t++) {
    weight[t] = 0;
    limit[t] = 0;
  }
}

_ai_type theai;
_ai_type defaultai;

bool ai_name_is_safe(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  return true;
}

// A path built by the program from a safe name never climbs out of the game
// folder; anything absolute or with a ".." part did not come from there.
static bool ai_path_is_safe(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  if (path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string ai_profile_text(const _ai_type& ai) {
  std::string s;
  for (int t = 0; t < 18; t++) {
    s += unit_name(t) + "\n";
    s += "weight " + std::to_string(ai.weight[t]) + "\n";
    s += "limit " + std::to_string(ai.limit[t]) + "\n";
  }
  return s;
}

static void log_missing_profile(const std::string& path) {
  // Only into a plain file: a pipe under the name would hold the game up.
  std::FILE* err = open_plain_for_writing("ai_error.txt", true);
  if (!err) return;
  std::fprintf(err, "Couldn't find %s, using default instead.\n", path.c_str());
  std::fclose(err);
}

// Values are only stored once read whole: a file that ends early or holds a
// word where a number belongs leaves the rest of theai as it was.
static void read_profile(std::istream& in, const std::string& path) {
  const std::string keep = ", keeping the rest of the profile as it was";
  for (int t = 0; t < 18; t++) {
    const std::string block = std::to_string(t + 1);
    std::string skip;
    int value = 0;
    if (!(in >> skip >> skip)) {
      dordebug("Profile " + path + " ends before its weight of block " + block + keep);
      return;
    }
    if (!(in >> value)) {
      dordebug("Profile " + path + " has no number for the weight of block " + block + keep);
      return;
    }
    theai.weight[t] = value;
    if (!(in >> skip)) {
      dordebug("Profile " + path + " ends before its limit of block " + block + keep);
      return;
    }
    if (!(in >> value)) {
      dordebug("Profile " + path + " has no number for the limit of block " + block + keep);
      return;
    }
    theai.limit[t] = value;
  }
}

void load_ai_from_file(std::string path) {
  if (!ai_path_is_safe(path)) {
    dordebug("Profile path " + path + " leaves the game folder, using default instead.");
    theai = defaultai;
    return;
  }
  game_file in(path);
  if (!in.is_open()) {
    theai = defaultai;
    if (!in.missing()) dordebug("Profile " + path + " refused: " + in.refusal());
    log_missing_profile(path);
    return;
  }
  read_profile(in, path);
}

void load_ai(std::string mapname) {
  if (!ai_name_is_safe(mapname)) {
    dordebug("Map name " + mapname + " would take its profile from outside \"maps\", using default instead.");
    theai = defaultai;
    return;
  }
  load_ai_from_file("maps/" + mapname + ".ai");
}

void load_default_ai() { theai = defaultai; }

// The index lists each preset once: its entries are a line with the name
// and a line with the name and ".ai", after the line end that opens each.
static bool index_lists(const std::string& index, const std::string& name) {
  const std::string entry = "\n" + name + "\n" + name + ".ai";
  for (size_t at = index.find(entry); at != std::string::npos; at = index.find(entry, at + 1)) {
    const size_t end = at + entry.size();
    if (end == index.size() || index[end] == '\n') return true;
  }
  return false;
}

commit_outcome save_new_aiprofile(std::string name) {
  if (!ai_name_is_safe(name) || name.empty()) {
    dordebug("Profile name " + name + " would be saved outside \"ai\", nothing saved.");
    return COMMIT_FAILED;
  }
  // The preset and the index that names it are one commit.  The index is
  // written whole, as it was with the new entry after it.
  const std::string index_path = "ai/ai_types.txt";
  _commit c(index_path);
  game_file old(index_path);
  // An index that is there but is no file is not written over unread.
  if (!old.is_open() && !old.missing()) c.fail(index_path + ": " + old.refusal());
  const std::string index = old.str();
  c.put("ai/" + name + ".ai", ai_profile_text(theai));
  if (!index_lists(index, name)) c.put(index_path, index + "\n" + name + "\n" + name + ".ai");
  const commit_outcome saved = c.finish();
  if (saved == COMMIT_FAILED) dordebug("Unable to save the profile ai/" + name + ".ai: " + c.fault());
  if (saved == COMMIT_PENDING) dordebug("Saved the profile ai/" + name + ".ai but for part of it: " + c.fault());
  return saved;
}
