// A saved game and, when the input carries more parts, its officers side
// file and a portrait.
#include "core/player.h"
#include "frontend/loadgame.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  const std::vector<std::string> p = fuzz::parts(data, size);
  fuzz::put("saves/game0.sav", p[0]);
  fuzz::put_sides(p, {"saves/game0.sav.characters", "saves/game0.sav.p0.bmp"});
  load_savegame("saves/game0.sav");
  delete_characters();
  release_avatars();
  return 0;
}
