// The art datafiles: whatever the check lets through must be a shape the
// library's loader takes.
#include <allegro.h>

#include "core/datafilecheck.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::put("data/f.dat", data, size);
  if (!check_datafile("data/f.dat").empty()) return 0;
  DATAFILE* d = load_datafile("data/f.dat");
  if (d) unload_datafile(d);
  return 0;
}
