// Screen set-up, projection, render targets and the vertex batch.
//
// Everything drawn goes into one client-side vertex array; a run of
// consecutive primitives on the same texture page becomes one batch, drawn
// with one glDrawArrays or, where triangles reach past the view's edges, a
// few.  llvmpipe pays dearly per draw call and per texture bind, so this is
// what keeps a full battlefield frame within a few milliseconds.
#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/ol_internal.h"

namespace ol {

namespace detail {
namespace {

struct Projection {
  bool native = true;   // the target's own pixels
  int w = 0, h = 0;
};

struct State {
  bool program = false;
  bool screen = false;
  int generation = 0;
  int win_w = 0, win_h = 0;
  unsigned screen_fbo = 0, screen_tex = 0;
  bool have_fbo = false;
  bool have_secondary = false;
  // Colour sum costs llvmpipe time on every pixel; untinted vertices add
  // zero, so a batch without tints is drawn with it off, same pixels.
  bool sum_on = false;
  // A batch of plain white vertices shows its texels as they are: drawn
  // with GL_REPLACE, the same pixels cost less work each.
  bool replace_on = false;
  // Batches of opaque pictures are drawn without blending.
  bool batch_opaque = false, blend_off = false;
  Bitmap* target = nullptr;   // null: the screen
  Projection proj, old_proj;
  bool clip = false;
  float clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
  float point_size = 1.0f;
  std::vector<Vertex> verts;
  Page* page = nullptr;
  std::shared_ptr<Page> white;
  int calls = 0, calls_last = 0;
};

State& st() {
  // Never destroyed: global fonts and bitmaps release their pages during
  // static destruction, after a function-local State would be gone.
  static State* s = new State;
  return *s;
}

void upload(Page& p) {
  if (p.generation != st().generation || p.tex == 0) {
    glGenTextures(1, &p.tex);
    p.generation = st().generation;
    p.dirty = true;
  }
  glBindTexture(GL_TEXTURE_2D, p.tex);
  if (!p.dirty && p.box_x1 > p.box_x0 && p.box_y1 > p.box_y0) {
    // One picture of a big shared page changed (a render target, a copy of
    // the screen): send that area alone.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, p.w);
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.box_x0, p.box_y0, p.box_x1 - p.box_x0, p.box_y1 - p.box_y0, GL_RGBA,
                    GL_UNSIGNED_BYTE, &p.pixels[((size_t)p.box_y0 * p.w + p.box_x0) * 4]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  p.box_x0 = p.box_y0 = p.box_x1 = p.box_y1 = 0;
  if (p.dirty) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.w, p.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 p.pixels.data());
    p.dirty = false;
  }
}

int target_w() { return st().target ? st().target->Width() : st().win_w; }
int target_h() { return st().target ? st().target->Height() : st().win_h; }

int proj_w() { return st().proj.native ? target_w() : st().proj.w; }
int proj_h() { return st().proj.native ? target_h() : st().proj.h; }

void apply_scissor() {
  State& s = st();
  if (!s.clip) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  float sx = (float)target_w() / std::max(1, proj_w());
  float sy = (float)target_h() / std::max(1, proj_h());
  int x0 = (int)std::lround(s.clip_x * sx), x1 = (int)std::lround((s.clip_x + s.clip_w) * sx);
  int y0 = (int)std::lround(s.clip_y * sy), y1 = (int)std::lround((s.clip_y + s.clip_h) * sy);
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom of the target.
  glScissor(x0, target_h() - y1, x1 - x0, y1 - y0);
}

void apply_view() {
  glViewport(0, 0, target_w(), target_h());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, proj_w(), proj_h(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  apply_scissor();
}

void bind_draw_target() {
  State& s = st();
  if (!s.have_fbo) return;
  unsigned fbo = s.screen_fbo;
  if (s.target && s.target->gpu()) fbo = s.target->gpu()->fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void init_gl_state() {
  State& s = st();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  // Colour blends as usual; alpha accumulates as coverage, so a bitmap used
  // as a render target ends up with the alpha its drawing gave it.
  if (glBlendFuncSeparate)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  s.have_secondary = glSecondaryColorPointer != nullptr;
  s.sum_on = false;
  glDisable(GL_COLOR_SUM);
  s.replace_on = false;
  s.blend_off = false;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  if (s.have_secondary) glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
  glPointSize(s.point_size);
}

bool make_screen_fbo() {
  State& s = st();
  s.have_fbo = false;
  if (!glGenFramebuffers || !glBindFramebuffer || !glFramebufferTexture2D || !glBlitFramebuffer)
    return false;
  glGenTextures(1, &s.screen_tex);
  glBindTexture(GL_TEXTURE_2D, s.screen_tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.win_w, s.win_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &s.screen_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s.screen_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.screen_tex, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  s.have_fbo = true;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

// Reads a rectangle of the screen frame (GL rows, bottom first) as RGBA rows
// top first, opaque: the screen has no alpha of its own.
void read_screen(int x, int y, int w, int h, uint8_t* out) {
  State& s = st();
  flush();
  if (s.have_fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen_fbo);
  } else {
    glReadBuffer(GL_BACK);
  }
  std::vector<uint8_t> tmp((size_t)w * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, s.win_h - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tmp.data());
  for (int row = 0; row < h; ++row) {
    const uint8_t* src = &tmp[(size_t)(h - 1 - row) * w * 4];
    uint8_t* dst = out + (size_t)row * w * 4;
    std::memcpy(dst, src, (size_t)w * 4);
    for (int i = 0; i < w; ++i) dst[i * 4 + 3] = 255;
  }
  if (s.have_fbo) bind_draw_target();
}

}  // namespace

Page::Page(int w_, int h_) : w(w_), h(h_), pixels((size_t)w_ * h_ * 4, 0) {}

Page::~Page() {
  State& s = st();
  if (s.page == this) {
    if (!s.verts.empty()) flush();
    s.page = nullptr;
  }
  if (tex && generation == s.generation && have_context()) glDeleteTextures(1, &tex);
}

void Page::put(int x, int y, const uint8_t* rgba, int pw, int ph, int stride) {
  for (int row = 0; row < ph; ++row)
    std::memcpy(&pixels[((size_t)(y + row) * w + x) * 4], rgba + (size_t)row * stride, (size_t)pw * 4);
  touch(x, y, pw, ph);
}

void Page::touch(int x, int y, int pw, int ph) {
  if (pw <= 0 || ph <= 0) return;
  if (box_x1 <= box_x0 || box_y1 <= box_y0) {
    box_x0 = x;
    box_y0 = y;
    box_x1 = x + pw;
    box_y1 = y + ph;
    return;
  }
  box_x0 = std::min(box_x0, x);
  box_y0 = std::min(box_y0, y);
  box_x1 = std::max(box_x1, x + pw);
  box_y1 = std::max(box_y1, y + ph);
}

bool have_context() { return st().screen && gfx_driver != nullptr; }
int generation() { return st().generation; }

void ensure_allegro() {
  if (system_driver == nullptr) install_allegro(SYSTEM_NONE, &errno, atexit);
}

float point_size() { return st().point_size; }
int logical_w() { return proj_w(); }
int logical_h() { return proj_h(); }

Page* pending_page() { return st().verts.empty() ? nullptr : st().page; }

Vertex* emit(Page* page, int n, bool opaque) {
  State& s = st();
  if (!have_context() || n <= 0) return nullptr;
  if (opaque != s.batch_opaque) {
    if (!s.verts.empty()) flush();
    s.batch_opaque = opaque;
  }
  if (!page) {
    if (s.verts.empty() || !s.page) {
      if (!s.white) {
        s.white = std::make_shared<Page>(1, 1);
        std::memset(s.white->pixels.data(), 255, 4);
      }
      if (s.page != s.white.get()) flush();
      s.page = s.white.get();
    }
    Page* p = s.page;
    size_t at = s.verts.size();
    s.verts.resize(at + n);
    float u = (p->white_x + 0.5f) / p->w, v = (p->white_y + 0.5f) / p->h;
    for (int i = 0; i < n; ++i) {
      s.verts[at + i].u = u;
      s.verts[at + i].v = v;
    }
    return &s.verts[at];
  }
  if (page != s.page) {
    flush();
    s.page = page;
  }
  size_t at = s.verts.size();
  s.verts.resize(at + n);
  return &s.verts[at];
}

namespace {

void draw_range(size_t from, size_t to) {
  if (to <= from) return;
  glDrawArrays(GL_TRIANGLES, (GLint)from, (GLsizei)(to - from));
  ++st().calls;
}

// A triangle with a corner outside the projected area, which GL clips.
bool reaches_out(const Vertex* t, float w, float h) {
  for (int i = 0; i < 3; ++i)
    if (t[i].x < 0 || t[i].y < 0 || t[i].x > w || t[i].y > h) return true;
  return false;
}

// llvmpipe sends a whole draw down its clipping path as soon as one corner
// lies outside the view, and there every triangle costs many times more, the
// more so the longer the draw.  A batch therefore goes out in runs: short
// ones holding the triangles that reach out, and the long stretches inside
// between them.  The triangles keep their order, so the pixels stay the same.
void draw_triangles(const std::vector<Vertex>& v, float w, float h) {
  // Inside stretches shorter than this go with the clipped triangles around
  // them rather than cost a draw call of their own.
  constexpr size_t kShortStretch = 8 * 3;
  // The longest run sent down the clipping path.
  constexpr size_t kClippedRun = 64 * 3;
  const size_t n = v.size() - v.size() % 3;
  size_t from = 0;       // start of the run being gathered
  size_t out_end = 0;    // end of its last triangle that reaches out
  bool clipped = false;  // the run holds such a triangle
  for (size_t t = 0; t < n; t += 3) {
    if (!reaches_out(&v[t], w, h)) continue;
    if (!clipped) {
      if (t - from >= kShortStretch) {
        draw_range(from, t);
        from = t;
      }
    } else if (t - out_end >= kShortStretch) {
      draw_range(from, out_end);
      draw_range(out_end, t);
      from = t;
    } else if (t - from >= kClippedRun) {
      draw_range(from, t);
      from = t;
    }
    clipped = true;
    out_end = t + 3;
  }
  if (clipped && n - out_end >= kShortStretch) {
    draw_range(from, out_end);
    from = out_end;
  }
  draw_range(from, n);
}

}  // namespace

void flush() {
  State& s = st();
  if (s.verts.empty() || !have_context()) {
    s.verts.clear();
    return;
  }
  upload(*s.page);
  // What the batch needs is read off its vertices, since a picture sets its
  // colours before it knows which batch it joins: a tint is a colour added,
  // and plain vertices are opaque white.
  bool tinted = false, plain = true;
  for (const Vertex& q : s.verts) {
    if (q.s[0] | q.s[1] | q.s[2]) tinted = true;
    if ((q.c[0] & q.c[1] & q.c[2] & q.c[3]) != 255) plain = false;
  }
  plain = plain && !tinted;
  const Vertex* v = s.verts.data();
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->u);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), v->c);
  if (s.have_secondary) {
    glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, sizeof(Vertex), v->s);
    if (tinted != s.sum_on) {
      s.sum_on = tinted;
      if (s.sum_on) glEnable(GL_COLOR_SUM);
      else glDisable(GL_COLOR_SUM);
    }
  }
  if (plain != s.replace_on) {
    s.replace_on = plain;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, plain ? GL_REPLACE : GL_MODULATE);
  }
  if (s.batch_opaque != s.blend_off) {
    s.blend_off = s.batch_opaque;
    if (s.blend_off) glDisable(GL_BLEND);
    else glEnable(GL_BLEND);
  }
  draw_triangles(s.verts, (float)proj_w(), (float)proj_h());
  s.verts.clear();
}

static uint8_t to_byte(float f) {
  if (!(f > 0)) return 0;
  if (f >= 1) return 255;
  return (uint8_t)std::lround(f * 255.0f);
}

void set_colour(Vertex& v, const Rgba& c) {
  v.c[0] = to_byte(c.r);
  v.c[1] = to_byte(c.g);
  v.c[2] = to_byte(c.b);
  v.c[3] = to_byte(c.a);
  v.s[0] = v.s[1] = v.s[2] = v.s[3] = 0;
}

void set_colour(Vertex& v, const Rgba& c, const Rgba& add) {
  set_colour(v, c);
  v.s[0] = to_byte(add.r);
  v.s[1] = to_byte(add.g);
  v.s[2] = to_byte(add.b);
}

// Render targets that are bitmaps get a framebuffer of their own, created on
// first use, which starts with the bitmap's current pixels.
bool attach_bitmap_target(Bitmap& b) {
  State& s = st();
  if (!s.have_fbo || !b.IsValid()) return false;
  Bitmap::Gpu* g = b.gpu();
  if (!g) return false;
  if (g->fbo_generation != s.generation || g->fbo_w != b.Width() || g->fbo_h != b.Height()) {
    if (g->fbo && g->fbo_generation == s.generation) {
      glDeleteFramebuffers(1, &g->fbo);
      glDeleteTextures(1, &g->fbo_tex);
    }
    glGenTextures(1, &g->fbo_tex);
    glBindTexture(GL_TEXTURE_2D, g->fbo_tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b.Width(), b.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &g->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->fbo_tex, 0);
    g->fbo_generation = s.generation;
    g->fbo_w = b.Width();
    g->fbo_h = b.Height();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      std::fprintf(stderr, "ol: cannot render into a %d x %d bitmap\n", b.Width(), b.Height());
      glBindFramebuffer(GL_FRAMEBUFFER, s.screen_fbo);
      return false;
    }
  }
  // The picture's rows go in bottom first, the way GL counts them.
  const int w = b.Width(), h = b.Height();
  std::vector<uint8_t> flipped((size_t)w * h * 4);
  for (int row = 0; row < h; ++row)
    std::memcpy(&flipped[(size_t)row * w * 4], &b.Pixels()[(size_t)(h - 1 - row) * w * 4], (size_t)w * 4);
  glBindTexture(GL_TEXTURE_2D, g->fbo_tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  return true;
}

void release_bitmap_target(Bitmap* b) {
  State& s = st();
  if (s.target == b) {
    flush();
    s.target = nullptr;
    if (have_context()) {
      bind_draw_target();
      apply_view();
    }
  }
  Bitmap::Gpu* g = b->gpu();
  if (g && g->fbo && g->fbo_generation == s.generation && have_context()) {
    glDeleteFramebuffers(1, &g->fbo);
    glDeleteTextures(1, &g->fbo_tex);
  }
  if (g) {
    g->fbo = g->fbo_tex = 0;
    g->fbo_generation = -1;
  }
}

bool read_screen_area(int x, int y, int w, int h, std::vector<uint8_t>& out) {
  State& s = st();
  out.assign((size_t)w * h * 4, 0);
  if (!have_context() || w <= 0 || h <= 0) return false;
  // Only the part inside the window can be read; the rest stays transparent.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(s.win_w, x + w), y1 = std::min(s.win_h, y + h);
  if (x1 <= x0 || y1 <= y0) return true;
  std::vector<uint8_t> part((size_t)(x1 - x0) * (y1 - y0) * 4);
  read_screen(x0, y0, x1 - x0, y1 - y0, part.data());
  for (int row = 0; row < y1 - y0; ++row)
    std::memcpy(&out[((size_t)(row + y0 - y) * w + (x0 - x)) * 4], &part[(size_t)row * (x1 - x0) * 4],
                (size_t)(x1 - x0) * 4);
  return true;
}

}  // namespace detail

using detail::st;

namespace Setup {

bool SetupProgram(bool keyboard, bool mouse, bool timer) {
  // A second call only adds what it asks for: Allegro must not start twice.
  const bool again = st().program && system_driver && system_driver->id != SYSTEM_NONE;
  // The kit may have started Allegro without a display to load files; the
  // program proper needs the real system driver.
  if (!again && system_driver && system_driver->id == SYSTEM_NONE) allegro_exit();
  if (!again && install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
    std::fprintf(stderr, "ol: Allegro did not start: %s\n", allegro_error);
    return false;
  }
  if (!again && install_allegro_gl() != 0) {
    std::fprintf(stderr, "ol: AllegroGL did not start\n");
    return false;
  }
  if (keyboard && install_keyboard() != 0) {
    std::fprintf(stderr, "ol: no keyboard: %s\n", allegro_error);
    return false;
  }
  if (mouse && install_mouse() < 0) {
    std::fprintf(stderr, "ol: no mouse: %s\n", allegro_error);
    return false;
  }
  if (timer && install_timer() != 0) {
    std::fprintf(stderr, "ol: no timer: %s\n", allegro_error);
    return false;
  }
  detail::register_image_types();
  st().program = true;
  return true;
}

bool SetupScreen(int w, int h, bool fullscreen, int colour_depth, int zdepth, int refresh) {
  auto& s = st();
  if (!s.program) {
    std::fprintf(stderr, "ol: the screen needs SetupProgram first\n");
    return false;
  }
  if (colour_depth != 15 && colour_depth != 16 && colour_depth != 24 && colour_depth != 32)
    colour_depth = 32;
  detail::flush();
  s.screen = false;
  allegro_gl_clear_settings();
  allegro_gl_set(AGL_COLOR_DEPTH, colour_depth);
  allegro_gl_set(AGL_DOUBLEBUFFER, 1);
  allegro_gl_set(AGL_Z_DEPTH, zdepth);
  allegro_gl_set(AGL_RENDERMETHOD, 1);
  allegro_gl_set(fullscreen ? AGL_FULLSCREEN : AGL_WINDOWED, TRUE);
  allegro_gl_set(AGL_REQUIRE, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER);
  set_color_depth(colour_depth);
  if (refresh > 0) request_refresh_rate(refresh);
  if (set_gfx_mode(fullscreen ? GFX_OPENGL_FULLSCREEN : GFX_OPENGL_WINDOWED, w, h, 0, 0) != 0)
    return false;
  // A new context: every texture and framebuffer of the old one is gone.
  ++s.generation;
  s.screen = true;
  s.win_w = SCREEN_W;
  s.win_h = SCREEN_H;
  s.target = nullptr;
  // A new screen draws in its own pixels until a projection is set for it.
  s.proj = detail::Projection();
  s.old_proj = detail::Projection();
  s.clip = false;
  s.page = nullptr;
  s.verts.clear();
  s.screen_fbo = s.screen_tex = 0;
  detail::init_gl_state();
  if (!detail::make_screen_fbo())
    std::fprintf(stderr, "ol: no off-screen frame; drawing straight to the back buffer\n");
  detail::apply_view();
  return true;
}

bool IsScreenSetUp() { return detail::have_context(); }
int GetWindowWidth() { return st().win_w; }
int GetWindowHeight() { return st().win_h; }

}  // namespace Setup

namespace Settings {

void SetOrthographicProjection(int w, int h) {
  auto& s = st();
  if (w <= 0 || h <= 0) {
    std::fprintf(stderr, "ol: no projection onto %d x %d\n", w, h);
    return;
  }
  detail::flush();
  s.old_proj = s.proj;
  s.proj.native = false;
  s.proj.w = w;
  s.proj.h = h;
  if (detail::have_context()) detail::apply_view();
}

void RestoreOldProjection() {
  auto& s = st();
  detail::flush();
  s.proj = s.old_proj;
  if (detail::have_context()) detail::apply_view();
}

int GetCircleAccuracy() { return 64; }

void SetPointSize(float size) {
  detail::flush();
  st().point_size = size > 0 ? size : 1.0f;
  if (detail::have_context()) glPointSize(st().point_size);
}

}  // namespace Settings

namespace Canvas {

void Fill(const Rgba& colour) {
  if (!detail::have_context()) return;
  detail::flush();
  if (colour.a >= 1.0f) {
    // Fill covers the whole target, whatever the clipping.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    detail::apply_scissor();
    return;
  }
  glDisable(GL_SCISSOR_TEST);
  detail::Vertex* v = detail::emit(nullptr, 6);
  float w = (float)detail::proj_w(), h = (float)detail::proj_h();
  const float xy[6][2] = {{0, 0}, {w, 0}, {w, h}, {0, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 6; ++i) {
    v[i].x = xy[i][0];
    v[i].y = xy[i][1];
    detail::set_colour(v[i], colour);
  }
  detail::flush();
  detail::apply_scissor();
}

void Refresh() {
  auto& s = st();
  if (!detail::have_context()) return;
  detail::flush();
  if (s.target) {
    Bitmap& b = *s.target;
    const int w = b.Width(), h = b.Height();
    std::vector<uint8_t> tmp((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tmp.data());
    std::vector<uint8_t>& px = b.MutablePixels();
    for (int row = 0; row < h; ++row)
      std::memcpy(&px[(size_t)row * w * 4], &tmp[(size_t)(h - 1 - row) * w * 4], (size_t)w * 4);
    b.MarkDirty();
    return;
  }
  s.calls_last = s.calls;
  s.calls = 0;
  if (s.have_fbo) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s.win_w, s.win_h, 0, 0, s.win_w, s.win_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    allegro_gl_flip();
    glBindFramebuffer(GL_FRAMEBUFFER, s.screen_fbo);
    detail::apply_scissor();
  } else {
    allegro_gl_flip();
  }
}

void SetTo(Bitmap& target) {
  auto& s = st();
  if (!detail::have_context()) return;
  detail::flush();
  if (!detail::attach_bitmap_target(target)) {
    std::fprintf(stderr, "ol: a %d x %d bitmap cannot be a render target\n", target.Width(),
                 target.Height());
    return;
  }
  s.target = &target;
  s.clip = false;
  detail::bind_draw_target();
  detail::apply_view();
}

void SetToScreen() {
  auto& s = st();
  if (!detail::have_context()) return;
  detail::flush();
  s.target = nullptr;
  s.clip = false;
  detail::bind_draw_target();
  detail::apply_view();
}

void SetClipping(float x, float y, float w, float h) {
  auto& s = st();
  detail::flush();
  s.clip = true;
  s.clip_x = x;
  s.clip_y = y;
  s.clip_w = w;
  s.clip_h = h;
  if (detail::have_context()) detail::apply_scissor();
}

void DisableClipping() {
  detail::flush();
  st().clip = false;
  if (detail::have_context()) detail::apply_scissor();
}

bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  w = st().win_w;
  h = st().win_h;
  if (!detail::have_context()) {
    rgba.clear();
    w = h = 0;
    return false;
  }
  return detail::read_screen_area(0, 0, w, h, rgba);
}

bool Save(const char* file) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) return false;
  Bitmap shot;
  shot.Reset(w, h);
  shot.MutablePixels() = std::move(px);
  return shot.Save(file);
}

int DrawCallsLastFrame() { return st().calls_last; }

}  // namespace Canvas

void Testing::StartAfresh() {
  auto& s = st();
  detail::flush();
  s.calls = s.calls_last = 0;
  detail::close_shared_page();
}

}  // namespace ol
