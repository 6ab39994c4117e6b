// A computer-opponent profile.
#include "opponent/ai_types.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  // The input replaces the previous run's profile file, and the loader then reads it by path.
  fuzz::put("ai/f.ai", data, size);
  load_ai_from_file("ai/f.ai");
  return 0;
}
