// The map editor's own loader.
#include "editors/mapedit.h"
#include "tests/fuzz/fuzz_support.h"

// Each input is written as the map file and then loaded through the editor's loader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  fuzz::put("maps/f.map", data, size);
  load_editor_map("f");
  return 0;
}
