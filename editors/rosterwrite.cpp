// Adding and removing player officers and rewriting the roster files.
// The roster files, the portraits and the music files are the player's own
// work and belong together: every change to them is one commit
// (presentation/commit.h) named after "data/players.dat", so the officers
// in the files always match the portraits and music beside them, whatever
// stops the program and however full the disk.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/player.h"
#include "editors/playeredit.h"
#include "presentation/commit.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

const char* const ROSTER = "data/players.dat";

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

std::string& unsaved() {
  static std::string message;
  return message;
}

bool roster_consistent() {
  if (first_mission_character >= 0 && first_mission_character <= (int)character.size()) return true;
  dordebug("  the roster holds " + std::to_string(character.size()) + " officers but " +
           std::to_string(first_mission_character) + " player officers; nothing written");
  return false;
}

std::string roster_text(int from, int to) {
  std::ostringstream out;
  out << (to - from) << "\n";
  for (int k = from; k < to; k++) write_character(out, character[k]);
  return out.str();
}

void put_roster(_commit& c) {
  c.put("data/players.dat", roster_text(0, first_mission_character));
  c.put("data/missionplayers.dat", roster_text(first_mission_character, (int)character.size()));
}

// The commit taken into effect, or the player told what was not saved.
bool finish(_commit& c, const std::string& message) {
  if (c.finish()) return true;
  dordebug("  " + message + ": " + c.fault() + "; the files are left as they were");
  unsaved() = message;
  return false;
}

}  // namespace

std::string portrait_file(int k) { return numbered("data/player%-1d.bmp", k + 1); }

std::string take_unsaved_message() {
  std::string m = unsaved();
  unsaved().clear();
  return m;
}

void note_unsaved(const std::string& message) { unsaved() = message; }

static void put_portrait(_commit& c, int k, const ol::Bitmap* picture) {
  if (!picture || !picture->IsValid()) {
    // No picture: whatever file stood under the number is no portrait of this officer.
    c.remove(portrait_file(k));
    return;
  }
  std::string bytes;
  if (picture->EncodeBmp(bytes))
    c.put(portrait_file(k), bytes);
  else
    c.fail("the portrait of officer " + std::to_string(k) + " cannot be encoded");
}

bool update_playerdat() {
  dordebug("  updating player data");
  if (!roster_consistent()) return false;
  _commit c(ROSTER);
  put_roster(c);
  const bool ok = finish(c, "Unable to save the roster");
  dordebug("  ...done");
  return ok;
}

bool save_portrait(int k, const ol::Bitmap* picture) {
  _commit c(ROSTER);
  put_portrait(c, k, picture);
  return finish(c, "Unable to save the portrait");
}

bool new_player_character(const char* name, const char* description, int strength, int weakness, int* powers,
                          const char* powername, ol::Bitmap* avatar) {
  if (!roster_consistent()) return false;
  // The roster reader takes no more officers than this from its file: one
  // more would be lost at the next start, and from the file at the next write.
  if (first_mission_character >= ROSTER_FILE_MAX) {
    dordebug("  the roster holds " + std::to_string(first_mission_character) +
             " player officers, as many as its file keeps; no new one");
    unsaved() = "The roster is full: it holds " + std::to_string(ROSTER_FILE_MAX) + " officers";
    return false;
  }
  _character* ch = new _character();
  // Inserted rather than shifting the mission officers' fields up: the
  // same records keep their data, and anything that points at a mission
  // officer still points at the same one.
  const int at = first_mission_character;
  character.insert(character.begin() + at, ch);
  dordebug("character size now " + std::to_string(character.size()));
  first_mission_character++;
  ch->create(name, description, strength, weakness, powers, powername, avatar);
  dordebug("  New character created, saving new bitmap");
  // The portrait and the roster that lists its officer are one commit.
  _commit c(ROSTER);
  put_portrait(c, at, avatar);
  // The mission officers behind it move up one number, and their music,
  // named by that number, with them; the new officer has none yet.
  for (int k = (int)character.size() - 1; k > at; k--) c.copy(officer_music(k - 1), officer_music(k));
  c.remove(officer_music(at));
  dordebug("  ..done");
  dordebug("  updating player data");
  put_roster(c);
  if (finish(c, "Unable to save the roster")) {
    dordebug("  ...done");
    return true;
  }
  // The files still hold the roster without it, and so does the editor.
  character.erase(character.begin() + at);
  first_mission_character--;
  delete ch;
  return false;
}

bool remove_character(int i) {
  const int n = first_mission_character;
  const int officers = (int)character.size();
  if (i < 0 || i >= n || n > officers) {
    dordebug("remove_character: no player officer " + std::to_string(i));
    return false;
  }
  _character* gone = character[i];
  character.erase(character.begin() + i);
  first_mission_character--;
  dordebug("  Character removed, adjusting player bitmap filenames");
  // Every later player officer's portrait moves down one number, copied
  // rather than renamed one by one, so the commit takes them all at once.
  // The music is named by roster number, so every later officer's moves,
  // the mission officers' too: each side still hears its own officer's.
  _commit c(ROSTER);
  for (int k = i; k + 1 < n; k++) c.copy(portrait_file(k + 1), portrait_file(k));
  c.remove(portrait_file(n - 1));
  for (int k = i; k + 1 < officers; k++) c.copy(officer_music(k + 1), officer_music(k));
  c.remove(officer_music(officers - 1));
  dordebug("  ...done");
  dordebug("  updating player data");
  put_roster(c);
  if (finish(c, "Unable to save the roster")) {
    dordebug("  ...done");
    retired().push_back(gone);
    return true;
  }
  // Nothing on disk changed: the officer stays in the editor as in the files.
  character.insert(character.begin() + i, gone);
  first_mission_character++;
  return false;
}
