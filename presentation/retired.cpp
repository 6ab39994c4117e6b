#include "presentation/retired.h"

#include <vector>

#include "kit/ol.h"
#include "presentation/draw.h"

namespace {
std::vector<ol::Bitmap*>& retired() {
  static std::vector<ol::Bitmap*> list;
  return list;
}
}  // namespace

void release_after_frame(ol::Bitmap* b) {
  if (!b) return;
  // A picture that nothing queued points at can go at once.
  for (const drawthing& d : drawqueue)
    if (d.bmp == b) {
      retired().push_back(b);
      return;
    }
  delete b;
}

void release_retired_bitmaps() {
  for (ol::Bitmap* b : retired()) delete b;
  retired().clear();
}

int retired_bitmap_count() { return (int)retired().size(); }
