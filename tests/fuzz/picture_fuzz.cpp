// Picture loading, from the game's folders and through the portrait import:
// the first byte picks the kind a player's file claims by its name (the byte
// mod 6) and the road (odd byte / 6: the import), the rest is the file.
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "kit/picture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[6] = {"p.bmp", "p.png", "p.jpg", "p.pcx", "p.tga", "p.lbm"};
  fuzz::setup();
  if (size < 1) return 0;
  const char* name = names[data[0] % 6];
  fuzz::put(name, data + 1, size - 1);
  if (data[0] / 6 % 2) {
    std::vector<uint8_t> rgb;
    const std::string why = ol::ImportPicture(name, 80, 80, &rgb);
    // A picture taken is whole; a refused one leaves nothing behind.
    if (why.empty() != (rgb.size() == 80 * 80 * 3) || (!why.empty() && !rgb.empty())) std::abort();
  } else {
    ol::Bitmap b(80, 80);
    b.Load(name, ol::CONVERT_MAGIC_PINK);
  }
  return 0;
}
