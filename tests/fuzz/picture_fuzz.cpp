// Picture loading: the first byte picks the kind a player's file claims by
// its name, the rest is the file.
#include "kit/ol.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[6] = {"p.bmp", "p.png", "p.jpg", "p.pcx", "p.tga", "p.lbm"};
  fuzz::setup();
  if (size < 1) return 0;
  const char* name = names[data[0] % 6];
  fuzz::put(name, data + 1, size - 1);
  ol::Bitmap b(80, 80);
  b.Load(name, ol::CONVERT_MAGIC_PINK);
  return 0;
}
