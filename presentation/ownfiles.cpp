#include "presentation/ownfiles.h"

#include <algorithm>
#include <set>

#include "kit/picture.h"
#include "kit/plainfile.h"

namespace {

constexpr uint64_t KiB = 1024, MiB = 1024 * KiB;

// A save is a few hundred kilobytes at most (2,500 tiles and 200 units of 29
// lines); its officers four records; a portrait 80 x 80 pixels, 25 kB in
// the widest form the game writes.
constexpr uint64_t SAVE_CAP = 4 * MiB, SIDE_FILE_CAP = 1 * MiB, PORTRAIT_CAP = 1 * MiB;
// A map of 50 x 50 tiles and 200 units is some 20 kB; a profile 54 short lines.
constexpr uint64_t MAP_CAP = 4 * MiB, PROFILE_CAP = 64 * KiB;
// The roster's files hold at most 1,000 officers each.
constexpr uint64_t ROSTER_CAP = 16 * MiB;
// The roster's portraits are shown by the roster loader up to the picture
// reader's own limit (a player may put a paint program's 800 x 660 BMP, 1.5 MB,
// in place of one), and move with their officers at any size it shows.
constexpr uint64_t ROSTER_PORTRAIT_KEPT = ol::MAX_PICTURE_FILE;
// The shipped officers' music is under 500 kB; the import refuses a file
// above this, so nothing the game writes is.
constexpr uint64_t MUSIC_CAP = 16 * MiB;
// Older builds took music of any size; an hour of CD sound, which the mixer
// plays as music, is 635 MB.  Such a file still moves with its officer.
constexpr uint64_t MUSIC_KEPT = 1024 * MiB;
// Settings are ten short lines; the preset index grows by a line or two a
// preset.
constexpr uint64_t SETTINGS_CAP = 64 * KiB, INDEX_CAP = 4 * MiB;
// What any other text the game reads (missions and their lists) may hold.
constexpr uint64_t TEXT_CAP = 4 * MiB;

// The roster's officers: at most 1,000 player officers with portraits, and
// 2,000 officers in all, each with music under its number, as this build
// names it and as older builds did.
constexpr int ROSTER_STEPS = 2 + 1000 + 2 * 2000;

std::vector<own_file> save_files(const std::string& save, bool with_marks) {
  std::vector<own_file> f = {
      {save, true, SAVE_CAP}, {save + ".characters", true, SIDE_FILE_CAP}, {save + ".p[0-3].bmp", true, PORTRAIT_CAP}};
  // Only a mission save keeps its units' protect and kill marks beside it.
  if (with_marks) f.push_back({save + ".critical", true, SIDE_FILE_CAP});
  return f;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the first wildcard of a pattern stands; npos when it has none.
size_t first_wildcard(const std::string& p) { return p.find_first_of("*#["); }

// The wildcard at p[at], as its pattern text.
std::string wildcard_at(const std::string& p, size_t at) {
  if (at == std::string::npos) return "";
  return p[at] == '[' ? p.substr(at, 5) : p.substr(at, 1);
}

struct matching {
  const std::string& p;
  const std::string& t;
  const std::string* binding;
  size_t first_wild;
  std::string* captured;
};

bool match_at(const matching& m, size_t pi, size_t ti) {
  const std::string &p = m.p, &t = m.t;
  if (pi == p.size()) return ti == t.size();
  // The token at pi matched t[ti, end); the rest of the pattern must match the rest.
  const auto rest = [&](size_t next_pi, size_t end) {
    if (!match_at(m, next_pi, end)) return false;
    if (pi == m.first_wild && m.captured) *m.captured = t.substr(ti, end - ti);
    return true;
  };
  switch (p[pi]) {
    case '*': {
      const size_t stop = std::min(t.find('/', ti), t.size());
      for (size_t end = stop; end > ti; end--)
        if (rest(pi + 1, end)) return true;
      return false;
    }
    case '#': {
      if (ti >= t.size() || t[ti] < '1' || t[ti] > '9') return false;
      size_t end = ti + 1;
      while (end < t.size() && is_digit(t[end]) && end - ti < 6) end++;
      for (; end > ti; end--)
        if (rest(pi + 1, end)) return true;
      return false;
    }
    case '[':
      if (pi + 4 >= p.size() || p[pi + 2] != '-' || p[pi + 4] != ']') return false;
      if (ti >= t.size() || t[ti] < p[pi + 1] || t[ti] > p[pi + 3]) return false;
      return rest(pi + 5, ti + 1);
    case '@':
      if (!m.binding || t.compare(ti, m.binding->size(), *m.binding) != 0) return false;
      return match_at(m, pi + 1, ti + m.binding->size());
    default:
      return ti < t.size() && t[ti] == p[pi] && match_at(m, pi + 1, ti + 1);
  }
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

const std::vector<commit_kind>& commit_kinds() {
  // Which files each writer removes: a save goes with its side files, and a
  // side's portrait when it has none; a map with its profile; an officer's
  // portrait and music when officers come and go.  The roster's own files,
  // the settings and the presets are only ever replaced.
  static const std::vector<commit_kind> kinds = {
      {"dorvane.ini", {{"dorvane.ini", false, SETTINGS_CAP}}, 1},
      {"saves/game[0-8].sav", save_files("saves/game@.sav", false), 6},
      {"saves/gamedebug.sav", save_files("saves/gamedebug.sav", false), 6},
      {"missions/mission.sav", save_files("missions/mission.sav", true), 7},
      {"missions/missiondebug.sav", save_files("missions/missiondebug.sav", true), 7},
      // A map and its computer opponent's profile.
      {"maps/*.map", {{"maps/@.map", true, MAP_CAP}, {"maps/@.ai", true, PROFILE_CAP}}, 2},
      // A preset and the index that lists it.
      {"ai/ai_types.txt", {{"ai/ai_types.txt", false, INDEX_CAP}, {"ai/*.ai", false, PROFILE_CAP}}, 2},
      // The roster: both files, and the portraits and music of its
      // officers, which move with them; older builds kept the music in
      // data/music.
      {"data/players.dat",
       {{"data/players.dat", false, ROSTER_CAP},
        {"data/missionplayers.dat", false, ROSTER_CAP},
        {"data/player#.bmp", true, PORTRAIT_CAP, ROSTER_PORTRAIT_KEPT, "portrait"},
        {"data/player#.m", true, MUSIC_CAP, MUSIC_KEPT, "music"},
        {"data/music/player#", true, MUSIC_CAP, MUSIC_KEPT, "music"}},
       ROSTER_STEPS},
      // Music imported or moved on its own, as the previous build named it.
      {"data/player#.m", {{"data/player#.m", true, MUSIC_CAP}, {"data/music/player#", true, MUSIC_CAP}}, 2},
      // Music imported in an older build.
      {"data/music/player#", {{"data/music/player@", true, MUSIC_CAP}}, 1},
  };
  return kinds;
}

const std::vector<std::string>& older_leftovers() {
  static const std::vector<std::string> names = {
      "saves/game[0-8].sav.tmp.characters",  "saves/game[0-8].sav.tmp.critical",  "saves/game[0-8].sav.tmp.p[0-3].bmp",
      "saves/gamedebug.sav.tmp.characters",  "saves/gamedebug.sav.tmp.critical",  "saves/gamedebug.sav.tmp.p[0-3].bmp",
      "missions/mission.sav.tmp.characters", "missions/mission.sav.tmp.critical", "missions/mission.sav.tmp.p[0-3].bmp",
      "missions/missiondebug.sav.tmp.characters", "missions/missiondebug.sav.tmp.critical",
      "missions/missiondebug.sav.tmp.p[0-3].bmp", "data/players.dat.new", "data/missionplayers.dat.new",
      "data/player#.new.bmp", "data/music/player#.part",
  };
  return names;
}

bool own_name_matches(const std::string& pattern, const std::string& path, const std::string* binding,
                      std::string* captured) {
  const matching m{pattern, path, binding, first_wildcard(pattern), captured};
  return match_at(m, 0, 0);
}

bool is_commit_name(const std::string& name) {
  for (const commit_kind& k : commit_kinds())
    if (own_name_matches(k.name, name)) return true;
  return false;
}

const own_file* commit_file(const std::string& name, const std::string& path) {
  for (const commit_kind& k : commit_kinds()) {
    std::string bound;
    if (!own_name_matches(k.name, name, nullptr, &bound)) continue;
    for (const own_file& f : k.files)
      if (own_name_matches(f.pattern, path, &bound)) return &f;
  }
  return nullptr;
}

bool commit_writes(const std::string& name, const std::string& path) { return commit_file(name, path) != nullptr; }

int commit_most_steps(const std::string& name) {
  for (const commit_kind& k : commit_kinds())
    if (own_name_matches(k.name, name)) return k.most_steps;
  return 0;
}

namespace {
// The entry of the table for path, in any commit of its kind.
const own_file* own_file_of(const std::string& path) {
  for (const commit_kind& k : commit_kinds()) {
    // Any commit of the kind: "@" stands for whatever its name's wildcard takes.
    const std::string wild = wildcard_at(k.name, first_wildcard(k.name));
    for (const own_file& f : k.files) {
      std::string p = f.pattern;
      for (size_t at; (at = p.find('@')) != std::string::npos;) p.replace(at, 1, wild);
      if (own_name_matches(p, path)) return &f;
    }
  }
  return nullptr;
}
}  // namespace

bool is_own_file(const std::string& path) { return own_file_of(path) != nullptr; }

uint64_t file_cap(const std::string& path) {
  const own_file* f = own_file_of(path);
  return f ? f->cap : TEXT_CAP;
}

std::vector<std::string> own_folders() {
  std::set<std::string> seen;
  std::vector<std::string> folders;
  const auto add = [&](const std::string& path) {
    const std::string d = folder_of(path);
    if (seen.insert(d).second) folders.push_back(d);
  };
  for (const commit_kind& k : commit_kinds()) {
    add(k.name);
    for (const own_file& f : k.files) add(f.pattern);
  }
  for (const std::string& l : older_leftovers()) add(l);
  return folders;
}

bool read_game_file(const std::string& path, std::istringstream& in, std::string* why) {
  std::string bytes;
  const bool read = read_plain(path, bytes, file_cap(path), why);
  in.clear();
  in.str(bytes);
  return read;
}

std::string game_file::refusal() const {
  if (read_) return "";
  return why_ == NO_SUCH_FILE ? "the file cannot be opened" : why_;
}
