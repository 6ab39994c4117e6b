// The map preview of the selection screens and the editor's load list.
#include "frontend/mapunit.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  fuzz::put("maps/f.map", data, size);
  // The preview reads a file only when asked for another one.
  forget_minimap_preview();
  draw_minimap(400, 178, "maps/f.map");
  return 0;
}
