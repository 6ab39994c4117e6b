// What the picture readers share: bytes read in order from a file or from
// memory, the rows a reader hands on (kept whole, or sampled down to the size
// wanted as they pass), and the bounds a header is judged against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ol {
namespace picture {

struct limits {
  long long side;
  long long pixels;
  // The run-length forms of BMP, TGA and LBM, deep LBM and four-plane PCX:
  // no file the game writes is in them, so its own folders never hold them.
  bool every_form;
};

// Bytes of a file or of memory, read in order, with skips and seeks; never
// past the size given, whatever the file does meanwhile.
class source {
 public:
  source(const unsigned char* data, size_t n);
  source(std::FILE* f, uint64_t size);
  uint64_t size() const { return size_; }
  uint64_t tell() const { return base_ + at_; }
  uint64_t left() const { return size_ - tell(); }
  // False when fewer than n bytes are left (or the file cannot be read).
  bool read(void* to, size_t n);
  // The next byte, -1 at the end.
  int get() { return at_ < len_ || fill() ? win_[at_++] : -1; }
  bool seek(uint64_t at);
  bool skip(uint64_t n) { return n <= left() && seek(tell() + n); }

 private:
  bool fill();
  std::FILE* f_ = nullptr;
  const unsigned char* win_ = nullptr;
  std::vector<unsigned char> buf_;
  uint64_t size_ = 0, base_ = 0;
  size_t at_ = 0, len_ = 0;
};

// The decoded picture: out_w x out_h pixels of R, G, B, top row first. Pixel
// (x, y) is the picture's pixel (floor(x * w / out_w), floor(y * h / out_h)),
// the nearest-pixel choice of Allegro's stretch_sprite, so a reader may
// drop every row no kept pixel comes from.
struct rows {
  int out_w = 0, out_h = 0;  // 0: the picture's own size
  // The pixels the picture marks transparent come out magenta, the game's
  // see-through colour (see finish); otherwise each keeps the colour it stores.
  bool see_through = false;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  std::vector<uint32_t> col;   // the picture's column of each kept column
  std::vector<uint32_t> row;   // the picture's row of each kept row
  std::vector<uint32_t> used;  // the rows any kept pixel comes from, in order
  std::vector<uint8_t> clear;  // with see_through: 1 for each kept pixel that is transparent
  bool opaque = false;         // a pixel of the picture, kept or not, is opaque

  // Once the header has passed: the picture is w x h.
  void begin(int w, int h);
  bool wanted(int y) const;
  // Where row y falls among the rows used; -1 when it is not used.
  int slot(int y) const;
  // Row y of the picture, 3 bytes a pixel, and, for a picture with
  // transparency, 1 for each of its pixels that is transparent.
  void put(int y, const uint8_t* line, const uint8_t* transparent = nullptr);
  // Whether a row no kept pixel comes from is still to be looked at: with
  // see_through, until one opaque pixel is found.
  bool judging() const { return see_through && !opaque; }
  // Which pixels of such a row (w of them) are transparent; nothing is kept.
  void look(const uint8_t* transparent);
  // Once every row is in, with see_through: the transparent pixels become
  // magenta. When not one pixel of the picture is opaque, the alpha is taken
  // to mean nothing and every pixel keeps its colour: tools that keep no
  // alpha of their own write it as zeros (Allegro's PNGs of 32-bit pictures
  // do). The whole picture is judged, not the pixels kept, or a picture
  // whose opaque pixels fall between those sampled would keep its colours.
  void finish();
};

// Alpha below half marks a pixel transparent, whatever the bits of a sample:
// a 16-bit alpha is judged by its top byte.
inline bool transparent_alpha(unsigned alpha8) { return alpha8 < 128; }

// Every reader refuses the same sizes with the same words.
std::string check_size(long long w, long long h, const limits& lim);
extern const char* const too_short;

uint16_t le16(const unsigned char* p);
uint32_t le32(const unsigned char* p);
uint16_t be16(const unsigned char* p);
uint32_t be32(const unsigned char* p);
std::string num(long long v);

// The header checks: "" when the header passes the limits.
std::string check_tga(source& s, const limits& lim);
std::string check_lbm(source& s, const limits& lim);
std::string check_pcx(source& s, const limits& lim);

// The readers: "" with the picture in out, otherwise why it is refused.
std::string read_tga(source& s, const limits& lim, rows& out);
std::string read_lbm(source& s, const limits& lim, rows& out);
std::string read_pcx(source& s, const limits& lim, rows& out);

}  // namespace picture
}  // namespace ol
