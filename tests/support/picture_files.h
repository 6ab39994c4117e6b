// Picture files written as common tools write them, by small encoders of the
// tests' own (run-length BMP, TGA, ByteRun1 LBM, PCX), and PNG and JPEG
// through libpng and libjpeg a row at a time, so that a picture of 8,000 x
// 8,000 costs one row of memory and, when it compresses, a file of kilobytes.
#pragma once

// jpeglib.h needs the standard types declared before it.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct colour {
  int r, g, b;
  bool operator==(const colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// w x h pixels, top row first: palette indexes, and the palette.
struct indexed {
  int w = 0, h = 0;
  std::vector<uint8_t> index;
  std::vector<colour> palette;
  colour at(int x, int y) const { return palette[index[(size_t)y * w + x]]; }
};

inline std::string le16(uint32_t v) { return std::string{(char)(v & 255), (char)(v >> 8 & 255)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
inline std::string be16(uint32_t v) { return std::string{(char)(v >> 8 & 255), (char)(v & 255)}; }
inline std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// ---------------------------------------------------------------- BMP

// A BMP with the 40-byte info header, its palette and the stored pixels.
inline std::string bmp_file(int w, int h, int bits, uint32_t compression, const std::vector<colour>& palette,
                            const std::string& pixels) {
  std::string pal;
  for (const colour& c : palette) pal += std::string{(char)c.b, (char)c.g, (char)c.r, 0};
  const uint32_t off = 14 + 40 + (uint32_t)pal.size();
  return "BM" + le32(off + (uint32_t)pixels.size()) + le32(0) + le32(off) + le32(40) + le32((uint32_t)w) +
         le32((uint32_t)h) + le16(1) + le16((uint32_t)bits) + le32(compression) + le32((uint32_t)pixels.size()) +
         le32(2835) + le32(2835) + le32((uint32_t)palette.size()) + le32(0) + pal + pixels;
}

// One row in the run-length form of 8 (or 4) bits a pixel: runs of one index,
// and stretches of three or more different indexes as they are.
inline std::string rle_row(const uint8_t* v, int w, int bits) {
  std::string out;
  const auto byte = [&](int b) { out += (char)(b & 255); };
  int i = 0;
  while (i < w) {
    int run = 1;
    while (i + run < w && run < 255 && v[i + run] == v[i]) run++;
    int n = 0;
    if (run == 1)
      while (i + n < w && n < 255 && !(i + n + 1 < w && v[i + n] == v[i + n + 1])) n++;
    if (n < 3) {
      byte(run);
      byte(bits == 8 ? v[i] : v[i] << 4 | v[i]);
      i += run;
      continue;
    }
    byte(0);
    byte(n);
    std::string stretch;
    for (int k = 0; k < n; k++) {
      if (bits == 8) stretch += (char)v[i + k];
      else if (k % 2 == 0) stretch += (char)(v[i + k] << 4);
      else stretch.back() = (char)(stretch.back() | v[i + k]);
    }
    if (stretch.size() % 2) stretch += '\0';
    out += stretch;
    i += n;
  }
  return out;
}

// A run-length BMP as ImageMagick and GIMP write it: the bottom row first,
// each row ended, the picture ended after its last.
inline std::string rle_bmp(const indexed& p, int bits) {
  std::string data;
  for (int y = p.h - 1; y >= 0; y--) {
    data += rle_row(&p.index[(size_t)y * p.w], p.w, bits);
    data += y ? std::string("\0\0", 2) : std::string("\0\1", 2);
  }
  return bmp_file(p.w, p.h, bits, bits == 8 ? 1 : 2, p.palette, data);
}

// ---------------------------------------------------------------- TGA

// Pixels stored as they are, or in packets that run on over the ends of
// rows: a run of up to 128 copies of one pixel, or up to 128 pixels as they are.
inline std::string tga_pixels(const std::vector<std::string>& stored, bool runs) {
  std::string out;
  if (!runs) {
    for (const std::string& s : stored) out += s;
    return out;
  }
  size_t i = 0;
  while (i < stored.size()) {
    size_t run = 1;
    while (i + run < stored.size() && run < 128 && stored[i + run] == stored[i]) run++;
    if (run >= 2) {
      out += (char)(0x80 | (run - 1));
      out += stored[i];
      i += run;
      continue;
    }
    size_t n = 0;
    while (i + n < stored.size() && n < 128 && !(i + n + 1 < stored.size() && stored[i + n] == stored[i + n + 1])) n++;
    out += (char)(n - 1);
    for (size_t k = 0; k < n; k++) out += stored[i + k];
    i += n;
  }
  return out;
}

using alpha_maker = std::function<int(int x, int y)>;

// A TGA of true colour (15, 16, 24 or 32 bits), bottom row first unless
// top_down, as they are or run-length. With alpha (0 to 255) the header
// declares its bits, 8 of a 32-bit pixel or the top one of a 16-bit pixel,
// set from half up; without, a 32-bit pixel's fourth byte is 255.
inline std::string tga_file(int w, int h, const std::function<colour(int, int)>& at, int bits, bool runs,
                            bool top_down = false, const alpha_maker& alpha = nullptr) {
  std::vector<std::string> stored;
  for (int r = 0; r < h; r++)
    for (int x = 0; x < w; x++) {
      const int y = top_down ? r : h - 1 - r;
      const colour c = at(x, y);
      const int a = alpha ? alpha(x, y) : 255;
      const uint32_t top = bits == 16 && alpha && a >= 128 ? 0x8000 : 0;
      if (bits <= 16) stored.push_back(le16(top | (uint32_t)(c.r >> 3 << 10 | c.g >> 3 << 5 | c.b >> 3)));
      else if (bits == 24) stored.push_back(std::string{(char)c.b, (char)c.g, (char)c.r});
      else stored.push_back(std::string{(char)c.b, (char)c.g, (char)c.r, (char)a});
    }
  const int alpha_bits = !alpha ? 0 : bits == 32 ? 8 : bits == 16 ? 1 : 0;
  const std::string header = std::string("\0\0", 2) + (char)(runs ? 10 : 2) + std::string(9, '\0') +
                             le16((uint32_t)w) + le16((uint32_t)h) + (char)bits +
                             (char)((top_down ? 0x20 : 0) | alpha_bits);
  return header + tga_pixels(stored, runs);
}

// A colour-mapped TGA (24-bit map, or 32-bit with the alphas of its
// entries and 8 alpha bits declared), or a grey one of the indexes themselves.
inline std::string tga_indexed(const indexed& p, bool runs, bool grey = false, const std::vector<int>& alphas = {}) {
  std::vector<std::string> stored;
  for (int r = p.h - 1; r >= 0; r--)
    for (int x = 0; x < p.w; x++) stored.push_back(std::string(1, (char)p.index[(size_t)r * p.w + x]));
  std::string map;
  const bool alpha = !alphas.empty();
  if (!grey)
    for (size_t i = 0; i < p.palette.size(); i++) {
      const colour& c = p.palette[i];
      map += std::string{(char)c.b, (char)c.g, (char)c.r};
      if (alpha) map += (char)(i < alphas.size() ? alphas[i] : 255);
    }
  const int type = (grey ? 3 : 1) + (runs ? 8 : 0);
  const std::string header = std::string("\0", 1) + (char)(grey ? 0 : 1) + (char)type + le16(0) +
                             le16(grey ? 0 : (uint32_t)p.palette.size()) + (char)(grey ? 0 : alpha ? 32 : 24) +
                             le16(0) + le16(0) + le16((uint32_t)p.w) + le16((uint32_t)p.h) + (char)8 +
                             (char)(alpha ? 8 : 0);
  return header + map + tga_pixels(stored, runs);
}

// ---------------------------------------------------------------- LBM

// ByteRun1: three or more equal bytes as one run, the rest as they are.
inline std::string byterun1(const std::string& b) {
  std::string out;
  size_t i = 0;
  while (i < b.size()) {
    size_t run = 1;
    while (i + run < b.size() && run < 128 && b[i + run] == b[i]) run++;
    if (run >= 3) {
      out += (char)(257 - run);
      out += b[i];
      i += run;
      continue;
    }
    size_t j = i;
    while (j < b.size() && j - i < 128 && !(j + 2 < b.size() && b[j] == b[j + 1] && b[j] == b[j + 2])) j++;
    out += (char)(j - i - 1);
    out += b.substr(i, j - i);
    i = j;
  }
  return out;
}

inline std::string iff_chunk(const char* id, const std::string& body) {
  std::string c = std::string(id, 4) + be32((uint32_t)body.size()) + body;
  if (body.size() % 2) c += '\0';
  return c;
}

// An LBM of the picture: planar (ILBM) in `planes` planes, or chunky (PBM);
// stored or ByteRun1, each plane of each row packed apart; with a mask plane
// (all set) after each row's planes when asked. 24 planes hold the colours
// themselves, red's lowest bit first, and no colour map.
inline std::string lbm_file(const indexed& p, int planes, bool packed, bool chunky = false, bool mask = false) {
  const size_t plane_row = chunky ? (size_t)(p.w + 1) / 2 * 2 : (size_t)(p.w + 15) / 16 * 2;
  std::string body;
  for (int y = 0; y < p.h; y++) {
    std::vector<std::string> rows;
    if (chunky) {
      std::string r(plane_row, '\0');
      for (int x = 0; x < p.w; x++) r[x] = (char)p.index[(size_t)y * p.w + x];
      rows.push_back(r);
    } else {
      for (int k = 0; k < planes; k++) {
        std::string r(plane_row, '\0');
        for (int x = 0; x < p.w; x++) {
          const colour c = p.at(x, y);
          const int v = planes == 24 ? (k < 8 ? c.r : k < 16 ? c.g : c.b) >> (k % 8) : p.index[(size_t)y * p.w + x] >> k;
          if (v & 1) r[x / 8] = (char)(r[x / 8] | 0x80 >> (x % 8));
        }
        rows.push_back(r);
      }
      if (mask) rows.push_back(std::string(plane_row, '\xff'));
    }
    for (const std::string& r : rows) body += packed ? byterun1(r) : r;
  }
  std::string cmap;
  for (const colour& c : p.palette) cmap += std::string{(char)c.r, (char)c.g, (char)c.b};
  const std::string colours = planes == 24 ? "" : iff_chunk("CMAP", cmap);
  const std::string bmhd = be16((uint32_t)p.w) + be16((uint32_t)p.h) + be16(0) + be16(0) + (char)planes +
                           (char)(mask ? 1 : 0) + (char)(packed ? 1 : 0) + '\0' + be16(0) + (char)10 + (char)11 +
                           be16((uint32_t)p.w) + be16((uint32_t)p.h);
  const std::string form =
      std::string(chunky ? "PBM " : "ILBM") + iff_chunk("BMHD", bmhd) + colours + iff_chunk("BODY", body);
  return "FORM" + be32((uint32_t)form.size()) + form;
}

// ---------------------------------------------------------------- PCX

inline std::string pcx_runs(const std::string& b) {
  std::string out;
  size_t i = 0;
  while (i < b.size()) {
    size_t run = 1;
    while (i + run < b.size() && run < 63 && b[i + run] == b[i]) run++;
    if (run > 1 || (b[i] & 0xC0) == 0xC0) out += (char)(0xC0 | run);
    out += b[i];
    i += run;
  }
  return out;
}

// A PCX of 256 colours (its palette at the end), or of three planes.
inline std::string pcx_file(int w, int h, const std::function<int(int, int, int)>& plane_at, int planes,
                            const std::vector<colour>& palette = {}) {
  const size_t line = (size_t)(w + 1) / 2 * 2;
  std::string header = std::string("\x0a\x05\x01\x08", 4) + le16(0) + le16(0) + le16((uint32_t)w - 1) +
                       le16((uint32_t)h - 1) + le16(72) + le16(72) + std::string(48, '\0') + '\0' + (char)planes +
                       le16((uint32_t)line) + le16(1);
  header.resize(128, '\0');
  std::string data;
  for (int y = 0; y < h; y++)
    for (int k = 0; k < planes; k++) {
      std::string r(line, '\0');
      for (int x = 0; x < w; x++) r[x] = (char)plane_at(x, y, k);
      data += pcx_runs(r);
    }
  if (planes == 1) {
    data += '\x0c';
    for (int i = 0; i < 256; i++) {
      const colour c = i < (int)palette.size() ? palette[i] : colour{0, 0, 0};
      data += std::string{(char)c.r, (char)c.g, (char)c.b};
    }
  }
  return header + data;
}

// ---------------------------------------------------------------- PNG, JPEG

using row_maker = std::function<void(int y, uint8_t* rgb)>;

// A PNG of true colour, rows made one at a time.
inline bool write_png(const std::string& path, int w, int h, const row_maker& row, bool interlaced = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> line((size_t)w * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Each row against the one above: rows that repeat come to zeros, which
  // deflate packs a thousand to one.
  png_set_filter(png, 0, PNG_FILTER_UP);
  png_write_info(png, info);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; pass++)
    for (int y = 0; y < h; y++) {
      row(y, line.data());
      png_write_row(png, line.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// A PNG in any colour type and depth, as paint programs and converters write
// them: the samples as they are stored (palette indexes, greys, channels of
// 1 to 16 bits), packed by the test itself, with the palette and the tRNS
// chunk given.
struct png_form {
  int type;   // PNG_COLOR_TYPE_*
  int depth;  // bits a sample
  std::vector<colour> palette;
  std::vector<uint8_t> alpha;    // tRNS of a palette: the alpha of the first indexes
  std::vector<int> transparent;  // tRNS of grey (one sample) or RGB (three)
  bool interlaced = false;
};

using sample_maker = std::function<int(int x, int y, int channel)>;

inline bool write_png_form(const std::string& path, int w, int h, const png_form& form, const sample_maker& at) {
  const int channels = form.type == PNG_COLOR_TYPE_RGB ? 3 : form.type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : form.type == PNG_COLOR_TYPE_GRAY_ALPHA                                 ? 2
                                                                                                : 1;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> line(((size_t)w * channels * form.depth + 7) / 8);
  std::vector<png_color> palette;
  for (const colour& c : form.palette) palette.push_back(png_color{(png_byte)c.r, (png_byte)c.g, (png_byte)c.b});
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, form.depth, form.type,
               form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), (int)palette.size());
  png_color_16 key = {};
  if (form.transparent.size() == 1) key.gray = (png_uint_16)form.transparent[0];
  if (form.transparent.size() == 3) {
    key.red = (png_uint_16)form.transparent[0];
    key.green = (png_uint_16)form.transparent[1];
    key.blue = (png_uint_16)form.transparent[2];
  }
  if (!form.alpha.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(form.alpha.data()), (int)form.alpha.size(), nullptr);
  else if (!form.transparent.empty())
    png_set_tRNS(png, info, nullptr, 0, &key);
  png_write_info(png, info);
  const int passes = form.interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; pass++)
    for (int y = 0; y < h; y++) {
      std::fill(line.begin(), line.end(), 0);
      for (int i = 0; i < w * channels; i++) {
        const int v = at(i / channels, y, i % channels);
        if (form.depth == 16) {
          line[(size_t)i * 2] = (uint8_t)(v >> 8);
          line[(size_t)i * 2 + 1] = (uint8_t)v;
        } else {
          // Samples of fewer bits fill each byte from its top bit.
          const size_t bit = (size_t)i * form.depth;
          line[bit / 8] = (uint8_t)(line[bit / 8] | v << (8 - form.depth - bit % 8));
        }
      }
      png_write_row(png, line.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// ---------------------------------------------------------------- transparency

// A picture whose upper half is opaque and whose lower half the file marks
// transparent, over whatever colour the lower half stores there (tools
// store white or black), in each form that marks pixels so. Alphas stand
// either side of half: 128 above and 127 below (32768 and 32767 at 16
// bits), a 16-bit TGA's alpha bit set above and clear below. The colours
// survive 5 bits a channel.
const colour SEE_THROUGH_UPPER{132, 66, 33};
const char* const see_through_forms[] = {"RGBA 8.png",       "RGBA 16.png",     "grey alpha 8.png", "grey alpha 16.png",
                                         "palette tRNS.png", "32 bits.tga",     "32 bits runs.tga", "16 bits.tga",
                                         "colour-mapped 32 bits.tga"};

// The upper half's colour: grey forms show grey.
inline colour see_through_upper(const std::string& form) {
  const int g = SEE_THROUGH_UPPER.r;
  return form.rfind("grey", 0) == 0 ? colour{g, g, g} : SEE_THROUGH_UPPER;
}

using pixel_rule = std::function<bool(int x, int y)>;

// Writes the form (a name above, or with " interlaced" before ".png") w x h
// to path, transparent where `clear` says (the lower half when it is not
// given) and in the upper half's colour elsewhere; false when it cannot.
inline bool write_see_through(const std::string& form, const std::string& path, int w, int h, const colour& under,
                              const pixel_rule& clear = nullptr) {
  const colour upper = see_through_upper(form);
  const pixel_rule lower = clear ? clear : [h](int, int y) { return y >= h / 2; };
  if (form.size() > 4 && form.compare(form.size() - 4, 4, ".tga") == 0) {
    std::string bytes;
    if (form == "colour-mapped 32 bits.tga") {
      indexed p;
      p.w = w;
      p.h = h;
      p.palette = {upper, under};
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.index.push_back(lower(x, y) ? 1 : 0);
      bytes = tga_indexed(p, false, false, {128, 127});
    } else {
      const auto at = [&](int x, int y) { return lower(x, y) ? under : upper; };
      const auto alpha = [&](int x, int y) { return lower(x, y) ? 127 : 128; };
      bytes = tga_file(w, h, at, form == "16 bits.tga" ? 16 : 32, form == "32 bits runs.tga", false, alpha);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && whole;
  }
  const bool sixteen = form.find("16") != std::string::npos;
  const bool interlaced = form.find(" interlaced") != std::string::npos;
  const int scale = sixteen ? 257 : 1;
  // The top byte of 32768 is 128, of 32767 127.
  const int above = sixteen ? 32768 : 128, below = sixteen ? 32767 : 127;
  if (form.rfind("palette tRNS", 0) == 0) {
    png_form f{PNG_COLOR_TYPE_PALETTE, 8, {upper, under}, {128, 127}};
    f.interlaced = interlaced;
    return write_png_form(path, w, h, f, [&](int x, int y, int) { return lower(x, y) ? 1 : 0; });
  }
  if (form.rfind("grey", 0) == 0) {
    png_form f{PNG_COLOR_TYPE_GRAY_ALPHA, sixteen ? 16 : 8};
    f.interlaced = interlaced;
    return write_png_form(path, w, h, f, [&](int x, int y, int k) {
      if (k == 1) return lower(x, y) ? below : above;
      return (lower(x, y) ? under.r : upper.r) * scale;
    });
  }
  png_form f{PNG_COLOR_TYPE_RGB_ALPHA, sixteen ? 16 : 8};
  f.interlaced = interlaced;
  return write_png_form(path, w, h, f, [&](int x, int y, int k) {
    if (k == 3) return lower(x, y) ? below : above;
    const colour c = lower(x, y) ? under : upper;
    return (k == 0 ? c.r : k == 1 ? c.g : c.b) * scale;
  });
}

// How a JPEG's picture is laid out in scans: baseline, in one scan of every
// colour; progressive, in scans that each refine the last; sequential, in
// one whole scan for each colour component (Y, then Cb, then Cr), as
// libjpeg's tools write it when told so.
enum jpeg_scans { ONE_SCAN, PROGRESSIVE, SCAN_PER_COMPONENT };

// A JPEG of true colour, rows made one at a time.
inline bool write_jpeg(const std::string& path, int w, int h, const row_maker& row, jpeg_scans scans = ONE_SCAN,
                       int quality = 90) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (scans == PROGRESSIVE) jpeg_simple_progression(&c);
  // Every coefficient of one component a scan: sequential, not progressive.
  jpeg_scan_info each[3];
  if (scans == SCAN_PER_COMPONENT) {
    for (int k = 0; k < 3; k++) each[k] = jpeg_scan_info{1, {k, 0, 0, 0}, 0, 63, 0, 0};
    c.scan_info = each;
    c.num_scans = 3;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> line((size_t)w * 3);
  while (c.next_scanline < c.image_height) {
    row((int)c.next_scanline, line.data());
    JSAMPROW p = line.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0;
}

// Where each scan's data ends, at the marker after it: in the data a 0xFF
// byte is followed only by 0 (a stuffed 0xFF) or a restart marker.
inline std::vector<size_t> jpeg_scan_ends(const std::string& jpeg) {
  std::vector<size_t> ends;
  for (size_t sos = jpeg.find("\xff\xda"); sos != std::string::npos && sos + 4 <= jpeg.size();
       sos = jpeg.find("\xff\xda", sos + 2)) {
    size_t p = sos + 2 + ((size_t)(uint8_t)jpeg[sos + 2] << 8 | (uint8_t)jpeg[sos + 3]);
    while (p + 1 < jpeg.size()) {
      const uint8_t next = (uint8_t)jpeg[p + 1];
      if ((uint8_t)jpeg[p] == 0xFF && next != 0 && (next < 0xD0 || next > 0xD7)) break;
      p++;
    }
    ends.push_back(p);
    sos = p - 2;
  }
  return ends;
}

// A baseline JPEG whose scan stops `kept` of the way through, closed with
// the end mark again, as a tool mends a download cut short.
inline std::string cut_jpeg_scan(const std::string& jpeg, double kept = 0.5) {
  const size_t sos = jpeg.find("\xff\xda");
  if (sos == std::string::npos || jpeg.size() < sos + 4) return "";
  const size_t scan = sos + 2 + ((size_t)(uint8_t)jpeg[sos + 2] << 8 | (uint8_t)jpeg[sos + 3]);
  const size_t end = jpeg.size() - 2;  // the end mark
  return jpeg.substr(0, scan + (size_t)((double)(end - scan) * kept)) + "\xff\xd9";
}

}  // namespace pictures
