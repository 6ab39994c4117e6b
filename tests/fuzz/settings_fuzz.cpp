// The settings file, read at every start.
#include "presentation/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  fuzz::put("dorvane.ini", data, size);
  load_global_settings();
  return 0;
}
