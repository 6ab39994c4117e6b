// Picture headers read before decoding, the game's own BMP decoder, and the
// PNG and JPEG readers: the library's BMP loader writes past its buffer for
// huge or lying headers and does not read the newer headers common tools
// write. Every reader hands its rows on one at a time, so an imported picture
// is sampled down as it is read and never held whole. TGA, LBM and PCX are
// in picture_formats.cpp.
#include "kit/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs the standard types declared before it.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "kit/picture_readers.h"

namespace ol {
namespace picture {

uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t be32(const unsigned char* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}
uint16_t be16(const unsigned char* p) { return (uint16_t)(p[0] << 8 | p[1]); }

std::string num(long long v) { return std::to_string(v); }

std::string check_size(long long w, long long h, const limits& lim) {
  const std::string size = "a picture of " + num(w) + " x " + num(h) + " pixels";
  if (w <= 0 || h <= 0) return size + " holds no pixels";
  if (w > lim.side || h > lim.side) return size + ", more than " + num(lim.side) + " on a side";
  if (w * h > lim.pixels) return size + ", more than " + num(lim.pixels) + " pixels in all";
  return "";
}

const char* const too_short = "the file is too short for the pixels its header claims";

source::source(const unsigned char* data, size_t n) : win_(data), size_(n), len_(n) {}

source::source(std::FILE* f, uint64_t size) : f_(f), buf_(65536), size_(size) { win_ = buf_.data(); }

bool source::fill() {
  if (!f_) return false;
  base_ += len_;
  at_ = len_ = 0;
  const size_t want = (size_t)std::min<uint64_t>(buf_.size(), size_ - base_);
  if (want == 0) return false;
  len_ = std::fread(buf_.data(), 1, want, f_);
  return len_ > 0;
}

bool source::read(void* to, size_t n) {
  if (n > left()) return false;
  unsigned char* p = static_cast<unsigned char*>(to);
  while (n > 0) {
    if (at_ == len_ && !fill()) return false;
    const size_t k = std::min(n, len_ - at_);
    std::memcpy(p, win_ + at_, k);
    at_ += k;
    p += k;
    n -= k;
  }
  return true;
}

bool source::seek(uint64_t at) {
  if (at > size_) return false;
  if (at >= base_ && at <= base_ + len_) {
    at_ = (size_t)(at - base_);
    return true;
  }
  if (!f_ || fseeko(f_, (off_t)at, SEEK_SET) != 0) return false;
  base_ = at;
  at_ = len_ = 0;
  return true;
}

void rows::begin(int pw, int ph) {
  w = pw;
  h = ph;
  if (out_w <= 0) out_w = w;
  if (out_h <= 0) out_h = h;
  rgb.assign((size_t)out_w * out_h * 3, 0);
  col.resize(out_w);
  row.resize(out_h);
  for (int x = 0; x < out_w; x++) col[x] = (uint32_t)((long long)x * w / out_w);
  for (int y = 0; y < out_h; y++) row[y] = (uint32_t)((long long)y * h / out_h);
  used = row;
  used.erase(std::unique(used.begin(), used.end()), used.end());
  clear.assign(see_through ? (size_t)out_w * out_h : 0, 0);
  opaque = false;
}

bool rows::wanted(int y) const { return slot(y) >= 0; }

int rows::slot(int y) const {
  const auto at = std::lower_bound(used.begin(), used.end(), (uint32_t)y);
  return y >= 0 && at != used.end() && *at == (uint32_t)y ? (int)(at - used.begin()) : -1;
}

void rows::put(int y, const uint8_t* line, const uint8_t* transparent) {
  const auto run = std::equal_range(row.begin(), row.end(), (uint32_t)y);
  for (auto r = run.first; r != run.second; ++r) {
    const size_t first = (size_t)(r - row.begin()) * out_w;
    uint8_t* to = &rgb[first * 3];
    for (int x = 0; x < out_w; x++, to += 3) std::memcpy(to, line + (size_t)col[x] * 3, 3);
    if (!see_through) continue;
    if (!transparent) {
      opaque = true;
      continue;
    }
    for (int x = 0; x < out_w; x++) clear[first + x] = transparent[col[x]];
  }
  if (transparent) look(transparent);
  else if (see_through) opaque = true;
}

void rows::look(const uint8_t* transparent) {
  if (!judging()) return;
  for (int x = 0; x < w && !opaque; x++) opaque = !transparent[x];
}

void rows::finish() {
  if (!see_through || !opaque) return;
  static const uint8_t magenta[3] = {255, 0, 255};
  for (size_t i = 0; i < clear.size(); i++)
    if (clear[i]) std::memcpy(&rgb[i * 3], magenta, 3);
}

}  // namespace picture

namespace {

using namespace picture;

// The game's own folders hold only what the game writes.
const limits game_limits = {MAX_PICTURE_SIDE, (long long)MAX_PICTURE_SIDE * MAX_PICTURE_SIDE, false};
const limits import_limits = {MAX_IMPORT_SIDE, MAX_IMPORT_PIXELS, true};

// One channel of a bit-field pixel.
struct field {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit field(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) shift++;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) bits++;
  }
  uint8_t get(uint32_t v) const {
    if (!bits) return 0;
    const uint32_t x = (v & mask) >> shift;
    if (bits >= 8) return (uint8_t)(x >> (bits - 8));
    return (uint8_t)(x * 255 / ((1u << bits) - 1));
  }
};

struct bmp_layout {
  int w = 0, h = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = 0;
  uint32_t masks[3] = {0, 0, 0};
  uint32_t colours = 0;
  uint8_t palette[256][3] = {};  // R, G, B
  uint64_t pixels = 0;           // offset of the first stored row
  size_t stride = 0;
};

constexpr uint32_t BMP_RLE8 = 1, BMP_RLE4 = 2;

std::string bmp_header(source& s, const limits& lim, bmp_layout* L) {
  // The longest header, its masks and the largest palette.
  unsigned char d[14 + 124 + 12 + 256 * 4];
  const uint64_t n = s.size();
  const size_t have = (size_t)std::min<uint64_t>(n, sizeof d);
  if (!s.seek(0) || !s.read(d, have)) return "the file cannot be read";
  if (have < 26 || d[0] != 'B' || d[1] != 'M') return "not a BMP file";
  const uint32_t off = le32(d + 10);
  const uint32_t hdr = le32(d + 14);
  uint32_t compression = 0;
  long long w, h;
  int planes;
  size_t palette, entry = 4;
  if (hdr == 12) {
    w = le16(d + 18);
    h = le16(d + 20);
    planes = le16(d + 22);
    L->bits = le16(d + 24);
    palette = 26;
    entry = 3;
  } else if (hdr == 40 || hdr == 52 || hdr == 56 || hdr == 108 || hdr == 124) {
    if (have < 14 + (size_t)hdr) return "the file ends inside its BMP header";
    w = (int32_t)le32(d + 18);
    h = (int32_t)le32(d + 22);
    planes = le16(d + 26);
    L->bits = le16(d + 28);
    compression = le32(d + 30);
    L->colours = le32(d + 46);
    palette = 14 + hdr;
  } else {
    return "a BMP header of " + num(hdr) + " bytes, which is no known form";
  }
  if (h < 0) {
    L->top_down = true;
    h = -h;
  }
  std::string why = check_size(w, h, lim);
  if (!why.empty()) return why;
  L->w = (int)w;
  L->h = (int)h;
  if (planes != 1) return "a BMP of " + num(planes) + " planes";
  const int b = L->bits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return "a BMP of " + num(b) + " bits a pixel";
  const bool run_length = compression == BMP_RLE8 || compression == BMP_RLE4;
  if (run_length && !lim.every_form) return "a run-length compressed BMP, which the game does not read";
  if (run_length && b != (compression == BMP_RLE8 ? 8 : 4))
    return "a run-length BMP of " + num(b) + " bits a pixel";
  // Runs and moves count rows from the bottom.
  if (run_length && L->top_down) return "a run-length BMP stored top row first";
  const bool masked = compression == 3 || compression == 6;
  if (compression != 0 && !masked && !run_length)
    return "a BMP of compression " + num(compression) + ", which the game does not read";
  if (masked && b != 16 && b != 32) return "a BMP with colour masks at " + num(b) + " bits a pixel";
  L->compression = compression;
  if (masked) {
    // The info header keeps its masks after itself; the later headers inside.
    const size_t at = 54;
    const size_t count = compression == 6 ? 4 : 3;
    if (have < at + 12) return "the file ends inside its colour masks";
    for (int k = 0; k < 3; k++) L->masks[k] = le32(d + at + 4 * k);
    if (hdr == 40) palette += 4 * count;
  } else if (b == 16) {
    L->masks[0] = 0x7C00;
    L->masks[1] = 0x03E0;
    L->masks[2] = 0x001F;
  } else if (b == 32) {
    L->masks[0] = 0x00FF0000;
    L->masks[1] = 0x0000FF00;
    L->masks[2] = 0x000000FF;
  }
  if (b <= 8) {
    const uint32_t most = 1u << b;
    if (L->colours == 0) L->colours = most;
    if (L->colours > most) return "a BMP palette of " + num(L->colours) + " colours at " + num(b) + " bits a pixel";
    if (palette + (size_t)L->colours * entry > have) return "the file ends inside its palette";
    for (uint32_t i = 0; i < L->colours; i++) {
      const unsigned char* c = d + palette + i * entry;
      L->palette[i][0] = c[2];
      L->palette[i][1] = c[1];
      L->palette[i][2] = c[0];
    }
  }
  L->stride = (((size_t)L->w * b + 31) / 32) * 4;
  L->pixels = off;
  if (off > n) return too_short;
  if (run_length) return "";
  // The last row need not carry its padding; every other row must be whole.
  const uint64_t last = ((uint64_t)L->w * b + 7) / 8;
  if ((n - off) < (uint64_t)L->stride * (L->h - 1) + last) return too_short;
  return "";
}

// A row of palette indexes in R, G, B; an index past the palette is damage
// within bounds and reads black.
void palette_row(const uint8_t* index, int w, const uint8_t (*palette)[3], uint32_t colours, uint8_t* line) {
  for (int x = 0; x < w; x++, line += 3) {
    if (index[x] < colours) std::memcpy(line, palette[index[x]], 3);
    else line[0] = line[1] = line[2] = 0;
  }
}

// Runs of one index, moves and literal stretches, from the bottom row up.
std::string bmp_runs(source& s, const bmp_layout& L, rows& out) {
  const bool four = L.compression == BMP_RLE4;
  std::vector<uint8_t> index((size_t)L.w, 0), line((size_t)L.w * 3);
  int x = 0, r = 0;
  auto finish_row = [&]() {
    const int y = L.h - 1 - r;
    if (out.wanted(y)) {
      palette_row(index.data(), L.w, L.palette, L.colours, line.data());
      out.put(y, line.data());
    }
    std::fill(index.begin(), index.end(), 0);
    x = 0;
    r++;
  };
  const char* const past_row = "a run-length BMP whose run passes the end of its row";
  if (!s.seek(L.pixels)) return too_short;
  while (r < L.h) {
    const int a = s.get(), b = a < 0 ? -1 : s.get();
    if (b < 0) {
      // The end of the file may stand for the end of the last row.
      if (r == L.h - 1 && x == L.w) {
        finish_row();
        break;
      }
      return "the file ends before the last row of its picture";
    }
    if (a > 0) {
      if (a > L.w - x) return past_row;
      for (int i = 0; i < a; i++) index[x++] = (uint8_t)(four ? (i & 1 ? b & 15 : b >> 4) : b);
    } else if (b == 0) {
      finish_row();
    } else if (b == 1) {
      while (r < L.h) finish_row();
    } else if (b == 2) {
      const int dx = s.get(), dy = dx < 0 ? -1 : s.get();
      if (dy < 0) return "the file ends before the last row of its picture";
      if (dx > L.w - x || dy > L.h - 1 - r) return "a run-length BMP whose move passes the edge of its picture";
      const int to = x + dx;
      for (int k = 0; k < dy; k++) finish_row();
      x = to;
    } else {
      if (b > L.w - x) return past_row;
      const int bytes = four ? (b + 1) / 2 : b;
      uint8_t literal[255];
      if (!s.read(literal, (size_t)bytes)) return "the file ends before the last row of its picture";
      for (int i = 0; i < b; i++) index[x++] = four ? (i & 1 ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i];
      // Each stretch ends on a 16-bit boundary.
      if (bytes & 1) s.get();
    }
  }
  return "";
}

std::string read_bmp(source& s, const limits& lim, rows& out) {
  bmp_layout L;
  std::string why = bmp_header(s, lim, &L);
  if (!why.empty()) return why;
  out.begin(L.w, L.h);
  if (L.compression == BMP_RLE8 || L.compression == BMP_RLE4) return bmp_runs(s, L, out);
  const field f[3] = {field(L.masks[0]), field(L.masks[1]), field(L.masks[2])};
  std::vector<uint8_t> stored(L.stride), line((size_t)L.w * 3);
  const size_t last = ((size_t)L.w * L.bits + 7) / 8;
  for (int r = 0; r < L.h; r++) {
    const int y = L.top_down ? r : L.h - 1 - r;
    if (!out.wanted(y)) continue;
    if (!s.seek(L.pixels + (uint64_t)L.stride * r) || !s.read(stored.data(), r == L.h - 1 ? last : L.stride))
      return too_short;
    const uint8_t* src = stored.data();
    uint8_t* to = line.data();
    for (int x = 0; x < L.w; x++, to += 3) {
      if (L.bits <= 8) {
        const int per = 8 / L.bits;
        const int shift = 8 - L.bits * (x % per + 1);
        const uint32_t i = (src[x / per] >> shift) & ((1u << L.bits) - 1);
        if (i < L.colours) std::memcpy(to, L.palette[i], 3);
        else to[0] = to[1] = to[2] = 0;
      } else if (L.bits == 24) {
        to[0] = src[x * 3 + 2];
        to[1] = src[x * 3 + 1];
        to[2] = src[x * 3];
      } else {
        const uint32_t v = L.bits == 16 ? le16(src + x * 2) : le32(src + x * 4);
        for (int k = 0; k < 3; k++) to[k] = f[k].get(v);
      }
    }
    out.put(y, line.data());
  }
  return "";
}

std::string check_png(source& s, const limits& lim) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  unsigned char d[33];
  if (!s.seek(0) || !s.read(d, sizeof d)) return "not a PNG file";
  for (int i = 0; i < 8; i++)
    if (d[i] != sig[i]) return "not a PNG file";
  if (be32(d + 8) != 13 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R')
    return "a PNG file without its header first";
  const std::string why = check_size(be32(d + 16), be32(d + 20), lim);
  if (!why.empty()) return why;
  const int depth = d[24], type = d[25];
  bool ok;
  switch (type) {
    case 0: ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: ok = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2:
    case 4:
    case 6: ok = depth == 8 || depth == 16; break;
    default: ok = false;
  }
  if (!ok) return "a PNG of colour type " + num(type) + " at " + num(depth) + " bits";
  if (d[26] != 0 || d[27] != 0 || d[28] > 1) return "a PNG of an unknown compression, filter or interlace";
  return "";
}

std::string check_jpeg(source& s, const limits& lim) {
  unsigned char d[10];
  const uint64_t n = s.size();
  if (!s.seek(0) || !s.read(d, 2) || n < 4 || d[0] != 0xFF || d[1] != 0xD8) return "not a JPEG file";
  uint64_t p = 2;
  while (p + 4 <= n) {
    if (!s.seek(p) || !s.read(d, (size_t)std::min<uint64_t>(sizeof d, n - p))) return "the file cannot be read";
    const int m = d[1];
    if (d[0] != 0xFF || m == 0x00) {
      // Bytes some tools leave between segments: libjpeg passes over them to
      // the next marker with a warning, and so does the check.
      if (!s.seek(p + 1)) break;
      int c;
      while ((c = s.get()) >= 0 && c != 0xFF) {
      }
      if (c < 0) break;
      p = s.tell() - 1;
      continue;
    }
    if (m == 0xFF) {
      p++;  // fill byte
      continue;
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      p += 2;
      continue;
    }
    const uint64_t len = be16(d + 2);
    if (len < 2 || p + 2 + len > n) return "a JPEG file that ends inside a segment";
    if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      if (len < 8) return "a JPEG file that ends inside its frame header";
      if (d[4] != 8) return "a JPEG of " + num(d[4]) + " bits a sample";
      const int comps = d[9];
      // Four are the inks of a print shop's CMYK, which common tools write.
      if (comps != 1 && comps != 3 && !(comps == 4 && lim.every_form))
        return "a JPEG of " + num(comps) + " colour components";
      return check_size(be16(d + 7), be16(d + 5), lim);
    }
    if ((m >= 0xC3 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC))
      return "a JPEG in a coding the game does not read";
    if (m == 0xDA || m == 0xD9) break;
    p += 2 + len;
  }
  return "a JPEG file without its picture size";
}

// Why a PNG or JPEG cut short is refused, whether the file itself ends or a
// tool closed it again after the cut.
const char* const ends_inside = "the file ends inside its pixels";

// libpng reports a fault through its error function, which must not return:
// it jumps back into read_png with the library's own words. What read_png
// keeps lives on the heap, so the jump skips no destructor and leaves nothing
// half-changed in the frame it returns to.
struct png_work {
  source* s = nullptr;
  std::vector<uint8_t> line, clear;
  std::vector<std::vector<uint8_t>> held;
  char message[200] = "";
};

void png_fail(png_structp png, png_const_charp message) {
  png_work* w = static_cast<png_work*>(png_get_error_ptr(png));
  std::snprintf(w->message, sizeof w->message, "%s", message);
  png_longjmp(png, 1);
}

void png_ignore(png_structp, png_const_charp) {}

void png_feed(png_structp png, png_bytep to, size_t n) {
  png_work* w = static_cast<png_work*>(png_get_io_ptr(png));
  if (!w->s->read(to, n)) png_error(png, ends_inside);
}

// A row of R, G, B, A as R, G, B in place, and whether each pixel is
// transparent. Each pixel is read whole before its three bytes are written,
// which are never past it.
void split_alpha(uint8_t* line, int w, uint8_t* transparent) {
  for (int x = 0; x < w; x++) {
    const uint8_t* p = line + (size_t)x * 4;
    const uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
    uint8_t* to = line + (size_t)x * 3;
    to[0] = r;
    to[1] = g;
    to[2] = b;
    transparent[x] = transparent_alpha(a);
  }
}

// Text and colour-profile chunks beyond this are damage or mischief.
constexpr size_t MAX_PNG_CHUNK = 8u * 1024 * 1024;

// Non-interlaced rows pass one at a time; an interlaced picture's rows are
// only whole after the last pass, so the rows used are held until then.
std::string read_png(source& s, const limits& lim, rows& out) {
  std::string why = check_png(s, lim);
  if (!why.empty()) return why;
  if (!s.seek(0)) return "the file cannot be read";
  const std::unique_ptr<png_work> work(new png_work);
  work->s = &s;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, work.get(), png_fail, png_ignore);
  if (!png) return "no memory to read the PNG file";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::string("a damaged PNG file (") + work->message + ")";
  }
  png_set_read_fn(png, work.get(), png_feed);
  png_set_user_limits(png, (png_uint_32)lim.side, (png_uint_32)lim.side);
  png_set_chunk_malloc_max(png, MAX_PNG_CHUNK);
  png_read_info(png, info);
  const int w = (int)png_get_image_width(png, info), h = (int)png_get_image_height(png, info);
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  // Palettes and greys of a few bits are expanded, a tRNS chunk into an
  // alpha channel. Where the picture's transparency is not asked for, the
  // alpha is dropped and each pixel keeps the colour it stores.
  png_set_expand(png);
  if (depth == 16) png_set_strip_16(png);
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  const bool keep_alpha = alpha && out.see_through;
  if (alpha && !keep_alpha) png_set_strip_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t channels = keep_alpha ? 4 : 3;
  if (png_get_rowbytes(png, info) != (size_t)w * channels) png_error(png, "rows of an unexpected size");
  out.begin(w, h);
  work->line.resize((size_t)w * channels);
  if (keep_alpha) work->clear.resize((size_t)w);
  const auto put = [&](int y, uint8_t* line) {
    if (keep_alpha) split_alpha(line, w, work->clear.data());
    out.put(y, line, keep_alpha ? work->clear.data() : nullptr);
  };
  // A row no kept pixel comes from may still hold the picture's first
  // opaque pixel.
  const auto look = [&](uint8_t* line) {
    split_alpha(line, w, work->clear.data());
    out.look(work->clear.data());
  };
  if (passes == 1) {
    for (int y = 0; y < h; y++) {
      png_read_row(png, work->line.data(), nullptr);
      if (out.wanted(y)) put(y, work->line.data());
      else if (keep_alpha && out.judging()) look(work->line.data());
    }
  } else {
    work->held.assign(out.used.size(), std::vector<uint8_t>((size_t)w * channels, 0));
    for (int pass = 0; pass < passes; pass++)
      for (int y = 0; y < h; y++) {
        const int k = out.slot(y);
        if (k >= 0) {
          png_read_row(png, work->held[k].data(), nullptr);
          continue;
        }
        // A pass fills in only its own pixels of a row: the rest stay clear,
        // as zeros, and only the pass's own can show an opaque one.
        const bool judged = keep_alpha && out.judging();
        if (judged) std::fill(work->line.begin(), work->line.end(), 0);
        png_read_row(png, work->line.data(), nullptr);
        if (judged) look(work->line.data());
      }
    for (size_t k = 0; k < out.used.size(); k++) put((int)out.used[k], work->held[k].data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return "";
}

// libjpeg reports a fault by calling error_exit, which must not return: it
// jumps back into read_jpeg with the library's own words, as libpng does.
struct jpeg_work {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr mgr;
  jpeg_progress_mgr progress;
  jpeg_source_mgr feed;
  source* s = nullptr;
  unsigned char buf[65536];
  bool end_due = false;  // past the header: an end marker the file lacks is given once
  unsigned scanned = 0;  // the components (bit k for component k) a scan has held
  std::vector<uint8_t> line;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

jpeg_work* work_of(j_common_ptr c) { return static_cast<jpeg_work*>(c->client_data); }

// The scan libjpeg reads now, or read last, holds these components.
void note_scan(jpeg_work* w) {
  const jpeg_decompress_struct& c = w->cinfo;
  for (int i = 0; i < c.comps_in_scan && i < MAX_COMPS_IN_SCAN; i++)
    if (c.cur_comp_info[i] && c.cur_comp_info[i]->component_index < 32)
      w->scanned |= 1u << c.cur_comp_info[i]->component_index;
}

// Whether every component of the picture has had a scan of its own or a
// share of one. A file in one scan for each (as libjpeg's tools write one
// when told so) that ends between two of them would show the colours of the
// scans to come made up: libjpeg takes the coefficients it never read as
// zeros, and a picture cut after its brightness comes out grey.
bool every_component_scanned(const jpeg_work* w) {
  const int n = w->cinfo.num_components;  // libjpeg takes at most 10
  return n > 0 && n < 32 && w->scanned == (1u << n) - 1;
}

void jpeg_fail(j_common_ptr c) {
  jpeg_work* w = work_of(c);
  (*c->err->format_message)(c, w->message);
  std::longjmp(w->jump, 1);
}

// libjpeg goes on after a warning. Most are harmless (bytes a tool left
// before a marker, an odd colour-space tag), but a scan that meets a marker
// before its last row is filled in grey: that file is refused as cut
// short, whether the marker is the end marker a tool put back on it or the
// one jpeg_more gives.
void jpeg_warn(j_common_ptr c, int level) {
  if (level >= 0 || c->err->msg_code != JWRN_HIT_MARKER) return;
  jpeg_work* w = work_of(c);
  std::snprintf(w->message, sizeof w->message, "%s", ends_inside);
  std::longjmp(w->jump, 1);
}

// A progressive file of a great many scans takes minutes to decode; no
// picture a tool writes has more than a few dozen.
constexpr int MAX_JPEG_SCANS = 100;

// Called between every two steps of the input, so each scan is seen while
// it is read.
void jpeg_watch(j_common_ptr c) {
  if (!c->is_decompressor) return;
  jpeg_work* w = work_of(c);
  note_scan(w);
  if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number <= MAX_JPEG_SCANS) return;
  std::snprintf(w->message, sizeof w->message, "more than %d scans", MAX_JPEG_SCANS);
  std::longjmp(w->jump, 1);
}

void jpeg_start(j_decompress_ptr) {}
void jpeg_end(j_decompress_ptr) {}

// A file may end where its end marker should stand, as a download cut at
// its very end leaves it: once past the header, the marker is given, once,
// and only when every component has had its scan. A scan cut short then
// meets it before its last row, which jpeg_warn refuses, and a file that
// ends inside a segment asks again and is refused here, as is one that ends
// before its first scan or between the scans of its components; libjpeg's
// own sources would make an end up each time and show the rest grey.
boolean jpeg_more(j_decompress_ptr c) {
  jpeg_work* w = work_of(reinterpret_cast<j_common_ptr>(c));
  const size_t n = (size_t)std::min<uint64_t>(sizeof w->buf, w->s->left());
  if (n > 0 && w->s->read(w->buf, n)) {
    c->src->next_input_byte = w->buf;
    c->src->bytes_in_buffer = n;
    return TRUE;
  }
  note_scan(w);
  if (n == 0 && w->end_due && every_component_scanned(w)) {
    w->end_due = false;
    w->buf[0] = 0xFF;
    w->buf[1] = JPEG_EOI;
    c->src->next_input_byte = w->buf;
    c->src->bytes_in_buffer = 2;
    return TRUE;
  }
  std::snprintf(w->message, sizeof w->message, "%s", ends_inside);
  std::longjmp(w->jump, 1);
}

void jpeg_pass(j_decompress_ptr c, long n) {
  if (n <= 0) return;
  jpeg_source_mgr* src = c->src;
  if ((size_t)n <= src->bytes_in_buffer) {
    src->next_input_byte += n;
    src->bytes_in_buffer -= (size_t)n;
    return;
  }
  jpeg_work* w = work_of(reinterpret_cast<j_common_ptr>(c));
  const uint64_t beyond = (uint64_t)n - src->bytes_in_buffer;
  src->bytes_in_buffer = 0;
  // Past the end, the next read finds nothing and says so.
  if (!w->s->skip(beyond)) w->s->seek(w->s->size());
}

std::string read_jpeg(source& s, const limits& lim, rows& out) {
  std::string why = check_jpeg(s, lim);
  if (!why.empty()) return why;
  if (!s.seek(0)) return "the file cannot be read";
  const std::unique_ptr<jpeg_work> work(new jpeg_work);
  jpeg_work* const w = work.get();
  w->s = &s;
  jpeg_decompress_struct* const cinfo = &w->cinfo;
  // Kept by jpeg_create_decompress, and how the callbacks find the work.
  cinfo->client_data = w;
  cinfo->err = jpeg_std_error(&w->mgr);
  w->mgr.error_exit = jpeg_fail;
  w->mgr.emit_message = jpeg_warn;
  w->progress.progress_monitor = jpeg_watch;
  if (setjmp(w->jump)) {
    jpeg_destroy_decompress(cinfo);
    return std::string("a damaged JPEG file (") + w->message + ")";
  }
  jpeg_create_decompress(cinfo);
  cinfo->progress = &w->progress;
  cinfo->mem->max_memory_to_use = MAX_JPEG_DECODER_MEMORY;
  w->feed.init_source = jpeg_start;
  w->feed.fill_input_buffer = jpeg_more;
  w->feed.skip_input_data = jpeg_pass;
  w->feed.resync_to_restart = jpeg_resync_to_restart;
  w->feed.term_source = jpeg_end;
  w->feed.bytes_in_buffer = 0;
  w->feed.next_input_byte = nullptr;
  cinfo->src = &w->feed;
  jpeg_read_header(cinfo, TRUE);
  w->end_due = true;
  // The refusal is made twice so that no string is alive when libjpeg may
  // jump back here: the jump would skip its destructor.
  if (!check_size(cinfo->image_width, cinfo->image_height, lim).empty()) {
    jpeg_destroy_decompress(cinfo);
    return check_size(cinfo->image_width, cinfo->image_height, lim);
  }
  const bool inks = cinfo->num_components == 4;
  cinfo->out_color_space = inks ? JCS_CMYK : JCS_RGB;
  // Adobe's CMYK files, all that tools write, store each ink inverted.
  const bool inverted = cinfo->saw_Adobe_marker;
  note_scan(w);
  jpeg_start_decompress(cinfo);
  // A file of several scans has been read whole by now (one of a single
  // scan holds every component in it): one a tool closed again with its end
  // marker after a cut between scans is as cut.
  if (!every_component_scanned(w)) {
    jpeg_destroy_decompress(cinfo);
    return std::string("a damaged JPEG file (") + ends_inside + ")";
  }
  out.begin((int)cinfo->output_width, (int)cinfo->output_height);
  w->line.resize((size_t)cinfo->output_width * (inks ? 4 : 3));
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = (int)cinfo->output_scanline;
    JSAMPROW line = w->line.data();
    jpeg_read_scanlines(cinfo, &line, 1);
    if (!out.wanted(y)) continue;
    if (inks) {
      uint8_t* p = w->line.data();
      for (size_t x = 0; x < cinfo->output_width; x++) {
        const uint8_t c[4] = {p[x * 4], p[x * 4 + 1], p[x * 4 + 2], p[x * 4 + 3]};
        const int k = inverted ? c[3] : 255 - c[3];
        for (int i = 0; i < 3; i++) p[x * 3 + i] = (uint8_t)((inverted ? c[i] : 255 - c[i]) * k / 255);
      }
    }
    out.put(y, w->line.data());
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return "";
}

using reader = std::string (*)(source&, const limits&, rows&);

reader reader_for(const std::string& ext) {
  if (ext == "bmp") return read_bmp;
  if (ext == "png") return read_png;
  if (ext == "jpg" || ext == "jpeg") return read_jpeg;
  if (ext == "pcx") return read_pcx;
  if (ext == "tga") return read_tga;
  if (ext == "lbm") return read_lbm;
  return nullptr;
}

// A picture held in memory, decoded whole.
std::string decode_whole(reader r, const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  source s(d, n);
  rows out;
  const std::string why = r(s, game_limits, out);
  if (!why.empty()) return why;
  *w = out.w;
  *h = out.h;
  rgb->swap(out.rgb);
  return "";
}

// A picture file opened for reading, with its size. Not blocking: a named
// pipe in a picture's place would hold the game up for ever at the open.
std::FILE* open_picture(const char* file, uint64_t* size, std::string* why) {
  const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = "the file cannot be opened";
    return nullptr;
  }
  struct stat st;
  std::FILE* f = nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) *why = "not a file";
  else if (!(f = fdopen(fd, "rb"))) *why = "the file cannot be opened";
  if (!f) {
    close(fd);
    return nullptr;
  }
  *size = (uint64_t)st.st_size;
  return f;
}

}  // namespace

std::string PictureExtension(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  const size_t slash = file.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = file.substr(dot + 1);
  for (char& c : e) c = (char)std::tolower((unsigned char)c);
  return e;
}

std::string ReadPictureFile(const char* file, std::vector<unsigned char>* bytes) {
  bytes->clear();
  uint64_t size = 0;
  std::string why;
  std::FILE* f = open_picture(file, &size, &why);
  if (!f) return why;
  if (size > MAX_PICTURE_FILE) {
    std::fclose(f);
    return "the file is larger than any picture the game reads";
  }
  unsigned char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (bytes->size() + got > MAX_PICTURE_FILE) {
      std::fclose(f);
      bytes->clear();
      return "the file is larger than any picture the game reads";
    }
    bytes->insert(bytes->end(), buf, buf + got);
  }
  std::fclose(f);
  return "";
}

std::string CheckPicture(const std::string& ext, const unsigned char* data, size_t n) {
  source s(data, n);
  if (ext == "bmp") {
    bmp_layout L;
    return bmp_header(s, game_limits, &L);
  }
  if (ext == "png") return check_png(s, game_limits);
  if (ext == "jpg" || ext == "jpeg") return check_jpeg(s, game_limits);
  if (ext == "pcx") return check_pcx(s, game_limits);
  if (ext == "tga") return check_tga(s, game_limits);
  if (ext == "lbm") return check_lbm(s, game_limits);
  return "not a kind of picture the game reads";
}

std::string DecodeBmp(const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  return decode_whole(read_bmp, d, n, w, h, rgb);
}

std::string DecodePng(const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  return decode_whole(read_png, d, n, w, h, rgb);
}

std::string DecodeJpeg(const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  return decode_whole(read_jpeg, d, n, w, h, rgb);
}

std::string ImportPicture(const char* file, int w, int h, std::vector<uint8_t>* rgb) {
  rgb->clear();
  if (!file) return "no file named";
  if (w <= 0 || h <= 0) return "no size to sample the picture to";
  const reader r = reader_for(PictureExtension(file));
  if (!r) return "not a kind of picture the game reads";
  uint64_t size = 0;
  std::string why;
  std::FILE* f = open_picture(file, &size, &why);
  if (!f) return why;
  if (size > (uint64_t)MAX_IMPORT_FILE) {
    std::fclose(f);
    return "the file is larger than any picture the game imports";
  }
  source s(f, size);
  rows out;
  out.out_w = w;
  out.out_h = h;
  out.see_through = true;
  why = r(s, import_limits, out);
  std::fclose(f);
  if (!why.empty()) return why;
  out.finish();
  rgb->swap(out.rgb);
  return "";
}

}  // namespace ol
