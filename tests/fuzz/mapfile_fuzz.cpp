// A map file as the skirmish selection reads it: its header for the player
// count, then the whole map for play.
#include <fstream>

#include "frontend/mapfile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  fuzz::put("maps/f.map", data, size);
  {
    std::ifstream in("maps/f.map");
    _mapheader h;
    read_map_header(in, h, "maps/f.map");
  }
  load_map_for_play("maps/f.map", "f");
  return 0;
}
