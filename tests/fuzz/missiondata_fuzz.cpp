// A mission data file, read against a mission map of three sides and the
// shipped number of mission officers, then applied.
#include <sstream>

#include "frontend/mission.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  _missionfile f;
  std::string fault;
  if (read_missionfile(in, _missionmap{20, 15, 3, 4}, f, fault)) apply_missionfile(f);
  return 0;
}
