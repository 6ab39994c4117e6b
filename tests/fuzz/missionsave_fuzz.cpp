// A mission save with its unit marks and officers side files, read against
// the game's own mission files.
#include "core/player.h"
#include "frontend/mission.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::install_missions();
  fuzz::clear_logs();
  const std::vector<std::string> p = fuzz::parts(data, size);
  fuzz::put("missions/mission.sav", p[0]);
  fuzz::put_sides(p, {"missions/mission.sav.critical", "missions/mission.sav.characters"});
  load_mission("missions/mission.sav");
  delete_characters();
  release_avatars();
  return 0;
}
