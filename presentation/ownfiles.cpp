#include "presentation/ownfiles.h"

#include <algorithm>
#include <set>

namespace {

std::vector<std::string> save_files(const std::string& save, bool with_marks) {
  std::vector<std::string> f = {save, save + ".characters", save + ".p[0-3].bmp"};
  // Only a mission save keeps its units' protect and kill marks beside it.
  if (with_marks) f.push_back(save + ".critical");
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
  static const std::vector<commit_kind> kinds = {
      {"dorvane.ini", {"dorvane.ini"}},
      {"saves/game[0-8].sav", save_files("saves/game@.sav", false)},
      {"saves/gamedebug.sav", save_files("saves/gamedebug.sav", false)},
      {"missions/mission.sav", save_files("missions/mission.sav", true)},
      {"missions/missiondebug.sav", save_files("missions/missiondebug.sav", true)},
      // A map and its computer opponent's profile.
      {"maps/*.map", {"maps/@.map", "maps/@.ai"}},
      // A preset and the index that lists it.
      {"ai/ai_types.txt", {"ai/ai_types.txt", "ai/*.ai"}},
      // The roster: both files, and the portraits and music of its
      // officers, which move with them; older builds kept the music in
      // data/music.
      {"data/players.dat",
       {"data/players.dat", "data/missionplayers.dat", "data/player#.bmp", "data/player#.m", "data/music/player#"}},
      // Music imported or moved on its own, as the previous build named it.
      {"data/player#.m", {"data/player#.m", "data/music/player#"}},
      // Music imported in an older build.
      {"data/music/player#", {"data/music/player@"}},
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

bool commit_writes(const std::string& name, const std::string& path) {
  for (const commit_kind& k : commit_kinds()) {
    std::string bound;
    if (!own_name_matches(k.name, name, nullptr, &bound)) continue;
    for (const std::string& f : k.files)
      if (own_name_matches(f, path, &bound)) return true;
  }
  return false;
}

bool is_own_file(const std::string& path) {
  for (const commit_kind& k : commit_kinds()) {
    // Any commit of the kind: "@" stands for whatever its name's wildcard takes.
    const std::string wild = wildcard_at(k.name, first_wildcard(k.name));
    for (std::string f : k.files) {
      for (size_t at; (at = f.find('@')) != std::string::npos;) f.replace(at, 1, wild);
      if (own_name_matches(f, path)) return true;
    }
  }
  return false;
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
    for (const std::string& f : k.files) add(f);
  }
  for (const std::string& l : older_leftovers()) add(l);
  return folders;
}
