// Writing a map and its profile, deleting them, and the map check.
#include <allegro.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/map.h"
#include "core/units.h"
#include "editors/mapedit.h"
#include "frontend/mapunit.h"
#include "opponent/ai_types.h"
#include "presentation/commit.h"
#include "presentation/draw.h"
#include "presentation/particle.h"
#include "presentation/settings.h"

_save_vars& save_vars() {
  static _save_vars v;
  return v;
}

int& mcheck_checked() {
  static int checked = 0;
  return checked;
}

// Whether a tile inside the map's width and height holds an HQ of the player.
static bool has_HQ(const _map& m, int player) {
  for (int x = 0; x < m.length && x < MAP_MAX_L; x++)
    for (int y = 0; y < m.height && y < MAP_MAX_H; y++)
      if (m.tiles[x][y].is_HQ() && m.tiles[x][y].owned_by(player)) return true;
  return false;
}

int HQ_exists(int player) { return has_HQ(worldmap, player) ? 1 : 0; }

int base_exists(int player) {
  for (int x = 0; x < worldmap.length && x < MAP_MAX_L; x++)
    for (int y = 0; y < worldmap.height && y < MAP_MAX_H; y++)
      if (worldmap.tiles[x][y].is_unit_producing() && worldmap.tiles[x][y].owned_by(player)) return 1;
  return 0;
}

static int player_count(const _map& m) { return has_HQ(m, 3) ? 4 : has_HQ(m, 2) ? 3 : 2; }

int map_player_count() { return player_count(worldmap); }

std::string map_file_text(const _map& m, const _mapunit* units) {
  std::ostringstream out;
  const int w = m.length < MAP_MAX_L ? m.length : MAP_MAX_L;
  const int h = m.height < MAP_MAX_H ? m.height : MAP_MAX_H;
  out << w << "\n" << h << "\n";
  // Players 1 and 2 are always there; the count says only how far it reaches.
  out << player_count(m) << "\n";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const _tile& t = m.tiles[x][y];
      out << t.get_set() * 100 + t.get_number() << " ";
    }
    out << "\n";
  }
  int i = 0;
  for (; i < MAPUNIT_MAX && units[i].exists == 1; i++)
    out << units[i].x << "\n" << units[i].y << "\n" << units[i].type << "\n" << units[i].player << "\n";
  if (i < MAPUNIT_MAX) out << "-1\n";
  return out.str();
}

std::string map_file_text() { return map_file_text(worldmap, mapunit); }

commit_outcome write_map_files(const std::string& name) {
  if (name.empty() || !ai_name_is_safe(name)) {
    dordebug("Map name " + name + " would be saved outside \"maps\", nothing saved.");
    return COMMIT_FAILED;
  }
  // The map and its profile are one commit: a map never stands beside
  // another version's profile.
  const std::string base = "maps/" + name;
  _commit c(base + ".map");
  c.put(base + ".map", map_file_text());
  c.put(base + ".ai", ai_profile_text(theai));
  const commit_outcome saved = c.finish();
  if (saved == COMMIT_FAILED) dordebug("Unable to save " + base + ".map and " + base + ".ai: " + c.fault());
  if (saved == COMMIT_PENDING) dordebug("Saved " + base + ".map and " + base + ".ai but for part: " + c.fault());
  return saved;
}

commit_outcome delete_map(std::string name, std::string* fault) {
  // Names come from the folder listing, but a name with a path in it must
  // never reach a file outside "maps".
  if (name.empty() || !ai_name_is_safe(name)) {
    if (fault) *fault = "its name would lead outside \"maps\"";
    return COMMIT_FAILED;
  }
  const std::string base = "maps/" + name;
  _commit c(base + ".map");
  c.remove(base + ".map");
  c.remove(base + ".ai");
  const commit_outcome gone = c.finish();
  if (fault) *fault = c.fault();
  if (gone == COMMIT_FAILED) dordebug("Unable to delete " + base + ".map and " + base + ".ai: " + c.fault());
  if (gone == COMMIT_PENDING) dordebug("Deleted " + base + ".map and " + base + ".ai but for part: " + c.fault());
  return gone;
}

static std::vector<std::string>& message_lines() {
  static std::vector<std::string> display;
  return display;
}

const std::vector<std::string>& map_message_lines() { return message_lines(); }

void map_message(const std::string& text) {
  std::vector<std::string>& display = message_lines();
  if (text == "CLEAR")
    display.clear();
  else if (text != "-")
    display.push_back(text);
  buffer_rectfill(140, 100, 500, 350, makecol(128, 128, 128), 1.0f);
  buffer_rect(140, 100, 500, 350, makecol(0, 0, 0), 1.0f);
  buffer_textout_centre_ex(normal, "Map Errors:", 320, 120, makecol(255, 0, 0), 1.0f);
  buffer_textout_centre_ex(normal, "Press Enter", 320, 330, makecol(0, 0, 0), 1.0f);
  for (size_t k = 0; k < display.size(); k++)
    buffer_textout_centre_ex(normal, display[k], 320, 145 + 12 * (int)k, makecol(0, 0, 0), 1.0f);
}

static void queue_check_background() {
  // The tiles may still name the units of the last game played on them: the
  // editor's units are its records, drawn below.
  worldmap.draw_tiles(false);
  buffer_rectfill(0, 385, 640, 480, makecol(192, 192, 192), 1.0f);
  buffer_hline(0, 384, 640, makecol(0, 0, 0), 1.0f);
  draw_units(worldmap.scrollx, worldmap.scrolly);
}

int save_map() {
  _save_vars& s = save_vars();
  const std::string name = worldmap.get_name();
  // One write each time the player asks for one: while the box about the
  // last one is up nothing is written again, whatever changes on the disk.
  if (!s.failure) {
    const commit_outcome saved = name.empty() ? COMMIT_FAILED : write_map_files(name);
    counter = 0;  // the time spent saving is not caught up
    // The saved file holds the units as they are now; a save finished at
    // the next start is the player's all the same.
    if (saved != COMMIT_FAILED) {
      dropped_map_units().clear();
      mark_map_saved();
    }
    if (saved == COMMIT_DONE) {
      create_particle(320 - normal.Width("Map Saved") / 2, 200, PART_TEXT, makecol(0, 0, 0), "Map Saved");
      medit();
      return MAPEDIT_EDIT;
    }
    s.failure = true;
    s.failstring = name.empty()                ? "The map needs a name"
                   : saved == COMMIT_PENDING ? name + " is saved; it is finished\nwhen the game next starts"
                                             : "Unable to save " + name;
  }
  if (s.first) {
    // Filled here and queued once below, so the box is not painted three times.
    std::vector<std::string>& lines = message_lines();
    lines.clear();
    for (size_t at = 0, nl;; at = nl + 1) {
      nl = s.failstring.find('\n', at);
      lines.push_back(s.failstring.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
      if (nl == std::string::npos) break;
    }
    s.first = false;
  }
  queue_check_background();
  map_message("-");
  if (key[KEY_ENTER]) {
    s.failure = false;
    s.first = true;
    return MAPEDIT_EDIT;
  }
  return MAPEDIT_SAVE;
}

// The first record in use of player p (there is one whenever munit_exists(p)).
static int first_unit_of(int p) {
  for (int i = 0; i < MAPUNIT_MAX; i++)
    if (mapunit[i].exists == 1 && mapunit[i].player == p) return i;
  return 0;
}

int mcheck() {
  int& checked = mcheck_checked();
  queue_check_background();
  if (checked == 0) {
    std::vector<std::string> found;
    if (!HQ_exists(0)) found.push_back("Player 1 has no HQ");
    if (!HQ_exists(1)) found.push_back("Player 2 has no HQ");
    // The sides the saved map will have, counted as the writer counts them.
    const int players = map_player_count();
    for (int i = 0; i < 4; i++) {
      char line[64];
      const bool hq = HQ_exists(i), has_base = base_exists(i), has_units = munit_exists(i);
      if (hq && !has_base && !has_units) {
        snprintf(line, sizeof line, "Player %-1d has no bases or units", i + 1);
        found.push_back(line);
      }
      if (i >= 2 && (has_base || has_units) && !hq) {
        snprintf(line, sizeof line, "Player %-1d has no HQ", i + 1);
        found.push_back(line);
      }
      // Such units are saved but never play: the game leaves them out.
      if (i >= players && has_units) {
        const int first = first_unit_of(i), n = units_for_player(i);
        if (n == 1)
          snprintf(line, sizeof line, "Player %-1d is not on the map: 1 unit, at %-1d, %-1d", i + 1, mapunit[first].x,
                   mapunit[first].y);
        else
          snprintf(line, sizeof line, "Player %-1d is not on the map: %-1d units, first at %-1d, %-1d", i + 1, n,
                   mapunit[first].x, mapunit[first].y);
        found.push_back(line);
      }
    }
    // Lines stand 12 rows apart from y 145 and "Press Enter" at 330, so the
    // box holds 15: the dropped units that do not fit are counted on the last.
    const std::vector<_maprecord>& dropped = dropped_map_units();
    const size_t room = found.size() < 15 ? 15 - found.size() : 0;
    for (size_t k = 0; k < dropped.size() && room > 0; k++) {
      char line[96];
      if (k + 1 == room && dropped.size() > room) {
        snprintf(line, sizeof line, "%-1d more units on taken tiles dropped", (int)(dropped.size() - k));
        found.push_back(line);
        break;
      }
      const _maprecord& r = dropped[k];
      snprintf(line, sizeof line, "%s of player %-1d at %-1d, %-1d dropped: its tile was taken",
               unit_name(r.type).c_str(), r.owner + 1, r.x, r.y);
      found.push_back(line);
    }
    // The box is queued once for the tick, below, with all its lines.
    std::vector<std::string>& display = message_lines();
    display = found;
    checked = 1;
  }
  map_message("-");
  if (key[KEY_ENTER]) {
    checked = 0;
    return MAPEDIT_EDIT;
  }
  return MAPEDIT_CHECK;
}
