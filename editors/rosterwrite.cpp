// Adding and removing player officers and rewriting the roster files.
// The roster files, the portraits and the music files are the player's own
// work and belong together: every change to them is one commit
// (presentation/commit.h) named after "data/players.dat", so the officers
// in the files always match the portraits and music beside them, whatever
// stops the program and however full the disk.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/player.h"
#include "editors/playeredit.h"
#include "presentation/commit.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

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

struct unsaved_note {
  std::string message, detail, cause;
};
unsaved_note& unsaved() {
  static unsaved_note note;
  return note;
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

// A roster read while its last change stood unfinished is part old, part
// new: written out it would undo that change for good once it is finished.
void refuse_unsettled(_commit& c) {
  if (roster_read_unfinished()) c.fail("the roster was read before an earlier change to it was finished");
}

// The file that lists the player officers goes in last, after the
// portraits and music it pairs them with, as a save goes in after its
// officers.
void put_roster(_commit& c) {
  c.put("data/missionplayers.dat", roster_text(first_mission_character, (int)character.size()));
  c.put("data/players.dat", roster_text(0, first_mission_character));
}

// The commit taken into effect, or the player told what was not saved.
// True when the files hold the change, now or once the game next starts:
// the editor then keeps it, as the files will.
bool finish(_commit& c, const std::string& message) {
  switch (c.finish()) {
    case COMMIT_DONE:
      return true;
    case COMMIT_PENDING:
      dordebug("  saved but for part of it: " + c.fault());
      note_unsaved(roster_pending_message, roster_pending_detail);
      return true;
    case COMMIT_FAILED:
      break;
  }
  dordebug("  " + message + ": " + c.fault() + "; the files are left as they were");
  note_unsaved(message, roster_failure_detail(), c.fault());
  return false;
}

}  // namespace

std::string portrait_file(int k) { return numbered("data/player%-1d.bmp", k + 1); }

const char* const roster_kept_detail = "The files keep what was saved before.";
const char* const roster_earlier_detail = "An earlier change is finished at the next start.";
const char* const roster_stuck_detail = "An earlier change lacks a file and is not finished.";
const char* const roster_pending_message = "Saved, but not all in place yet";
const char* const roster_pending_detail = "It is finished when the game next starts.";

const char* roster_failure_detail() {
  // A record that stands after a failed commit is an earlier one's, which
  // nothing could finish yet; a roster read before such a change was
  // finished is read whole only by the next start.
  // Looked at, never opened: whatever stands under the name may block.
  struct stat st;
  const bool earlier = lstat(commit_record(roster_commit).c_str(), &st) == 0;
  if (earlier && commit_is_stuck(roster_commit)) return roster_stuck_detail;
  return earlier || roster_read_unfinished() ? roster_earlier_detail : roster_kept_detail;
}

std::string take_unsaved_message(std::string* detail, std::string* cause) {
  unsaved_note n;
  std::swap(n, unsaved());
  if (detail) *detail = n.detail;
  if (cause) *cause = n.cause;
  return n.message;
}

void note_unsaved(const std::string& message, const std::string& detail, const std::string& cause) {
  unsaved() = {message, detail, cause};
}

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
  _commit c(roster_commit);
  refuse_unsettled(c);
  put_roster(c);
  const bool ok = finish(c, "Unable to save the roster");
  dordebug("  ...done");
  return ok;
}

bool save_portrait(int k, const ol::Bitmap* picture) {
  _commit c(roster_commit);
  refuse_unsettled(c);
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
    note_unsaved("The roster is full: it holds " + std::to_string(ROSTER_FILE_MAX) + " officers", "");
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
  _commit c(roster_commit);
  refuse_unsettled(c);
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
  // Every later player officer's portrait moves down one number, in one
  // commit rather than renamed one by one, so that it takes them all at
  // once; the commit gives each file its new name beside its old one
  // without copying it, where the system allows.
  // The music is named by roster number, so every later officer's moves,
  // the mission officers' too: each side still hears its own officer's.
  _commit c(roster_commit);
  refuse_unsettled(c);
  for (int k = i; k + 1 < n; k++) c.copy(portrait_file(k + 1), portrait_file(k));
  c.remove(portrait_file(n - 1));
  for (int k = i; k + 1 < officers; k++) c.copy(officer_music(k + 1), officer_music(k));
  c.remove(officer_music(officers - 1));
  dordebug("  ...done");
  dordebug("  updating player data");
  put_roster(c);
  if (finish(c, "Unable to remove the officer")) {
    dordebug("  ...done");
    retired().push_back(gone);
    return true;
  }
  // Nothing on disk changed: the officer stays in the editor as in the files.
  character.insert(character.begin() + i, gone);
  first_mission_character++;
  return false;
}
