#include "core/gamefiles.h"

#include <string>
#include <vector>

#include "presentation/commit.h"
#include "presentation/sound.h"

namespace {

std::vector<std::string> save_names(const std::string& stem) {
  return {stem, stem + ".characters", stem + ".critical", stem + ".p[0-3].bmp"};
}

std::vector<std::string> old_save_temporaries(const std::string& stem) {
  return {stem + ".tmp.characters", stem + ".tmp.critical", stem + ".tmp.p[0-3].bmp"};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

void recover_game_files() {
  recover_folders({
      {".", {"dorvane.ini"}, {}},
      {"saves", joined(save_names("game[0-8].sav"), save_names("gamedebug.sav")),
       joined(old_save_temporaries("game[0-8].sav"), old_save_temporaries("gamedebug.sav"))},
      {"missions", joined(save_names("mission.sav"), save_names("missiondebug.sav")),
       joined(old_save_temporaries("mission.sav"), old_save_temporaries("missiondebug.sav"))},
      {"maps", {"*.map", "*.ai"}, {}},
      {"ai", {"*.ai", "ai_types.txt"}, {}},
      {"data", {"players.dat", "missionplayers.dat", "player[0-9]*.bmp", "player[0-9]*.m"},
       {"players.dat.new", "missionplayers.dat.new", "player[0-9]*.new.bmp"}},
      {"data/music", {"player[0-9]*"}, {"player[0-9]*.part"}},
  });
  adopt_older_music();
}
