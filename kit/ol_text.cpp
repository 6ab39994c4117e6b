// TrueType text through FreeType.  Each font rasterises a glyph once, into a
// texture page of its own, so a line of text is a run of quads on one page
// and batches like sprites.  Measuring needs no GL context.
#include <allegro.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "kit/ol_internal.h"
#include "kit/plainfile.h"

namespace ol {

namespace {

FT_Library freetype() {
  static FT_Library lib = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&lib) != 0) {
      std::fprintf(stderr, "ol: FreeType did not start\n");
      lib = nullptr;
    }
  }
  return lib;
}

struct Glyph {
  int advance = 0;           // whole pixels
  int left = 0, top = 0;     // bitmap offset from the pen, top above the baseline
  int w = 0, h = 0;
  int px = 0, py = 0;        // place on the font's page
};

// Text is UTF-8; a byte that does not start a valid sequence stands for
// itself (Latin-1), so older 8-bit texts still show.
uint32_t next_char(const std::string& s, size_t& i) {
  unsigned char c = (unsigned char)s[i];
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len > 1 && i + len <= s.size()) {
    uint32_t cp = c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char d = (unsigned char)s[i + k];
      if ((d >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (ok) {
      i += len;
      return cp;
    }
  }
  ++i;
  return c;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\n') lines.emplace_back();
    else if (ch != '\r') lines.back().push_back(ch);
  }
  return lines;
}

constexpr int PAGE_W = 256;
constexpr int WHITE_CELL = 3;
// Allegro's built-in font: the row its letters stand on, and the step from
// one line to the next (its 8 rows and two of space).
constexpr int BUILTIN_BASELINE = 7;
constexpr int BUILTIN_LINE = 10;

}  // namespace

struct TextRenderer::Face {
  FT_Face face = nullptr;
  // Above 0: Allegro's built-in font at this scale, in place of a face.
  int builtin = 0;
  bool hinting = true;
  int line_height = 0;
  int letter_height = 0;
  Rgba colour{0.0, 0.0, 0.0, 1.0};
  std::unordered_map<uint32_t, Glyph> glyphs;
  std::shared_ptr<detail::Page> page;
  int pen_x = WHITE_CELL, pen_y = 0, shelf = WHITE_CELL;

  ~Face() {
    if (face) FT_Done_Face(face);
  }

  // Room for a w x h glyph on the page, growing the page downwards when full.
  bool place(int w, int h, int& x, int& y) {
    const int cw = w + 2, ch = h + 2;
    if (cw > PAGE_W) return false;
    if (pen_x + cw > PAGE_W) {
      pen_y += shelf;
      pen_x = 0;
      shelf = 0;
    }
    if (pen_y + ch > page->h) {
      // Earlier quads hold texture coordinates for the old height.
      if (detail::pending_page() == page.get()) detail::flush();
      int nh = page->h;
      while (pen_y + ch > nh) nh *= 2;
      auto bigger = std::make_shared<detail::Page>(PAGE_W, nh);
      std::memcpy(bigger->pixels.data(), page->pixels.data(), page->pixels.size());
      bigger->white_x = page->white_x;
      bigger->white_y = page->white_y;
      page = bigger;
    }
    x = pen_x + 1;
    y = pen_y + 1;
    pen_x += cw;
    shelf = std::max(shelf, ch);
    return true;
  }

  // A letter of Allegro's built-in font, drawn by Allegro itself into a
  // memory bitmap and copied onto the page pixel by pixel, scaled.
  Glyph builtin_glyph(uint32_t cp) {
    Glyph g;
    char one[8] = {0};
    usetc(one + usetc(one, cp < 0x110000 ? (int)cp : '^'), 0);
    const int w = text_length(::font, one), h = text_height(::font);
    g.advance = w * builtin;
    BITMAP* cell = w > 0 && h > 0 ? create_bitmap_ex(8, w, h) : nullptr;
    if (!cell) return g;
    clear_to_color(cell, 0);
    textout_ex(cell, ::font, one, 0, 0, 255, -1);
    // Only the inked part goes onto the page, as a TrueType glyph's bitmap
    // holds only its ink: a blank is an advance and nothing to draw.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (getpixel(cell, x, y)) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    const int s = builtin;
    if (x1 >= 0 && place((x1 - x0 + 1) * s, (y1 - y0 + 1) * s, g.px, g.py)) {
      g.left = x0 * s;
      g.top = (BUILTIN_BASELINE - y0) * s;
      g.w = (x1 - x0 + 1) * s;
      g.h = (y1 - y0 + 1) * s;
      for (int row = 0; row < g.h; ++row) {
        uint8_t* dst = &page->pixels[((size_t)(g.py + row) * page->w + g.px) * 4];
        for (int i = 0; i < g.w; ++i) {
          dst[i * 4 + 0] = dst[i * 4 + 1] = dst[i * 4 + 2] = 255;
          dst[i * 4 + 3] = getpixel(cell, x0 + i / s, y0 + row / s) ? 255 : 0;
        }
      }
      page->touch(g.px, g.py, g.w, g.h);
    }
    destroy_bitmap(cell);
    return g;
  }

  const Glyph& glyph(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    if (builtin > 0) return glyphs.emplace(cp, builtin_glyph(cp)).first->second;
    Glyph g;
    FT_Int32 flags = FT_LOAD_RENDER | (hinting ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING);
    if (FT_Load_Char(face, cp, flags) == 0) {
      FT_GlyphSlot slot = face->glyph;
      g.advance = (int)((slot->advance.x + 32) >> 6);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
          place((int)bm.width, (int)bm.rows, g.px, g.py)) {
        g.w = (int)bm.width;
        g.h = (int)bm.rows;
        for (int row = 0; row < g.h; ++row) {
          const unsigned char* src = bm.buffer + row * bm.pitch;
          uint8_t* dst = &page->pixels[((size_t)(g.py + row) * page->w + g.px) * 4];
          for (int i = 0; i < g.w; ++i) {
            dst[i * 4 + 0] = dst[i * 4 + 1] = dst[i * 4 + 2] = 255;
            dst[i * 4 + 3] = src[i];
          }
        }
        page->touch(g.px, g.py, g.w, g.h);
      }
    }
    return glyphs.emplace(cp, g).first->second;
  }

  // A fresh page with its white texel, and the printable ASCII set up
  // front; anything else on first use.
  void start() {
    page = std::make_shared<detail::Page>(PAGE_W, 64);
    uint8_t* t = &page->pixels[((size_t)1 * PAGE_W + 1) * 4];
    t[0] = t[1] = t[2] = t[3] = 255;
    page->white_x = 1;
    page->white_y = 1;
    for (uint32_t cp = 32; cp < 127; ++cp) {
      const Glyph& g = glyph(cp);
      const bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9');
      if (letter && g.h > 0) letter_height = std::max(letter_height, g.top);
    }
  }

  int line_width(const std::string& line) {
    int w = 0;
    for (size_t i = 0; i < line.size();) w += glyph(next_char(line, i)).advance;
    return w;
  }

  void print_line(const std::string& line, float x, float y) {
    Rgba c = colour;
    for (size_t i = 0; i < line.size();) {
      const Glyph& g = glyph(next_char(line, i));
      if (g.w > 0) {
        const detail::Page& p = *page;
        float x0 = x + g.left, y0 = y - g.top, x1 = x0 + g.w, y1 = y0 + g.h;
        float u0 = p.u((float)g.px), u1 = p.u((float)(g.px + g.w));
        float v0 = p.v((float)g.py), v1 = p.v((float)(g.py + g.h));
        detail::Vertex* v = detail::emit(page.get(), 6);
        if (!v) return;
        const float xs[6] = {x0, x1, x1, x0, x1, x0}, ys[6] = {y0, y0, y1, y0, y1, y1};
        const float us[6] = {u0, u1, u1, u0, u1, u0}, vs[6] = {v0, v0, v1, v0, v1, v1};
        for (int k = 0; k < 6; ++k) {
          v[k].x = xs[k];
          v[k].y = ys[k];
          v[k].u = us[k];
          v[k].v = vs[k];
          detail::set_colour(v[k], c);
        }
      }
      x += g.advance;
    }
  }
};

// The record exists from construction, so an unloaded font still keeps the
// colour it is given.
TextRenderer::TextRenderer() : face_(new Face) {}
TextRenderer::~TextRenderer() { delete face_; }

bool TextRenderer::Load(const char* file, int width, int height, const Rgba& colour, int italics,
                        bool hinting) {
  Rgba keep = face_->colour;
  delete face_;
  face_ = new Face;
  face_->colour = keep;
  FT_Library lib = freetype();
  if (!lib || !file) return false;
  // FreeType opens the file by its name: a pipe there would hold it up.
  const std::string refused = not_plain_file(file);
  if (!refused.empty()) {
    std::fprintf(stderr, "ol: cannot read the font %s: %s\n", file, refused.c_str());
    return false;
  }
  FT_Face f = nullptr;
  if (FT_New_Face(lib, file, 0, &f) != 0) {
    std::fprintf(stderr, "ol: cannot read the font %s\n", file);
    return false;
  }
  if (FT_Set_Pixel_Sizes(f, (FT_UInt)std::max(1, width), (FT_UInt)std::max(1, height)) != 0) {
    std::fprintf(stderr, "ol: the font %s has no size %d x %d\n", file, width, height);
    FT_Done_Face(f);
    return false;
  }
  if (italics != 0) {
    // Slant by the given angle in degrees.
    FT_Matrix m;
    m.xx = 0x10000;
    m.xy = (FT_Fixed)(std::tan(italics * 3.14159265358979 / 180.0) * 0x10000);
    m.yx = 0;
    m.yy = 0x10000;
    FT_Set_Transform(f, &m, nullptr);
  }
  face_->face = f;
  face_->hinting = hinting;
  face_->colour = colour;
  face_->line_height = (int)((f->size->metrics.height + 32) >> 6);
  if (face_->line_height <= 0) face_->line_height = std::max(1, height);
  face_->start();
  return true;
}

bool TextRenderer::LoadBuiltin(int scale, const Rgba& colour) {
  delete face_;
  face_ = new Face;
  face_->colour = colour;
  // The font is Allegro's own: measuring and drawing it needs the library started.
  detail::ensure_allegro();
  if (scale < 1 || !::font) return false;
  face_->builtin = scale;
  face_->line_height = BUILTIN_LINE * scale;
  face_->start();
  return true;
}

bool TextRenderer::IsValid() const { return face_->face != nullptr || face_->builtin > 0; }

void TextRenderer::SetColor(const Rgba& colour) { face_->colour = colour; }

Rgba TextRenderer::GetColor() const { return face_->colour; }

void TextRenderer::Print(const std::string& text, float x, float y) const {
  if (!IsValid() || !detail::have_context()) return;
  float line_y = y;
  for (const std::string& line : split_lines(text)) {
    face_->print_line(line, x, line_y);
    line_y += face_->line_height;
  }
}

void TextRenderer::Print(const std::string& text, float x, float y, float max_line_width,
                         int alignment) const {
  if (!IsValid() || !detail::have_context()) return;
  // Greedy wrapping at spaces; a word wider than the line stands alone.
  std::vector<std::string> lines;
  const int space = face_->line_width(" ");
  for (const std::string& para : split_lines(text)) {
    std::string line;
    int line_w = 0;
    size_t i = 0;
    bool first = true;
    while (i <= para.size()) {
      size_t j = para.find(' ', i);
      if (j == std::string::npos) j = para.size();
      std::string word = para.substr(i, j - i);
      int ww = face_->line_width(word);
      if (!first && line_w + space + ww > max_line_width) {
        lines.push_back(line);
        line = word;
        line_w = ww;
      } else {
        if (!first) {
          line += ' ';
          line_w += space;
        }
        line += word;
        line_w += ww;
      }
      first = false;
      i = j + 1;
    }
    lines.push_back(line);
  }
  float line_y = y;
  for (const std::string& line : lines) {
    float lx = x;
    if (alignment == 1) lx = x + (max_line_width - face_->line_width(line)) / 2;
    else if (alignment == 2) lx = x + max_line_width - face_->line_width(line);
    face_->print_line(line, lx, line_y);
    line_y += face_->line_height;
  }
}

int TextRenderer::Width(const std::string& text) const {
  if (!IsValid()) return 0;
  int widest = 0;
  for (const std::string& line : split_lines(text)) widest = std::max(widest, face_->line_width(line));
  return widest;
}

int TextRenderer::Height(const std::string& text) const {
  if (!IsValid()) return 0;
  return face_->line_height * (int)split_lines(text).size();
}

int TextRenderer::LetterHeight() const { return IsValid() ? face_->letter_height : 0; }

bool TextRenderer::InkBox(const std::string& text, int& left, int& top, int& right, int& bottom) const {
  left = top = right = bottom = 0;
  if (!IsValid()) return false;
  bool any = false;
  int line_y = 0;
  for (const std::string& line : split_lines(text)) {
    int pen = 0;
    for (size_t i = 0; i < line.size();) {
      const Glyph& g = face_->glyph(next_char(line, i));
      if (g.w > 0) {
        // The same quad print_line draws.
        const int x0 = pen + g.left, y0 = line_y - g.top;
        if (!any || x0 < left) left = x0;
        if (!any || y0 < top) top = y0;
        if (!any || x0 + g.w > right) right = x0 + g.w;
        if (!any || y0 + g.h > bottom) bottom = y0 + g.h;
        any = true;
      }
      pen += g.advance;
    }
    line_y += face_->line_height;
  }
  return any;
}

}  // namespace ol
