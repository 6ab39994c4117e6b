// Shared insides of the drawing kit: texture pages, the vertex batch and the
// render-target state.  Only the kit's own sources include this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/ol.h"

namespace ol {
namespace detail {

// One texture: an image kept in memory (RGBA, rows top first) and uploaded
// when drawn.  Every page holds one opaque white texel so that untextured
// shapes can join the batch of whatever page is being drawn.
//
// The pages of bitmaps (ol_bitmap.cpp) hold their image only to upload it:
// it is made from the pictures' own pixels when one of them is drawn while
// the page has no current texture (first draw, new GL context, page grown),
// and let go once the texture holds it, so the art is not held twice.  Their
// pixels are empty whenever the texture is current and nothing changed.
struct Page {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::vector<const Bitmap*> pictures;   // the bitmaps drawn from this page
  bool changing = false;   // a picture changed after an upload: the pixels stay
  int white_x = 0, white_y = 0;
  unsigned tex = 0;
  int generation = -1;   // the GL context the texture belongs to
  bool dirty = true;          // the whole texture must be made again
  int box_x0 = 0, box_y0 = 0, box_x1 = 0, box_y1 = 0;  // changed since the upload
  Page(int w, int h);
  ~Page();
  void put(int x, int y, const uint8_t* rgba, int w, int h, int stride);
  // Marks an area as changed, so only it is sent again.
  void touch(int x, int y, int w, int h);
  float u(float px) const { return px / w; }
  float v(float py) const { return py / h; }
};

struct Vertex {
  float x, y, u, v;
  uint8_t c[4];   // multiplies the texel
  uint8_t s[4];   // added to it afterwards (tints)
};

// Where a bitmap lives on the GPU.
struct BitmapGpu {
  std::shared_ptr<Page> page;
  int px = 0, py = 0;         // top-left of the picture on its page
  unsigned fbo = 0, fbo_tex = 0;
  int fbo_generation = -1;
  int fbo_w = 0, fbo_h = 0;
  // Every pixel fully opaque: such a picture drawn at full opacity needs no
  // blending, which llvmpipe spends most of a frame's pixel time on.
  bool opaque = false;
};

bool have_context();
int generation();
// Installs Allegro without a display when nobody has yet: file loading and
// bitmap creation need a system driver.
void ensure_allegro();
void register_image_types();

// Reserves n vertices (whole triangles) drawn with the page's texture.  A
// null page draws untextured: its vertices come back with the white texel of
// the page already being batched, and only position and colour need filling.
// Returns null without a GL context.
// opaque: the vertices cover their pixels with alpha 255 whatever is under
// them, so their batch is drawn with blending off (same pixels, less work).
Vertex* emit(Page* page, int n, bool opaque = false);
void flush();
// The page currently collecting vertices (null when the batch is empty).
Page* pending_page();
// The next ShareTexture starts a page of its own.
void close_shared_page();

void set_colour(Vertex& v, const Rgba& c);
void set_colour(Vertex& v, const Rgba& c, const Rgba& add);

// Bitmap render targets.
bool attach_bitmap_target(Bitmap& b);
void release_bitmap_target(Bitmap* b);
// An area of the screen frame in window pixels, RGBA rows top first; the
// part outside the window comes back transparent.
bool read_screen_area(int x, int y, int w, int h, std::vector<uint8_t>& out);

float point_size();

}  // namespace detail

struct Bitmap::Gpu : detail::BitmapGpu {};

}  // namespace ol
