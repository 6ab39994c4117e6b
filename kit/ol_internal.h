// Kit internals shared by kit/*.cpp only (not part of the kit's interface).
//
// The renderer keeps one client-side vertex array.  Every primitive becomes
// triangles appended to it; a run of consecutive triangles that sample the
// same texture is drawn with one glDrawArrays.  Untextured vertices carry
// u = -1 (the shader then uses white), so shapes join whatever texture run is
// open and never split a batch by themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/ol.h"

namespace ol {
namespace detail {

struct Vertex {
  float x, y;        // logical coordinates
  float u, v;        // texture coordinates; u < -0.5 means untextured
  uint8_t r, g, b, a;      // modulating colour (opacity in a)
  uint8_t tr, tg, tb, ta;  // tint colour; ta is the tint strength
};

inline uint8_t to_byte(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return (uint8_t)(f * 255.0f + 0.5f);
}

// ---- context (ol_gl.cpp) ----
// True when a GL window is open and drawing can happen.
bool has_context();
// Changes every time a new GL context is created; GL objects made under an
// older generation are gone with their context and are never deleted.
unsigned generation();
// Called by Setup once the mode opened (and its context is current).  False
// when the kit's own GL side (shader, off-screen frame) could not be made.
bool on_context_created(int window_w, int window_h);
// Called by Setup before a mode change: the old context is going away.
void on_context_lost();
// Present the back buffer (ol_setup.cpp; AllegroGL's flip).
void present();

// ---- batching (ol_gl.cpp) ----
// Room for n more vertices sampling texture tex (0 = untextured).  Flushes
// first when tex differs from the texture of the open run.  Only valid while
// has_context().
Vertex* push(unsigned tex, int n);
void flush();
// Flushes when tex is the texture of the pending run (before it is changed).
void flush_if_pending(unsigned tex);

// Scale of the current projection: target pixels per logical unit.
float scale_x();
float scale_y();

// ---- textures (ol_gl.cpp) ----
unsigned create_texture(int w, int h, const uint8_t* rgba);  // rgba may be null (transparent)
void update_texture(unsigned tex, int x, int y, int w, int h, const uint8_t* rgba, int stride_px);
void delete_texture(unsigned tex);

// ---- bitmaps (ol_bitmap.cpp) ----
// The texture to sample for a bitmap and its sub-rectangle in it (u0, v0, u1,
// v1); uploads lazily.  0 when the bitmap cannot be drawn.
unsigned bitmap_texture(const Bitmap& b, float uv[4]);
// Gives the bitmap a texture of its own (leaving any shared page), uploaded,
// and returns it; used for render targets.
unsigned bitmap_own_texture(Bitmap& b);
// FBO cache of a bitmap target (stored in Bitmap::Gpu).
unsigned& bitmap_fbo(Bitmap& b);
unsigned& bitmap_fbo_generation(Bitmap& b);
// After drawing into the bitmap's texture: its pixels now match the texture.
void bitmap_mark_clean(Bitmap& b);
// The current target is being destroyed.
void target_destroyed(const Bitmap* b);

// ---- image files (ol_image.cpp) ----
// Rows top first, RGBA.  has_alpha: the file carried an alpha channel.
bool read_png(const char* file, std::vector<uint8_t>& rgba, int& w, int& h, bool& has_alpha);
bool write_png_rgb(const char* file, const uint8_t* rgba, int w, int h);
bool read_bmp(const char* file, std::vector<uint8_t>& rgba, int& w, int& h);
bool write_bmp_rgb(const char* file, const uint8_t* rgba, int w, int h);
// Any format by extension: own writers for png and bmp, Allegro for others.
bool save_rgba_file(const char* file, const uint8_t* rgba, int w, int h);
std::string lower_extension(const char* file);

// ---- Allegro glue (ol_setup.cpp) ----
bool allegro_ready();
void register_loaders_once();

}  // namespace detail
}  // namespace ol
