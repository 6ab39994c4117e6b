// Picture headers read before decoding, and the game's own BMP decoder: the
// library's BMP loader writes past its buffer for huge or lying headers and
// does not read the newer headers common tools write.
#include "kit/picture.h"

// jpeglib.h needs the standard types declared before it.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstring>

namespace ol {

namespace {

uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t be32(const unsigned char* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}
uint16_t be16(const unsigned char* p) { return (uint16_t)(p[0] << 8 | p[1]); }

std::string num(long long v) { return std::to_string(v); }

// Every reader refuses the same sizes with the same words.
std::string check_size(long long w, long long h) {
  if (w <= 0 || h <= 0) return "a picture of " + num(w) + " x " + num(h) + " pixels holds no pixels";
  if (w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE)
    return "a picture of " + num(w) + " x " + num(h) + " pixels, more than " + num(MAX_PICTURE_SIDE) +
           " on a side";
  return "";
}

const char* const too_short = "the file is too short for the pixels its header claims";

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
  uint32_t masks[3] = {0, 0, 0};
  size_t palette = 0;  // offset of the palette
  int palette_entry = 4;
  uint32_t colours = 0;
  size_t pixels = 0;  // offset of the first stored row
  size_t stride = 0;
};

std::string bmp_header(const unsigned char* d, size_t n, bmp_layout* L) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return "not a BMP file";
  const uint32_t off = le32(d + 10);
  const uint32_t hdr = le32(d + 14);
  uint32_t compression = 0;
  long long w, h;
  int planes;
  if (hdr == 12) {
    w = le16(d + 18);
    h = le16(d + 20);
    planes = le16(d + 22);
    L->bits = le16(d + 24);
    L->palette = 26;
    L->palette_entry = 3;
  } else if (hdr == 40 || hdr == 52 || hdr == 56 || hdr == 108 || hdr == 124) {
    if (n < 14 + (size_t)hdr) return "the file ends inside its BMP header";
    w = (int32_t)le32(d + 18);
    h = (int32_t)le32(d + 22);
    planes = le16(d + 26);
    L->bits = le16(d + 28);
    compression = le32(d + 30);
    L->colours = le32(d + 46);
    L->palette = 14 + hdr;
  } else {
    return "a BMP header of " + num(hdr) + " bytes, which is no known form";
  }
  if (h < 0) {
    L->top_down = true;
    h = -h;
  }
  std::string why = check_size(w, h);
  if (!why.empty()) return why;
  L->w = (int)w;
  L->h = (int)h;
  if (planes != 1) return "a BMP of " + num(planes) + " planes";
  const int b = L->bits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return "a BMP of " + num(b) + " bits a pixel";
  if (compression == 1 || compression == 2) return "a run-length compressed BMP, which the game does not read";
  const bool masked = compression == 3 || compression == 6;
  if (compression != 0 && !masked) return "a BMP of compression " + num(compression) + ", which the game does not read";
  if (masked && b != 16 && b != 32) return "a BMP with colour masks at " + num(b) + " bits a pixel";
  if (masked) {
    // The info header keeps its masks after itself; the later headers inside.
    const size_t at = 54;
    const size_t count = compression == 6 ? 4 : 3;
    if (n < at + 12) return "the file ends inside its colour masks";
    for (int k = 0; k < 3; k++) L->masks[k] = le32(d + at + 4 * k);
    if (hdr == 40) L->palette += 4 * count;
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
    if (L->palette + (size_t)L->colours * L->palette_entry > n) return "the file ends inside its palette";
  }
  L->stride = (((size_t)L->w * b + 31) / 32) * 4;
  L->pixels = off;
  // The last row need not carry its padding; every other row must be whole.
  const size_t last = ((size_t)L->w * b + 7) / 8;
  if (off > n || (n - off) < L->stride * (size_t)(L->h - 1) + last) return too_short;
  return "";
}

std::string check_png(const unsigned char* d, size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 33) return "not a PNG file";
  for (int i = 0; i < 8; i++)
    if (d[i] != sig[i]) return "not a PNG file";
  if (be32(d + 8) != 13 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R')
    return "a PNG file without its header first";
  const std::string why = check_size(be32(d + 16), be32(d + 20));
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

std::string check_jpeg(const unsigned char* d, size_t n) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return "not a JPEG file";
  size_t p = 2;
  while (p + 4 <= n) {
    if (d[p] != 0xFF) return "a JPEG file whose markers are damaged";
    const int m = d[p + 1];
    if (m == 0xFF) {
      p++;  // fill byte
      continue;
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      p += 2;
      continue;
    }
    const size_t len = be16(d + p + 2);
    if (len < 2 || p + 2 + len > n) return "a JPEG file that ends inside a segment";
    if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      if (len < 8) return "a JPEG file that ends inside its frame header";
      if (d[p + 4] != 8) return "a JPEG of " + num(d[p + 4]) + " bits a sample";
      const int comps = d[p + 9];
      if (comps != 1 && comps != 3) return "a JPEG of " + num(comps) + " colour components";
      return check_size(be16(d + p + 7), be16(d + p + 5));
    }
    if ((m >= 0xC3 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC))
      return "a JPEG in a coding the game does not read";
    if (m == 0xDA || m == 0xD9) break;
    p += 2 + len;
  }
  return "a JPEG file without its picture size";
}

std::string check_pcx(const unsigned char* d, size_t n) {
  if (n < 128 || d[0] != 0x0A) return "not a PCX file";
  const int bits = d[3], planes = d[65];
  if (d[2] != 1 || bits != 8 || (planes != 1 && planes != 3))
    return "a PCX of " + num(bits) + " bits in " + num(planes) + " planes";
  const long long w = (long long)le16(d + 8) - le16(d + 4) + 1;
  const long long h = (long long)le16(d + 10) - le16(d + 6) + 1;
  const std::string why = check_size(w, h);
  if (!why.empty()) return why;
  const long long line = le16(d + 66);
  // Each row is stored whole in its planes: a line shorter than the picture
  // is damage, and a much longer one only makes the decoder spin.
  if (line < w || line > w + 16) return "a PCX whose rows are " + num(line) + " bytes for " + num(w) + " pixels";
  // A run codes at most 63 bytes in two, so fewer bytes cannot hold the rows.
  const long long total = line * planes * h;
  const long long least = 128 + (total + 62) / 63 * 2 + (planes == 1 ? 769 : 0);
  if ((long long)n < least) return too_short;
  return "";
}

std::string check_tga(const unsigned char* d, size_t n) {
  if (n < 18) return "not a TGA file";
  const int id = d[0], has_map = d[1], type = d[2];
  const int map_first = le16(d + 3), map_len = le16(d + 5), map_bits = d[7];
  const int bpp = d[16];
  if (type == 9 || type == 10 || type == 11) return "a run-length compressed TGA, which the game does not read";
  if (type != 1 && type != 2 && type != 3) return "a TGA of image type " + num(type);
  if (has_map != (type == 1 ? 1 : 0)) return "a TGA whose colour map does not fit its image type";
  if (type == 1 && (bpp != 8 || map_first + map_len > 256 || map_len == 0 ||
                    (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)))
    return "a TGA colour map of " + num(map_len) + " entries at " + num(map_bits) + " bits";
  if (type == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return "a TGA of " + num(bpp) + " bits a pixel";
  if (type == 3 && bpp != 8) return "a grey TGA of " + num(bpp) + " bits a pixel";
  const long long w = le16(d + 12), h = le16(d + 14);
  const std::string why = check_size(w, h);
  if (!why.empty()) return why;
  const long long map_bytes = type == 1 ? (long long)map_len * ((map_bits + 7) / 8) : 0;
  if ((long long)n < 18 + id + map_bytes + w * h * ((bpp + 7) / 8)) return too_short;
  return "";
}

std::string check_lbm(const unsigned char* d, size_t n) {
  if (n < 12 || be32(d) != be32((const unsigned char*)"FORM") ||
      (be32(d + 8) != be32((const unsigned char*)"ILBM") && be32(d + 8) != be32((const unsigned char*)"PBM ")))
    return "not an LBM file";
  const bool planar = d[8] == 'I';
  size_t p = 12;
  long long w = -1, h = -1;
  int planes = 0;
  while (p + 8 <= n) {
    const uint32_t id = be32(d + p);
    const uint32_t len = be32(d + p + 4);
    if (len > n - p - 8) return too_short;
    const unsigned char* c = d + p + 8;
    if (id == be32((const unsigned char*)"BMHD")) {
      if (len < 20) return "an LBM file with a short picture header";
      w = be16(c);
      h = be16(c + 2);
      planes = c[8];
      const std::string why = check_size(w, h);
      if (!why.empty()) return why;
      if (c[10] != 0) return "a run-length compressed LBM, which the game does not read";
      if (planes < 1 || planes > 8 || (!planar && planes != 8)) return "an LBM of " + num(planes) + " planes";
    } else if (id == be32((const unsigned char*)"BODY")) {
      if (w < 0) return "an LBM file whose pixels come before its header";
      const long long row = planar ? (w + 15) / 16 * 2 * planes : (w + 1) / 2 * 2;
      if ((long long)len < row * h) return too_short;
      return "";
    }
    p += 8 + len + (len & 1);
  }
  return "an LBM file without its pixels";
}

// libjpeg reports a fault by calling error_exit, which must not return: it
// jumps back into DecodeJpeg with the library's own words.
struct jpeg_fault {
  jpeg_error_mgr mgr;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpeg_fail(j_common_ptr c) {
  jpeg_fault* f = reinterpret_cast<jpeg_fault*>(c->err);
  (*c->err->format_message)(c, f->message);
  std::longjmp(f->jump, 1);
}

void jpeg_ignore(j_common_ptr, int) {}

// A progressive file of a great many scans takes minutes to decode; no
// picture a tool writes has more than a few dozen.
constexpr int MAX_JPEG_SCANS = 100;

void jpeg_watch(j_common_ptr c) {
  if (!c->is_decompressor || reinterpret_cast<j_decompress_ptr>(c)->input_scan_number <= MAX_JPEG_SCANS) return;
  jpeg_fault* f = reinterpret_cast<jpeg_fault*>(c->err);
  std::snprintf(f->message, sizeof f->message, "more than %d scans", MAX_JPEG_SCANS);
  std::longjmp(f->jump, 1);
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
  std::FILE* f = std::fopen(file, "rb");
  if (!f) return "the file cannot be opened";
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
  if (ext == "bmp") {
    bmp_layout L;
    return bmp_header(data, n, &L);
  }
  if (ext == "png") return check_png(data, n);
  if (ext == "jpg" || ext == "jpeg") return check_jpeg(data, n);
  if (ext == "pcx") return check_pcx(data, n);
  if (ext == "tga") return check_tga(data, n);
  if (ext == "lbm") return check_lbm(data, n);
  return "not a kind of picture the game reads";
}

std::string DecodePng(const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  std::string why = check_png(d, n);
  if (!why.empty()) return why;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, d, n)) return std::string("a damaged PNG file (") + image.message + ")";
  why = check_size(image.width, image.height);
  if (!why.empty()) {
    png_image_free(&image);
    return why;
  }
  // Alpha is read and dropped: the game's transparency is magenta.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    why = std::string("a damaged PNG file (") + image.message + ")";
    png_image_free(&image);
    return why;
  }
  *w = (int)image.width;
  *h = (int)image.height;
  rgb->resize((size_t)*w * *h * 3);
  for (size_t i = 0; i < (size_t)*w * *h; i++)
    for (int k = 0; k < 3; k++) (*rgb)[i * 3 + k] = rgba[i * 4 + k];
  return "";
}

std::string DecodeJpeg(const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  std::string why = check_jpeg(d, n);
  if (!why.empty()) return why;
  jpeg_decompress_struct cinfo;
  jpeg_fault fault;
  cinfo.err = jpeg_std_error(&fault.mgr);
  fault.mgr.error_exit = jpeg_fail;
  fault.mgr.emit_message = jpeg_ignore;
  fault.progress.progress_monitor = jpeg_watch;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &fault.progress;
  // Nothing with a destructor lives between here and the jump back.
  if (setjmp(fault.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::string("a damaged JPEG file (") + fault.message + ")";
  }
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(d), (unsigned long)n);
  jpeg_read_header(&cinfo, TRUE);
  if (!check_size(cinfo.image_width, cinfo.image_height).empty()) {
    why = check_size(cinfo.image_width, cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return why;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = (int)cinfo.output_width;
  *h = (int)cinfo.output_height;
  rgb->assign((size_t)*w * *h * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &(*rgb)[(size_t)cinfo.output_scanline * *w * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return "";
}

std::string DecodeBmp(const unsigned char* d, size_t n, int* w, int* h, std::vector<uint8_t>* rgb) {
  bmp_layout L;
  std::string why = bmp_header(d, n, &L);
  if (!why.empty()) return why;
  *w = L.w;
  *h = L.h;
  rgb->assign((size_t)L.w * L.h * 3, 0);
  const field f[3] = {field(L.masks[0]), field(L.masks[1]), field(L.masks[2])};
  for (int row = 0; row < L.h; row++) {
    const unsigned char* src = d + L.pixels + L.stride * (size_t)row;
    const int y = L.top_down ? row : L.h - 1 - row;
    uint8_t* out = &(*rgb)[(size_t)y * L.w * 3];
    for (int x = 0; x < L.w; x++, out += 3) {
      if (L.bits <= 8) {
        const int per = 8 / L.bits;
        const int shift = 8 - L.bits * (x % per + 1);
        const uint32_t i = (src[x / per] >> shift) & ((1u << L.bits) - 1);
        // An index past the palette is damage within bounds: it reads black.
        if (i >= L.colours) continue;
        const unsigned char* c = d + L.palette + (size_t)i * L.palette_entry;
        out[0] = c[2];
        out[1] = c[1];
        out[2] = c[0];
      } else if (L.bits == 24) {
        out[0] = src[x * 3 + 2];
        out[1] = src[x * 3 + 1];
        out[2] = src[x * 3];
      } else {
        const uint32_t v = L.bits == 16 ? le16(src + x * 2) : le32(src + x * 4);
        for (int k = 0; k < 3; k++) out[k] = f[k].get(v);
      }
    }
  }
  return "";
}

}  // namespace ol
