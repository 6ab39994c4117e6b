// Bitmaps: pixels in memory, loaded through Allegro, drawn from texture pages.
#include <allegro.h>
#include <jpgalleg.h>
#include <loadpng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/ol_internal.h"
#include "kit/picture.h"
#include "kit/plainfile.h"

namespace ol {

namespace detail {

void register_image_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_png_file_type();
  jpgalleg_init();
}

}  // namespace detail

namespace {

using detail::Page;

// A picture sits on its page with one transparent pixel all round, so
// rotated or stretched draws that sample past its edge find nothing there.
constexpr int GUTTER = 1;
// The white texel's cell: the texel with its own gutter.
constexpr int WHITE_CELL = 3;
constexpr int MAX_PAGE = 2048;

bool all_opaque(const Bitmap& b) {
  const std::vector<uint8_t>& px = b.Pixels();
  for (size_t i = 3; i < px.size(); i += 4)
    if (px[i] != 255) return false;
  return !px.empty();
}

// The white texel goes into the cell at (cell_x, cell_y); into the pixels
// now when the page holds them, else when they are made.
void put_white(Page& p, int cell_x, int cell_y) {
  p.white_x = cell_x + GUTTER;
  p.white_y = cell_y + GUTTER;
  if (p.pixels.empty()) return;
  uint8_t* t = &p.pixels[((size_t)p.white_y * p.w + p.white_x) * 4];
  t[0] = t[1] = t[2] = t[3] = 255;
}

// The picture's pixels into the page's, without marking them changed.
void copy_picture(Page& p, const Bitmap& b) {
  const Bitmap::Gpu& g = *b.gpu();
  const size_t row = (size_t)b.Width() * 4;
  for (int y = 0; y < b.Height(); ++y)
    std::memcpy(&p.pixels[((size_t)(g.py + y) * p.w + g.px) * 4], &b.Pixels()[y * row], row);
}

void put_picture(Page& p, const Bitmap& b) {
  const Bitmap::Gpu& g = *b.gpu();
  copy_picture(p, b);
  p.touch(g.px, g.py, b.Width(), b.Height());
}

void drop_pixels(Page& p) { std::vector<uint8_t>().swap(p.pixels); }

// A page of w x h whose pixels are not made yet: that waits for its first draw.
std::shared_ptr<Page> empty_page(int w, int h) {
  auto page = std::make_shared<Page>(0, 0);
  page->w = w;
  page->h = h;
  return page;
}

// The texture of the current GL context holds everything the page shows.
bool on_gpu(const Page& p) {
  return p.tex != 0 && p.generation == detail::generation() && !p.dirty &&
         !(p.box_x1 > p.box_x0 && p.box_y1 > p.box_y0);
}

// Pages whose pixels were made for an upload that has not happened yet.
std::vector<std::weak_ptr<Page>>& awaiting_upload() {
  static auto* pages = new std::vector<std::weak_ptr<Page>>;
  return *pages;
}

// The pixels of pages whose texture now holds them are let go.
void drop_uploaded_pixels() {
  std::vector<std::weak_ptr<Page>>& pages = awaiting_upload();
  for (size_t i = 0; i < pages.size();) {
    std::shared_ptr<Page> p = pages[i].lock();
    if (p && !p->changing && !p->pixels.empty() && !on_gpu(*p)) {
      ++i;
      continue;
    }
    if (p && !p->changing && on_gpu(*p)) drop_pixels(*p);
    pages[i] = pages.back();
    pages.pop_back();
  }
}

// A bitmap page's pixels, made from its pictures: transparent but for the
// white texel and the pictures.
void make_pixels(const std::shared_ptr<Page>& page) {
  Page& p = *page;
  p.pixels.assign((size_t)p.w * p.h * 4, 0);
  put_white(p, p.white_x - GUTTER, p.white_y - GUTTER);
  for (const Bitmap* b : p.pictures) copy_picture(p, *b);
  awaiting_upload().push_back(page);
}

void join_page(const Bitmap& b, Bitmap::Gpu& g, std::shared_ptr<Page> page, int px, int py) {
  g.page = std::move(page);
  g.px = px;
  g.py = py;
  g.page->pictures.push_back(&b);
}

void leave_page(const Bitmap& b, Bitmap::Gpu& g) {
  if (!g.page) return;
  if (detail::pending_page() == g.page.get()) detail::flush();
  std::vector<const Bitmap*>& on = g.page->pictures;
  on.erase(std::remove(on.begin(), on.end(), &b), on.end());
  g.page.reset();
}

// A page for one picture alone, made on its first draw.
void give_own_page(const Bitmap& b, Bitmap::Gpu& g) {
  g.opaque = all_opaque(b);
  const int cw = b.Width() + 2 * GUTTER, ch = b.Height() + 2 * GUTTER;
  auto page = empty_page(WHITE_CELL + cw, std::max(WHITE_CELL, ch));
  put_white(*page, 0, 0);
  join_page(b, g, page, WHITE_CELL + GUTTER, GUTTER);
}

bool is_magenta(int r, int g, int b) { return r == 255 && g == 0 && b == 255; }

}  // namespace

Bitmap::Bitmap() : gpu_(new Gpu) {}

Bitmap::Bitmap(int w, int h) : gpu_(new Gpu) { Reset(w, h); }

Bitmap::~Bitmap() {
  Destroy();
  delete gpu_;
}

void Bitmap::Reset(int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  w_ = w;
  h_ = h;
  px_.assign((size_t)w * h * 4, 0);
  leave_page(*this, *gpu_);
}

void Bitmap::MarkDirty() {
  Gpu& g = *gpu_;
  if (!g.page) return;
  if (detail::pending_page() == g.page.get()) detail::flush();
  g.opaque = all_opaque(*this);
  Page& p = *g.page;
  if (p.pixels.empty()) {
    // Made from the pictures when next drawn, this one included.
    if (!on_gpu(p)) return;
    // Only this picture goes to the texture again; a page whose pictures
    // change keeps its pixels rather than making them again each time.
    make_pixels(g.page);
    p.changing = true;
    p.touch(g.px, g.py, w_, h_);
    return;
  }
  put_picture(p, *this);
}

void Bitmap::Destroy() {
  detail::release_bitmap_target(this);
  leave_page(*this, *gpu_);
  w_ = h_ = 0;
  px_.clear();
  px_.shrink_to_fit();
}

bool Bitmap::Load(BITMAP* bmp, int flags) {
  if (!bmp || bmp->w <= 0 || bmp->h <= 0) return false;
  const int depth = bitmap_color_depth(bmp);
  Reset(bmp->w, bmp->h);
  const bool pink = (flags & CONVERT_MAGIC_PINK) != 0;
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      int c = getpixel(bmp, x, y);
      int r = getr_depth(depth, c), g = getg_depth(depth, c), b = getb_depth(depth, c);
      uint8_t* p = &px_[((size_t)y * w_ + x) * 4];
      // The alpha byte of an Allegro bitmap means nothing (it is 0 even in
      // 32-bit datafile pictures): every pixel but magenta is opaque.
      if (pink && is_magenta(r, g, b)) {
        p[0] = p[1] = p[2] = p[3] = 0;
      } else {
        p[0] = (uint8_t)r;
        p[1] = (uint8_t)g;
        p[2] = (uint8_t)b;
        p[3] = 255;
      }
    }
  }
  return true;
}

bool Bitmap::Load(const char* file, int flags) { return Load(file, flags, nullptr); }

bool Bitmap::Load(const char* file, int flags, std::string* why) {
  std::string reason;
  const bool ok = load_picture(file, flags, &reason);
  if (!ok) {
    std::fprintf(stderr, "ol: cannot load the picture %s: %s\n", file ? file : "(none)", reason.c_str());
    Destroy();
  }
  if (why) *why = reason;
  return ok;
}

bool Bitmap::load_picture(const char* file, int flags, std::string* why) {
  if (!file) {
    *why = "no file named";
    return false;
  }
  // Said as what it is, before anything is opened.
  const std::string refused = not_plain_file(file);
  if (!refused.empty() && refused != NO_SUCH_FILE) {
    *why = refused;
    return false;
  }
  // The whole file is judged before any decoder sees it: the libraries
  // trust the sizes a header claims.
  std::vector<unsigned char> bytes;
  *why = ReadPictureFile(file, &bytes);
  if (!why->empty()) return false;
  const std::string ext = PictureExtension(file);
  *why = CheckPicture(ext, bytes.data(), bytes.size());
  if (!why->empty()) return false;
  // BMP, PNG and JPEG are decoded here; only the rarer kinds, their headers
  // checked, reach the library's loaders.
  if (ext == "bmp" || ext == "png" || ext == "jpg" || ext == "jpeg") {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (ext == "bmp")
      *why = DecodeBmp(bytes.data(), bytes.size(), &w, &h, &rgb);
    else if (ext == "png")
      *why = DecodePng(bytes.data(), bytes.size(), &w, &h, &rgb);
    else
      *why = DecodeJpeg(bytes.data(), bytes.size(), &w, &h, &rgb);
    if (!why->empty()) return false;
    from_rgb(w, h, rgb, flags);
    return true;
  }
  // The library opens the file again by its name: whatever stands there
  // now is looked at before it is handed over.
  *why = not_plain_file(file);
  if (!why->empty()) return false;
  detail::ensure_allegro();
  detail::register_image_types();
  // Load at the file's own depth: converting to the current depth first
  // would lose colours when no 32-bit mode is set.
  int old_conv = get_color_conversion();
  set_color_conversion(COLORCONV_NONE);
  PALETTE pal;
  BITMAP* b = load_bitmap(file, pal);
  set_color_conversion(old_conv);
  if (!b) {
    *why = "the picture library could not read it";
    return false;
  }
  bool ok;
  if (bitmap_color_depth(b) == 8) {
    // Read through the file's palette, not whatever palette is current.
    BITMAP* full = create_bitmap_ex(24, b->w, b->h);
    ok = full != nullptr;
    if (ok) {
      for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x) {
          const RGB& c = pal[getpixel(b, x, y) & 255];
          putpixel(full, x, y,
                   makecol_depth(24, _rgb_scale_6[c.r & 63], _rgb_scale_6[c.g & 63], _rgb_scale_6[c.b & 63]));
        }
      ok = Load(full, flags);
      destroy_bitmap(full);
    }
  } else {
    ok = Load(b, flags);
  }
  destroy_bitmap(b);
  if (!ok) *why = "the picture library could not read it";
  return ok;
}

void Bitmap::from_rgb(int w, int h, const std::vector<uint8_t>& rgb, int flags) {
  Reset(w, h);
  const bool pink = (flags & CONVERT_MAGIC_PINK) != 0;
  for (size_t i = 0; i < (size_t)w * h; i++) {
    const uint8_t* s = &rgb[i * 3];
    uint8_t* p = &px_[i * 4];
    if (pink && is_magenta(s[0], s[1], s[2])) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      p[0] = s[0];
      p[1] = s[1];
      p[2] = s[2];
      p[3] = 255;
    }
  }
}

// 24 bits: a 32-bit PNG would carry Allegro's meaningless zero alpha.
// Transparent pixels become magenta, which loads back as transparent.
BITMAP* Bitmap::ToAllegro24() const {
  BITMAP* b = create_bitmap_ex(24, w_, h_);
  if (!b) return nullptr;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const uint8_t* p = &px_[((size_t)y * w_ + x) * 4];
      int c = p[3] == 0 ? makecol_depth(24, 255, 0, 255) : makecol_depth(24, p[0], p[1], p[2]);
      putpixel(b, x, y, c);
    }
  return b;
}

bool Bitmap::Save(const char* file) const {
  if (!file || !IsValid()) return false;
  detail::ensure_allegro();
  detail::register_image_types();
  BITMAP* b = ToAllegro24();
  if (!b) return false;
  PALETTE pal;
  get_palette(pal);
  bool ok = save_bitmap(file, b, pal) == 0;
  destroy_bitmap(b);
  if (!ok) std::fprintf(stderr, "ol: cannot save the picture %s\n", file);
  return ok;
}

namespace {
// An Allegro packfile that only appends to a string, so a picture is
// encoded whole in memory before any of it reaches a file.
long bytes_fwrite(const void* p, long n, void* to) {
  static_cast<std::string*>(to)->append(static_cast<const char*>(p), (size_t)n);
  return n;
}
int bytes_putc(int c, void* to) {
  static_cast<std::string*>(to)->push_back((char)c);
  return c & 255;
}
int bytes_fclose(void*) { return 0; }
int bytes_getc(void*) { return EOF; }
int bytes_ungetc(int, void*) { return EOF; }
long bytes_fread(void*, long, void*) { return 0; }
int bytes_fseek(void*, int) { return -1; }
int bytes_feof(void*) { return 1; }
int bytes_ferror(void*) { return 0; }
const PACKFILE_VTABLE bytes_vtable = {bytes_fclose, bytes_getc,  bytes_ungetc, bytes_fread, bytes_putc,
                                      bytes_fwrite, bytes_fseek, bytes_feof,   bytes_ferror};
}  // namespace

bool Bitmap::EncodeBmp(std::string& bytes) const {
  bytes.clear();
  if (!IsValid()) return false;
  detail::ensure_allegro();
  BITMAP* b = ToAllegro24();
  if (!b) return false;
  PALETTE pal;
  get_palette(pal);
  PACKFILE* f = pack_fopen_vtable(&bytes_vtable, &bytes);
  bool ok = f && save_bmp_pf(f, b, pal) == 0;
  if (f) pack_fclose(f);
  destroy_bitmap(b);
  if (!ok) bytes.clear();
  return ok;
}

uint32_t Bitmap::GetPixelPacked(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  const uint8_t* p = &px_[((size_t)y * w_ + x) * 4];
  return ((uint32_t)p[3] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
}

Rgba Bitmap::GetPixel(int x, int y) const {
  uint32_t c = GetPixelPacked(x, y);
  return Rgba((int)((c >> 16) & 255), (int)((c >> 8) & 255), (int)(c & 255), (int)(c >> 24));
}

void Bitmap::CopyFromScreen(int x, int y) {
  if (!IsValid() || !detail::have_context()) return;
  if (detail::read_screen_area(x, y, w_, h_, px_)) MarkDirty();
}

// Pictures shared by any call go onto the same open page until it is full,
// so a battlefield of tiles and units from many image sets still draws from
// one texture.
namespace {

constexpr int SHARED_W = 1024;
// Bigger pictures (the full-screen backgrounds) keep a page of their own: one
// is drawn a frame, so sharing saves no draw call, and on the shared page
// they would make the battlefield's texture several times its size.
constexpr long SHARED_MAX_AREA = 256L * 256;

struct OpenPage {
  std::weak_ptr<Page> page;
  int x = 0, y = 0, shelf = 0;
};

OpenPage& open_page() {
  static OpenPage* p = new OpenPage;
  return *p;
}

// A page is as tall as its pictures need: its pixels are made only to be
// uploaded, so there is nothing to gain from room to spare.
std::shared_ptr<Page> start_page() {
  OpenPage& o = open_page();
  auto page = empty_page(SHARED_W, WHITE_CELL);
  put_white(*page, 0, 0);
  o.page = page;
  o.x = WHITE_CELL;
  o.y = 0;
  o.shelf = WHITE_CELL;
  return page;
}

// Taller pages keep what they hold; texture coordinates already batched
// were made for the old height, so those draws go out first.
void grow(Page& p, int need_h) {
  if (need_h <= p.h) return;
  if (detail::pending_page() == &p) detail::flush();
  if (!p.pixels.empty()) p.pixels.resize((size_t)p.w * need_h * 4, 0);
  p.h = need_h;
  p.dirty = true;
}

}  // namespace

void detail::close_shared_page() { open_page() = OpenPage{}; }

void Bitmap::ShareTexture(const std::vector<Bitmap*>& bitmaps) {
  std::vector<Bitmap*> items;
  for (Bitmap* b : bitmaps)
    if (b && b->IsValid() && b->Width() + 2 * GUTTER <= SHARED_W &&
        b->Height() + 2 * GUTTER + WHITE_CELL <= MAX_PAGE &&
        (long)b->Width() * b->Height() <= SHARED_MAX_AREA &&
        std::find(items.begin(), items.end(), b) == items.end())
      items.push_back(b);
  // Shelves, tallest pictures first.
  std::stable_sort(items.begin(), items.end(),
                   [](const Bitmap* a, const Bitmap* b) { return a->Height() > b->Height(); });
  OpenPage& o = open_page();
  for (Bitmap* b : items) {
    const int cw = b->Width() + 2 * GUTTER, ch = b->Height() + 2 * GUTTER;
    std::shared_ptr<Page> page = o.page.lock();
    if (!page) page = start_page();
    if (o.x + cw > SHARED_W) {
      o.y += o.shelf;
      o.x = 0;
      o.shelf = 0;
    }
    if (o.y + ch > MAX_PAGE) {
      page = start_page();
      o.x = 0;
      o.y = WHITE_CELL;
      o.shelf = 0;
    }
    grow(*page, o.y + ch);
    Gpu& g = *b->gpu_;
    leave_page(*b, g);
    if (detail::pending_page() == page.get()) detail::flush();
    join_page(*b, g, page, o.x + GUTTER, o.y + GUTTER);
    g.opaque = all_opaque(*b);
    // Without pixels the page's texture is made again, from the pictures.
    if (page->pixels.empty()) page->dirty = true;
    else put_picture(*page, *b);
    o.x += cw;
    o.shelf = std::max(o.shelf, ch);
  }
}

// Every blit comes down to this: the picture (or its clipped part) mapped
// onto a w x h box at (x, y), turned about the box's centre.
static void draw_picture(const Bitmap& b, float x, float y, float w, float h, float radians,
                         const RenderMode& mode, float opacity) {
  if (!b.IsValid() || !detail::have_context()) return;
  Bitmap::Gpu& g = *b.gpu();
  drop_uploaded_pixels();
  if (!g.page) give_own_page(b, g);
  const float bw = (float)b.Width(), bh = (float)b.Height();
  float sx0 = 0, sy0 = 0, sx1 = bw, sy1 = bh;
  if (mode.kind == RenderMode::CLIPPED) {
    sx0 = std::max(0.0f, mode.cx);
    sy0 = std::max(0.0f, mode.cy);
    sx1 = std::min(bw, mode.cx + mode.cw);
    sy1 = std::min(bh, mode.cy + mode.ch);
    if (sx1 <= sx0 || sy1 <= sy0) return;
  }
  const float kx = w / bw, ky = h / bh;
  const float cx = x + w / 2, cy = y + h / 2;
  // Corners of the shown part relative to the centre.
  const float lx0 = x + sx0 * kx - cx, lx1 = x + sx1 * kx - cx;
  const float ly0 = y + sy0 * ky - cy, ly1 = y + sy1 * ky - cy;
  const detail::Page& p = *g.page;
  float u0 = p.u(g.px + sx0), u1 = p.u(g.px + sx1);
  float v0 = p.v(g.py + sy0), v1 = p.v(g.py + sy1);
  if (mode.kind == RenderMode::FLIPPED) {
    if (mode.flip == 0) std::swap(u0, u1);
    else std::swap(v0, v1);
  }
  Rgba mul(1.0, 1.0, 1.0, (double)opacity), add(0.0, 0.0, 0.0, 0.0);
  if (mode.kind == RenderMode::TINT) {
    // Mix towards the tint colour by its strength, keeping the picture's own
    // transparency: texel * (1 - s) + tint * s.
    float s = std::min(1.0f, std::max(0.0f, mode.tint.a));
    mul.r = mul.g = mul.b = 1 - s;
    add = Rgba((double)(mode.tint.r * s), (double)(mode.tint.g * s), (double)(mode.tint.b * s), 0.0);
  }
  const float co = std::cos(radians), si = std::sin(radians);
  const float lx[4] = {lx0, lx1, lx1, lx0}, ly[4] = {ly0, ly0, ly1, ly1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  detail::Vertex corner[4];
  for (int i = 0; i < 4; ++i) {
    // y grows downwards, so a positive angle turns clockwise on screen.
    corner[i].x = cx + (radians == 0 ? lx[i] : lx[i] * co - ly[i] * si);
    corner[i].y = cy + (radians == 0 ? ly[i] : lx[i] * si + ly[i] * co);
    corner[i].u = us[i];
    corner[i].v = vs[i];
    detail::set_colour(corner[i], mul, add);
  }
  if (g.page->pixels.empty() && !on_gpu(*g.page)) make_pixels(g.page);
  detail::Vertex* v = detail::emit(g.page.get(), 6, g.opaque && opacity >= 1.0f);
  if (!v) return;
  static const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) v[i] = corner[order[i]];
}

static const RenderMode& no_mode() {
  static const RenderMode m;
  return m;
}

void Bitmap::Blit(float x, float y, float opacity) const {
  draw_picture(*this, x, y, (float)w_, (float)h_, 0, no_mode(), opacity);
}
void Bitmap::Blit(float x, float y, const RenderMode& mode, float opacity) const {
  draw_picture(*this, x, y, (float)w_, (float)h_, 0, mode, opacity);
}
void Bitmap::BlitRotated(float x, float y, float radians, float opacity) const {
  draw_picture(*this, x, y, (float)w_, (float)h_, radians, no_mode(), opacity);
}
void Bitmap::BlitRotated(float x, float y, float radians, const RenderMode& mode, float opacity) const {
  draw_picture(*this, x, y, (float)w_, (float)h_, radians, mode, opacity);
}
void Bitmap::BlitStretched(float x, float y, float w, float h, float opacity) const {
  if (w <= 0 || h <= 0) return;
  draw_picture(*this, x, y, w, h, 0, no_mode(), opacity);
}
void Bitmap::BlitStretched(float x, float y, float w, float h, const RenderMode& mode, float opacity) const {
  if (w <= 0 || h <= 0) return;
  draw_picture(*this, x, y, w, h, 0, mode, opacity);
}

}  // namespace ol
