// A save's officers side file, with a portrait beside it when the input
// carries a second part.
#include "core/player.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  const std::vector<std::string> p = fuzz::parts(data, size);
  fuzz::put("saves/f.sav.characters", p[0]);
  fuzz::put_sides(p, {"saves/f.sav.p0.bmp"});
  load_saved_characters("saves/f.sav");
  delete_characters();
  release_avatars();
  return 0;
}
