// The officer roster, read at start-up, and the portraits beside it.
#include "core/player.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  const std::vector<std::string> p = fuzz::parts(data, size);
  fuzz::put("data/players.dat", p[0]);
  fuzz::put("data/missionplayers.dat", p.size() > 1 ? p[1] : "0\n");
  load_characters();
  delete_characters();
  release_avatars();
  return 0;
}
