// Adding and removing player officers and rewriting the roster files.
// The roster files and portraits are the player's own work: every file is
// written under a temporary name and renamed into place, so a full disk or
// a crash halfway leaves the previous file whole.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/player.h"
#include "editors/playeredit.h"
#include "presentation/settings.h"

namespace {

std::string numbered(const char* pattern, int k) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, k);
  return buf;
}

// Officers taken out of the roster stay alive: the sides of a finished
// match may still point at them until the next set-up.
std::vector<_character*>& retired() {
  static std::vector<_character*> list;
  return list;
}

bool write_roster_file(const std::string& path, int from, int to) {
  const std::string tmp = path + ".new";
  {
    std::ofstream out(tmp, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open()) {
      dordebug("Couldn't write " + tmp + "; " + path + " left as it was");
      return false;
    }
    out << (to - from) << "\n";
    for (int k = from; k < to; k++) write_character(out, character[k]);
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      dordebug("Couldn't write " + tmp + "; " + path + " left as it was");
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    dordebug("Couldn't replace " + path + "; left as it was");
    return false;
  }
  return true;
}

bool file_exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Moves file n down to n - 1 for n from first + 1 up to last, after the
// file numbered first has gone: each rename fills the gap the one before
// it left.  A missing file (an officer without a portrait) leaves its gap
// for the next; a file that is there but will not move stops the moves, as
// the next rename would overwrite it.
void close_gap(const char* pattern, int first, int last) {
  std::remove(numbered(pattern, first).c_str());
  for (int n = first + 1; n <= last; n++) {
    const std::string from = numbered(pattern, n);
    if (std::rename(from.c_str(), numbered(pattern, n - 1).c_str()) == 0 || !file_exists(from)) continue;
    dordebug("  couldn't move " + from + " down one number; it and the files after it keep their numbers");
    return;
  }
}

}  // namespace

std::string portrait_file(int k) { return numbered("data/player%-1d.bmp", k + 1); }

std::string music_file(int k) { return numbered("data/music/player%-1d", k + 1); }

void update_playerdat() {
  dordebug("  updating player data");
  if (first_mission_character < 0 || first_mission_character > (int)character.size()) {
    dordebug("  the roster holds " + std::to_string(character.size()) + " officers but " +
             std::to_string(first_mission_character) + " player officers; nothing written");
    return;
  }
  write_roster_file("data/players.dat", 0, first_mission_character);
  write_roster_file("data/missionplayers.dat", first_mission_character, (int)character.size());
  dordebug("  ...done");
}

void new_player_character(const char* name, const char* description, int strength, int weakness, int* powers,
                          const char* powername, ol::Bitmap* avatar) {
  if (first_mission_character < 0 || first_mission_character > (int)character.size()) return;
  _character* ch = new _character();
  // Inserted rather than shifting the mission officers' fields up: the
  // same records keep their data, and anything that points at a mission
  // officer still points at the same one.
  character.insert(character.begin() + first_mission_character, ch);
  dordebug("character size now " + std::to_string(character.size()));
  first_mission_character++;
  ch->create(name, description, strength, weakness, powers, powername, avatar);
  dordebug("  New character created, saving new bitmap");
  if (avatar && avatar->IsValid()) {
    const std::string file = portrait_file(first_mission_character - 1);
    const std::string tmp = numbered("data/player%-1d.new.bmp", first_mission_character);
    if (!avatar->Save(tmp.c_str()) || std::rename(tmp.c_str(), file.c_str()) != 0) {
      std::remove(tmp.c_str());
      dordebug("  couldn't save " + file);
    }
  }
  dordebug("  ..done");
  update_playerdat();
}

void remove_character(int i) {
  const int n = first_mission_character;
  if (i < 0 || i >= n || n > (int)character.size()) {
    dordebug("remove_character: no player officer " + std::to_string(i));
    return;
  }
  retired().push_back(character[i]);
  character.erase(character.begin() + i);
  dordebug("  Character removed, adjusting player bitmap filenames");
  close_gap("data/player%-1d.bmp", i + 1, n);
  // The music follows its officer, so "Play Current Music" still plays the
  // track that was chosen for the officer shown.
  close_gap("data/music/player%-1d", i + 1, n);
  dordebug("  ...done");
  first_mission_character--;
  update_playerdat();
}
