// Colours and render modes.
#include <allegro.h>

#include "kit/ol.h"

namespace ol {

// Allegro's getr/getg/getb split the packed value, and each 0–255 part is divided by 255; alpha
// 128 gives about 0.502.
Rgba::Rgba(int packed, int alpha)
    : r(getr(packed) / 255.0f), g(getg(packed) / 255.0f), b(getb(packed) / 255.0f),
      a(alpha / 255.0f) {}

// Components are not clamped here; set_colour clamps each one to 0–255 when it writes a vertex.
Rgba::Rgba(int r_, int g_, int b_, int a_)
    : r(r_ / 255.0f), g(g_ / 255.0f), b(b_ / 255.0f), a(a_ / 255.0f) {}

// Doubles are taken as already being on the 0–1 scale.
Rgba::Rgba(double r_, double g_, double b_, double a_)
    : r((float)r_), g((float)g_), b((float)b_), a((float)a_) {}

const Rgba Rgba::BLACK(0, 0, 0, 255);
const Rgba Rgba::WHITE(255, 255, 255, 255);
const Rgba Rgba::INVISIBLE(0, 0, 0, 0);

// Each of these builders sets only the kind and the fields that kind uses.
RenderMode TintMode(const Rgba& colour) {
  RenderMode m;
  m.kind = RenderMode::TINT;
  m.tint = colour;
  return m;
}

RenderMode FlippedMode(int how) {
  RenderMode m;
  m.kind = RenderMode::FLIPPED;
  m.flip = how;
  return m;
}

RenderMode ClippedMode(float x, float y, float w, float h) {
  RenderMode m;
  m.kind = RenderMode::CLIPPED;
  m.cx = x;
  m.cy = y;
  m.cw = w;
  m.ch = h;
  return m;
}

}  // namespace ol
