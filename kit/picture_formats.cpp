// TGA, LBM and PCX: their headers judged before anything is decoded, and the
// game's own readers for their stored and run-length forms. A run may carry
// over from one row into the next (some tools write them so), but none ever
// writes outside the row buffer, and a file that ends before its last row is
// refused, never shown with a part made up.
#include <algorithm>
#include <cstring>

#include "kit/picture_readers.h"

namespace ol {
namespace picture {

namespace {

bool is_id(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// ---------------------------------------------------------------- TGA

struct tga_layout {
  int w = 0, h = 0;
  int type = 0;  // 1 colour-mapped, 2 true colour, 3 grey
  bool runs = false;
  int bytes = 0;  // a stored pixel
  bool top_down = false, right_to_left = false;
  // The header declares alpha bits, which a 16-bit pixel keeps in its top
  // bit and a 32-bit one in its fourth byte (of the colour map's entry for a
  // colour-mapped picture). Without them those bits mean nothing: Allegro
  // writes zeros there.
  bool alpha = false;
  uint8_t map[256][3] = {};
  uint8_t map_clear[256] = {};
  uint64_t pixels = 0;
};

// A 15- or 16-bit pixel is A RRRRR GGGGG BBBBB, a 32-bit one B, G, R, A.
// Returns whether its alpha bits, if it has them, say it is transparent.
bool tga_colour(const unsigned char* p, int bytes, uint8_t* to) {
  if (bytes == 2) {
    const int v = p[0] | p[1] << 8;
    const int c[3] = {v >> 10 & 31, v >> 5 & 31, v & 31};
    for (int k = 0; k < 3; k++) to[k] = (uint8_t)(c[k] << 3 | c[k] >> 2);
    return (v & 0x8000) == 0;
  }
  to[0] = p[2];
  to[1] = p[1];
  to[2] = p[0];
  return bytes == 4 && transparent_alpha(p[3]);
}

std::string tga_header(source& s, const limits& lim, tga_layout* L) {
  unsigned char d[18];
  if (!s.seek(0) || !s.read(d, sizeof d)) return "not a TGA file";
  const int id = d[0], has_map = d[1];
  int type = d[2];
  const int map_first = le16(d + 3), map_len = le16(d + 5), map_bits = d[7];
  const int bpp = d[16];
  if (type == 9 || type == 10 || type == 11) {
    if (!lim.every_form) return "a run-length compressed TGA, which the game does not read";
    L->runs = true;
    type -= 8;
  }
  if (type != 1 && type != 2 && type != 3) return "a TGA of image type " + num(d[2]);
  if (has_map != (type == 1 ? 1 : 0)) return "a TGA whose colour map does not fit its image type";
  if (type == 1 && (bpp != 8 || map_first + map_len > 256 || map_len == 0 ||
                    (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)))
    return "a TGA colour map of " + num(map_len) + " entries at " + num(map_bits) + " bits";
  if (type == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return "a TGA of " + num(bpp) + " bits a pixel";
  if (type == 3 && bpp != 8) return "a grey TGA of " + num(bpp) + " bits a pixel";
  const long long w = le16(d + 12), h = le16(d + 14);
  const std::string why = check_size(w, h, lim);
  if (!why.empty()) return why;
  L->w = (int)w;
  L->h = (int)h;
  L->type = type;
  L->bytes = (bpp + 7) / 8;
  L->top_down = (d[17] & 0x20) != 0;
  L->right_to_left = (d[17] & 0x10) != 0;
  const int entry = (map_bits + 7) / 8;
  const int stored_bits = type == 1 ? map_bits : bpp;
  L->alpha = (d[17] & 0x0F) != 0 && (stored_bits == 16 || stored_bits == 32);
  const long long map_bytes = type == 1 ? (long long)map_len * entry : 0;
  L->pixels = 18 + id + map_bytes;
  const long long stored = L->runs ? 0 : w * h * L->bytes;
  if ((long long)s.size() < (long long)L->pixels + stored) return too_short;
  if (type == 1) {
    unsigned char c[4];
    if (!s.seek(18 + id)) return too_short;
    for (int i = 0; i < map_len; i++) {
      if (!s.read(c, entry)) return too_short;
      L->map_clear[map_first + i] = tga_colour(c, entry, L->map[map_first + i]);
    }
  }
  return "";
}

// A row in R, G, B, and which of its pixels are transparent (when the
// picture has alpha bits).
void tga_row(const tga_layout& L, const unsigned char* stored, uint8_t* line, uint8_t* clear) {
  for (int i = 0; i < L.w; i++) {
    const int x = L.right_to_left ? L.w - 1 - i : i;
    const unsigned char* p = stored + (size_t)i * L.bytes;
    uint8_t* to = line + (size_t)x * 3;
    bool transparent = false;
    if (L.type == 1) {
      std::memcpy(to, L.map[p[0]], 3);
      transparent = L.map_clear[p[0]];
    } else if (L.type == 3) {
      to[0] = to[1] = to[2] = p[0];
    } else {
      transparent = tga_colour(p, L.bytes, to);
    }
    clear[x] = transparent;
  }
}

// ---------------------------------------------------------------- LBM

struct lbm_layout {
  int w = 0, h = 0;
  int planes = 0;
  bool planar = true;
  bool packed = false;   // ByteRun1
  bool mask = false;     // a mask plane after the picture's planes in each row
  bool ham = false;
  bool half_bright = false;
  int colours = 0;
  uint8_t map[256][3] = {};
  uint64_t body = 0, body_len = 0;
  size_t plane_row = 0, row = 0;
};

std::string lbm_header(source& s, const limits& lim, lbm_layout* L) {
  unsigned char d[20];
  if (!s.seek(0) || !s.read(d, 12) || !is_id(d, "FORM") || (!is_id(d + 8, "ILBM") && !is_id(d + 8, "PBM ")))
    return "not an LBM file";
  L->planar = d[8] == 'I';
  const uint64_t n = s.size();
  uint64_t p = 12;
  bool header = false;
  while (p + 8 <= n) {
    if (!s.seek(p) || !s.read(d, 8)) return too_short;
    const uint32_t len = be32(d + 4);
    if (len > n - p - 8) return too_short;
    if (is_id(d, "BMHD")) {
      if (len < 20) return "an LBM file with a short picture header";
      if (!s.read(d, 20)) return too_short;
      const long long w = be16(d), h = be16(d + 2);
      L->planes = d[8];
      const std::string why = check_size(w, h, lim);
      if (!why.empty()) return why;
      L->w = (int)w;
      L->h = (int)h;
      if (d[10] == 1 && !lim.every_form) return "a run-length compressed LBM, which the game does not read";
      if (d[10] > 1) return "an LBM of compression " + num(d[10]) + ", which the game does not read";
      L->packed = d[10] == 1;
      L->mask = d[9] == 1;
      const bool deep = L->planar && L->planes == 24 && lim.every_form;
      if (!deep && (L->planes < 1 || L->planes > 8 || (!L->planar && L->planes != 8)))
        return "an LBM of " + num(L->planes) + " planes";
      if (L->mask && !L->planar) return "an LBM of chunky pixels with a mask";
      header = true;
    } else if (is_id(d, "CMAP")) {
      L->colours = (int)std::min<uint32_t>(len / 3, 256);
      for (int i = 0; i < L->colours; i++)
        if (!s.read(L->map[i], 3)) return too_short;
    } else if (is_id(d, "CAMG") && len >= 4) {
      if (!s.read(d, 4)) return too_short;
      const uint32_t mode = be32(d);
      L->ham = (mode & 0x800) != 0;
      L->half_bright = (mode & 0x80) != 0;
    } else if (is_id(d, "BODY")) {
      if (!header) return "an LBM file whose pixels come before its header";
      L->plane_row = L->planar ? ((size_t)L->w + 15) / 16 * 2 : ((size_t)L->w + 1) / 2 * 2;
      L->row = L->planar ? L->plane_row * (L->planes + (L->mask ? 1 : 0)) : L->plane_row;
      L->body = p + 8;
      L->body_len = len;
      if (!L->packed && len < (uint64_t)L->row * L->h) return too_short;
      return "";
    }
    p += 8 + (uint64_t)len + (len & 1);
  }
  return "an LBM file without its pixels";
}

// ByteRun1 and PCX runs alike: a run or a literal stretch may carry over
// into the next row, so what is left of it waits here.
struct runs {
  int repeat = 0, literal = 0;
  uint8_t value = 0;
};

// One row of an LBM body, stored or ByteRun1: -1 byte = 2..128 copies of
// the next, 0..127 = 1..128 bytes as they are, -128 nothing.
bool lbm_fill(source& s, const lbm_layout& L, uint64_t end, runs& r, uint8_t* to) {
  if (!L.packed) return s.tell() + L.row <= end && s.read(to, L.row);
  size_t at = 0;
  while (at < L.row) {
    if (r.repeat > 0) {
      const size_t k = std::min((size_t)r.repeat, L.row - at);
      std::memset(to + at, r.value, k);
      at += k;
      r.repeat -= (int)k;
    } else if (r.literal > 0) {
      const size_t k = std::min((size_t)r.literal, L.row - at);
      if (s.tell() + k > end || !s.read(to + at, k)) return false;
      at += k;
      r.literal -= (int)k;
    } else {
      if (s.tell() >= end) return false;
      const int c = s.get();
      if (c < 0) return false;
      if (c < 128) {
        r.literal = c + 1;
      } else if (c > 128) {
        const int v = s.tell() < end ? s.get() : -1;
        if (v < 0) return false;
        r.repeat = 257 - c;
        r.value = (uint8_t)v;
      }
    }
  }
  return true;
}

void lbm_row(const lbm_layout& L, const uint8_t* stored, uint8_t* index, uint8_t* line) {
  if (!L.planar) {
    std::memcpy(index, stored, (size_t)L.w);
  } else if (L.planes == 24) {
    for (int x = 0; x < L.w; x++) {
      const int bit = 7 - (x & 7);
      for (int k = 0; k < 3; k++) {
        int v = 0;
        for (int p = 0; p < 8; p++) v |= (stored[(size_t)(k * 8 + p) * L.plane_row + x / 8] >> bit & 1) << p;
        line[(size_t)x * 3 + k] = (uint8_t)v;
      }
    }
    return;
  } else {
    for (int x = 0; x < L.w; x++) {
      int v = 0;
      for (int p = 0; p < L.planes; p++) v |= (stored[(size_t)p * L.plane_row + x / 8] >> (7 - (x & 7)) & 1) << p;
      index[x] = (uint8_t)v;
    }
  }
  for (int x = 0; x < L.w; x++) {
    uint8_t* to = line + (size_t)x * 3;
    const int i = index[x];
    if (i < L.colours) {
      std::memcpy(to, L.map[i], 3);
    } else if (L.colours == 0) {
      // No colour map: greys from black to white.
      to[0] = to[1] = to[2] = (uint8_t)(i * 255 / ((1 << L.planes) - 1));
    } else {
      to[0] = to[1] = to[2] = 0;
    }
  }
}

// ---------------------------------------------------------------- PCX

struct pcx_layout {
  int w = 0, h = 0;
  int planes = 0;
  size_t line = 0;  // bytes a plane of a row
  uint8_t map[256][3] = {};
};

std::string pcx_header(source& s, const limits& lim, pcx_layout* L) {
  unsigned char d[128];
  const uint64_t n = s.size();
  if (!s.seek(0) || !s.read(d, sizeof d) || d[0] != 0x0A) return "not a PCX file";
  const int bits = d[3], planes = d[65];
  const bool fourth = planes == 4 && lim.every_form;
  if (d[2] != 1 || bits != 8 || (planes != 1 && planes != 3 && !fourth))
    return "a PCX of " + num(bits) + " bits in " + num(planes) + " planes";
  const long long w = (long long)le16(d + 8) - le16(d + 4) + 1;
  const long long h = (long long)le16(d + 10) - le16(d + 6) + 1;
  const std::string why = check_size(w, h, lim);
  if (!why.empty()) return why;
  const long long line = le16(d + 66);
  // Each row is stored whole in its planes: a line shorter than the picture
  // is damage, and a much longer one only makes the decoder spin.
  if (line < w || line > w + 16) return "a PCX whose rows are " + num(line) + " bytes for " + num(w) + " pixels";
  // A run codes at most 63 bytes in two, so fewer bytes cannot hold the rows.
  const long long total = line * planes * h;
  const long long least = 128 + (total + 62) / 63 * 2 + (planes == 1 ? 769 : 0);
  if ((long long)n < least) return too_short;
  L->w = (int)w;
  L->h = (int)h;
  L->planes = planes;
  L->line = (size_t)line;
  return "";
}

// Two top bits set: a run of the low six bits' count of the next byte.
bool pcx_fill(source& s, uint64_t end, runs& r, uint8_t* to, size_t n) {
  size_t at = 0;
  while (at < n) {
    if (r.repeat > 0) {
      const size_t k = std::min((size_t)r.repeat, n - at);
      std::memset(to + at, r.value, k);
      at += k;
      r.repeat -= (int)k;
      continue;
    }
    if (s.tell() >= end) return false;
    const int c = s.get();
    if (c < 0) return false;
    if ((c & 0xC0) != 0xC0) {
      to[at++] = (uint8_t)c;
      continue;
    }
    const int v = s.tell() < end ? s.get() : -1;
    if (v < 0) return false;
    r.repeat = c & 0x3F;
    r.value = (uint8_t)v;
  }
  return true;
}

}  // namespace

std::string check_tga(source& s, const limits& lim) {
  tga_layout L;
  return tga_header(s, lim, &L);
}

std::string check_lbm(source& s, const limits& lim) {
  lbm_layout L;
  return lbm_header(s, lim, &L);
}

std::string check_pcx(source& s, const limits& lim) {
  pcx_layout L;
  return pcx_header(s, lim, &L);
}

std::string read_tga(source& s, const limits& lim, rows& out) {
  tga_layout L;
  std::string why = tga_header(s, lim, &L);
  if (!why.empty()) return why;
  out.begin(L.w, L.h);
  const size_t row = (size_t)L.w * L.bytes;
  std::vector<uint8_t> stored(row), line((size_t)L.w * 3), clear((size_t)L.w);
  // Packets: the top bit set is one pixel repeated, clear is pixels as they
  // are; the low seven bits count 1..128 pixels.
  int repeat = 0, literal = 0;
  unsigned char pixel[4] = {0, 0, 0, 0};
  if (!s.seek(L.pixels)) return too_short;
  for (int r = 0; r < L.h; r++) {
    const int y = L.top_down ? r : L.h - 1 - r;
    // A row no kept pixel comes from is read only while its alpha may
    // still show the picture's first opaque pixel.
    const bool kept = out.wanted(y), looked_at = kept || (L.alpha && out.judging());
    if (!L.runs) {
      if (!looked_at) continue;
      if (!s.seek(L.pixels + (uint64_t)row * r) || !s.read(stored.data(), row)) return too_short;
    } else {
      for (size_t at = 0; at < row;) {
        if (repeat == 0 && literal == 0) {
          const int c = s.get();
          if (c < 0) return too_short;
          if (c & 0x80) {
            if (!s.read(pixel, (size_t)L.bytes)) return too_short;
            repeat = (c & 0x7F) + 1;
          } else {
            literal = c + 1;
          }
        }
        if (repeat > 0) {
          std::memcpy(&stored[at], pixel, (size_t)L.bytes);
          repeat--;
        } else {
          if (!s.read(&stored[at], (size_t)L.bytes)) return too_short;
          literal--;
        }
        at += (size_t)L.bytes;
      }
      if (!looked_at) continue;
    }
    tga_row(L, stored.data(), line.data(), clear.data());
    if (kept) out.put(y, line.data(), L.alpha ? clear.data() : nullptr);
    else out.look(clear.data());
  }
  return "";
}

std::string read_lbm(source& s, const limits& lim, rows& out) {
  lbm_layout L;
  std::string why = lbm_header(s, lim, &L);
  if (!why.empty()) return why;
  if (L.ham) return "an LBM in hold-and-modify colours, which the game does not read";
  if (L.half_bright && L.colours <= 32) {
    for (int i = 0; i < 32; i++)
      for (int k = 0; k < 3; k++) L.map[32 + i][k] = L.map[i][k] / 2;
    L.colours = 64;
  }
  out.begin(L.w, L.h);
  std::vector<uint8_t> stored(L.row), index((size_t)L.w), line((size_t)L.w * 3);
  const uint64_t end = L.body + L.body_len;
  runs r;
  if (!s.seek(L.body)) return too_short;
  for (int y = 0; y < L.h; y++) {
    if (!lbm_fill(s, L, end, r, stored.data())) return too_short;
    if (!out.wanted(y)) continue;
    lbm_row(L, stored.data(), index.data(), line.data());
    out.put(y, line.data());
  }
  return "";
}

std::string read_pcx(source& s, const limits& lim, rows& out) {
  pcx_layout L;
  std::string why = pcx_header(s, lim, &L);
  if (!why.empty()) return why;
  // 256 colours: the palette is the file's last 769 bytes, a 12 before it.
  uint64_t end = s.size();
  if (L.planes == 1) {
    unsigned char mark = 0;
    if (!s.seek(end - 769) || !s.read(&mark, 1) || mark != 12) return "a PCX of 256 colours without its palette";
    if (!s.read(L.map, sizeof L.map)) return too_short;
    end -= 769;
  }
  out.begin(L.w, L.h);
  const size_t row = L.line * L.planes;
  std::vector<uint8_t> stored(row), line((size_t)L.w * 3);
  runs r;
  if (!s.seek(128)) return too_short;
  for (int y = 0; y < L.h; y++) {
    if (!pcx_fill(s, end, r, stored.data(), row)) return too_short;
    if (!out.wanted(y)) continue;
    for (int x = 0; x < L.w; x++) {
      uint8_t* to = &line[(size_t)x * 3];
      if (L.planes == 1) std::memcpy(to, L.map[stored[x]], 3);
      else
        for (int k = 0; k < 3; k++) to[k] = stored[k * L.line + x];
    }
    out.put(y, line.data());
  }
  return "";
}

}  // namespace picture
}  // namespace ol
